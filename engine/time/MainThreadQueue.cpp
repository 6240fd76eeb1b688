#include "engine/time/MainThreadQueue.h"

#include <deque>
#include <mutex>

namespace engine {

struct MainThreadQueue::Impl {
    mutable std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

MainThreadQueue::MainThreadQueue() : impl_(new Impl) {}

MainThreadQueue& MainThreadQueue::getInstance() {
    // Never destroyed: worker threads may still post while the process exits.
    static MainThreadQueue* instance = new MainThreadQueue();
    return *instance;
}

void MainThreadQueue::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->tasks.push_back(std::move(task));
}

void MainThreadQueue::runPending() {
    {
        // Most frames have nothing queued; an empty deque still allocates, so don't make one.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->tasks.empty()) return;
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        batch.swap(impl_->tasks);
    }
    // Run outside the lock, so a task may post (it runs next frame) without deadlocking.
    for (auto& task : batch)
        task();
}

void MainThreadQueue::discardPending() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        dropped.swap(impl_->tasks);
    }
}

size_t MainThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->tasks.size();
}

}  // namespace engine
