#pragma once
// Work handed to the main thread by other threads or the host; it runs at the start of the next frame.
#include <functional>

namespace engine {

class MainThreadQueue {
  public:
    static MainThreadQueue& getInstance();
    void post(std::function<void()> task);  // thread-safe
    // Runs the tasks queued so far, in order; tasks they post wait for the next call.
    void runPending();
    size_t pendingCount() const;
    // Drops the queued tasks unrun (the game is torn down as a killed process would be).
    void discardPending();

  private:
    struct Impl;
    Impl* impl_;
    MainThreadQueue();
};

}  // namespace engine
