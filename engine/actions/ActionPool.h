#pragma once
// Recycled memory for actions. A busy field starts dozens of short actions a frame (a pull and the
// return to standing, a shake, a counter's pulse); their blocks go back to a free list of this
// thread when they end, and the next action of a like size takes one, instead of the heap.
// Address-sanitized builds use the heap directly, so that a stale action is still caught.
#include <cstddef>
#include <new>

namespace engine::actionpool {

void* allocate(std::size_t size);
void deallocate(void* p, std::size_t size) noexcept;

// For an action's own lists (a sequence's steps, an animation's frame times).
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(actionpool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { actionpool::deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine::actionpool
