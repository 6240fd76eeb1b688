#include "engine/actions/ActionPool.h"

#include <cstdint>

namespace engine::actionpool {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kBuckets = 32;      // blocks up to 512 bytes; larger ones use the heap
constexpr unsigned kKeepPerBucket = 512;  // what a burst leaves behind is bounded

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible on purpose: actions held by static objects may end after this thread's
// thread-locals are gone, and must still find the lists usable. The blocks kept at the end of a
// thread are left to the process's end.
struct Lists {
    FreeBlock* head[kBuckets];
    unsigned count[kBuckets];
};
thread_local Lists lists{};

std::size_t bucketOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
}

}  // namespace

void* allocate(std::size_t size) {
    const std::size_t b = bucketOf(size);
    if (!kPooled || b >= kBuckets) return ::operator new(size);
    if (FreeBlock* block = lists.head[b]) {
        lists.head[b] = block->next;
        --lists.count[b];
        return block;
    }
    return ::operator new((b + 1) * kGrain);
}

void deallocate(void* p, std::size_t size) noexcept {
    if (p == nullptr) return;
    const std::size_t b = bucketOf(size);
    if (!kPooled || b >= kBuckets) {
        ::operator delete(p);
        return;
    }
    if (lists.count[b] >= kKeepPerBucket) {
        ::operator delete(p);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = lists.head[b];
    lists.head[b] = block;
    ++lists.count[b];
}

}  // namespace engine::actionpool
