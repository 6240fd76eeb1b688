#pragma once
// Asynchronous HTTP GET on a worker thread (libcurl). Every request ends with exactly one callback on
// the main thread (through MainThreadQueue), unless it was cancelled first. Only http, https and
// file URLs are fetched; TLS peers are always verified; bodies are capped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse {
    uint64_t requestId = 0;
    std::string url;
    std::string tag;
    int status = 0;             // HTTP status code; 0 when no response arrived (or for file URLs)
    std::vector<uint8_t> body;  // empty after a transport error, so half a file is never used
    std::string error;          // empty exactly when the request succeeded

    // The transfer completed and the server answered 2xx (or the file was read).
    bool succeeded() const { return error.empty(); }
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpRequest {
    std::string url;
    std::string tag;                   // handed back in the response
    std::vector<std::string> headers;  // "Name: value"
    HttpCallback callback;
};

class HttpClient {
  public:
    static constexpr double kDefaultConnectTimeout = 10.0;
    static constexpr double kDefaultTotalTimeout = 30.0;
    static constexpr size_t kDefaultMaxBodyBytes = 8 * 1024 * 1024;
    // Transfers (and connections) at once; later requests wait in order for one to end, so a long
    // list of slow downloads cannot take every file descriptor of the process.
    static constexpr size_t kMaxTransfers = 4;

    static HttpClient& getInstance();

    // Returns the request id (never 0). A URL we refuse fails at once, without touching the network,
    // and its callback still arrives on the main thread.
    uint64_t get(const std::string& url, HttpCallback callback, const std::string& tag = "");
    uint64_t send(HttpRequest request);

    // The callback of `id` will not run; a transfer in flight is stopped.
    void cancel(uint64_t id);
    void cancelAll();

    // Applied to requests sent afterwards; seconds, body bytes.
    void setConnectTimeout(double seconds);
    void setTotalTimeout(double seconds);
    void setMaxBodyBytes(size_t bytes);
    double getConnectTimeout() const;
    double getTotalTimeout() const;
    size_t getMaxBodyBytes() const;
    // The User-Agent of requests sent afterwards ("Name/1.0"); empty sends none.
    void setUserAgent(const std::string& userAgent);
    std::string getUserAgent() const;

    // Requests whose callback has not run yet.
    size_t pendingCount() const;
    // Blocks until every request sent so far has its answer queued for the main thread (or was
    // cancelled), at most `maxSeconds`; false when time ran out. The callbacks run later, on the
    // main thread, as always: a frame can wait here and then see every answer that was in flight.
    bool waitForTransfers(double maxSeconds);

    // Stops every transfer (no callbacks) and the worker thread. Sending again restarts the worker.
    void shutdown();

    static bool isSupportedUrl(const std::string& url);

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

  private:
    HttpClient();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
