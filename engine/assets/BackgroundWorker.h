#pragma once
// One background thread for file work (decoding pictures, encoding saved images). Jobs run in the
// order given; results go back to the main thread through engine::MainThreadQueue.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class BackgroundWorker {
  public:
    static BackgroundWorker& getInstance();
    void post(std::function<void()> job);
    // Blocks until every job posted so far has run (tests and shutdown).
    void waitIdle();

    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;
    ~BackgroundWorker();

  private:
    BackgroundWorker() = default;
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
