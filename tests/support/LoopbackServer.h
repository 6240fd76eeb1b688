#pragma once
// An HTTP server on 127.0.0.1 for one test, on a thread of its own. Routes go on `server` before
// start(). A handler that must hang calls stall(): it waits until release() or the server's end
// (at most 20 s), so a test never waits on it longer than it wants.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
  public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() { stop(); }

    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Lets stalled handlers go and waits for the server's thread. The owner calls it first in its
    // own destructor when handlers use the owner's members.
    void stop() {
        if (!thread_.joinable()) return;
        release();
        server.stop();
        thread_.join();
    }

    void stall() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

    int port() const { return port_; }
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    httplib::Server server;

  private:
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

// A body that announces `announced` bytes, sends `part` and hangs up.
inline void cutBody(httplib::Response& res, const std::string& part, size_t announced,
                    const char* type = "application/octet-stream") {
    res.set_content_provider(announced, type, [part](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        sink.write(part.data(), part.size());
        return false;
    });
}
