// The whole family of replaceable operators (arrays, nothrow, sized, aligned) is replaced, so that
// every allocation is counted and every pair stays matched, sanitizers included: nothing the
// library's own operators allocated is ever handed to std::free here.
#include "AllocationCount.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed order is enough for both atomics: the total needs no lost increments, and no other data
// is published through either of them.
std::atomic<long> allocations{0};
std::atomic<void (*)()> allocationHook{nullptr};

// Runs before the memory is requested, so a request that then fails is counted too. The hook is
// loaded once into a local, so resetting it to nullptr from another thread cannot slip in between
// the test and the call.
void count() noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (auto hook = allocationHook.load(std::memory_order_relaxed)) hook();
}

void* allocate(std::size_t size) noexcept {
    count();
    // malloc(0) may return null, which orThrow would take for exhaustion, while operator new must
    // give a non-null pointer for size 0; hence at least one byte.
    return std::malloc(size != 0 ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t align) noexcept {
    count();
    // aligned_alloc wants a size that is a multiple of the alignment.
    const auto a = static_cast<std::size_t>(align);
    // Rounds up to the next multiple: size 20 at alignment 16 gives (20 + 15) / 16 * 16 = 32, and
    // size 0 at alignment 64 counts as 1 and gives 64.
    return std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
}

// Turns the null of the noexcept helpers into the exception that the throwing forms owe their
// callers; the nothrow forms skip it and hand the null on.
void* orThrow(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

// A running total that deletes do not lower, so the cost of a stretch of code is the difference
// between two readings.
long allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

void setAllocationHook(void (*hook)()) {
    allocationHook.store(hook, std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new[](std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return orThrow(allocateAligned(size, align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return orThrow(allocateAligned(size, align));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocateAligned(size, align);
}

// The delete forms all end in std::free, which takes memory from malloc and aligned_alloc alike
// and ignores null, so the size and alignment arguments are not needed.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
