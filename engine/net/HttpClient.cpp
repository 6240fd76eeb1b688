/*
 * Fetches URLs through one libcurl multi handle driven by a worker thread and hands each answer to
 * the main-thread queue. `send` records the id as owed, queues a transfer and wakes the worker,
 * which starts it, drives it and turns its result into a response. The posted closure runs the
 * callback only if the id is still in `live`, so cancelling comes down to removing the id there.
 * `live` lasts until the callback is due, while `unposted` lasts only until the answer is queued,
 * which is what `waitForTransfers` waits for.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/base/Log.h"
#include "engine/time/MainThreadQueue.h"

namespace engine {
namespace {

// One request with its own copy of the settings, so the worker reads them without the lock and
// later setter calls don't touch it. libcurl holds raw pointers to this object and its error
// buffer, so it must stay at one address until `release` has run.
struct Transfer {
    uint64_t id = 0;
    HttpRequest request;
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    size_t maxBody = 0;
    std::string userAgent;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Taking fewer bytes than offered makes libcurl fail the transfer with a write error; `overCap`
// lets `finish` report the real cause. A body of exactly `maxBody` bytes passes: with a cap of 100
// and 90 stored, 10 more fit and 11 abort.
size_t onBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBody) {
        t->overCap = true;
        return 0;  // aborts the transfer at once
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

std::string schemeOf(const std::string& url) {
    auto pos = url.find("://");
    if (pos == std::string::npos || pos == 0) return "";
    std::string scheme = url.substr(0, pos);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

}  // namespace

struct HttpClient::Impl {
    // Guards the queue, `cancelled`, `live`, the id counter and the settings. It is not recursive,
    // so no callback may run while it is held.
    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> queued;
    std::set<uint64_t> cancelled;  // in flight on the worker, to be stopped
    std::set<uint64_t> live;       // callbacks still owed (main thread reads and erases)
    // Requests whose answer is not yet in the main-thread queue, under a lock of their own: the
    // worker posts answers while holding `mutex` (lock order: `mutex`, then `postMutex`).
    std::mutex postMutex;
    std::condition_variable postedCv;
    std::set<uint64_t> unposted;
    uint64_t lastId = 0;
    double connectTimeout = kDefaultConnectTimeout;
    double totalTimeout = kDefaultTotalTimeout;
    size_t maxBody = kDefaultMaxBodyBytes;
    std::string userAgent;

    std::thread worker;
    std::atomic<bool> stopping{false};
    CURLM* multi = nullptr;

    // Called with `mutex` held, so two senders cannot both start a worker. `stopping` is reset
    // before the thread exists; left true after a shutdown, it would end the new loop at once.
    void ensureWorker() {
        if (worker.joinable()) return;
        stopping = false;
        multi = curl_multi_init();
        // Idle connections kept for reuse are bounded as well as the transfers.
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(kMaxTransfers));
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(kMaxTransfers));
        worker = std::thread([this] { run(); });
    }

    // Must be called without `mutex`: the worker takes it in its loop and once more on its way
    // out, so the join would never return. The wakeup cuts short a poll that could last a second,
    // and the multi handle is freed only after the thread using it has ended.
    void stopWorker() {
        if (!worker.joinable()) return;
        stopping = true;
        curl_multi_wakeup(multi);
        worker.join();
        curl_multi_cleanup(multi);
        multi = nullptr;
    }

    void deliver(HttpResponse response, HttpCallback callback) {
        // Copied out first, because `response` is moved into the closure below.
        const uint64_t id = response.requestId;
        MainThreadQueue::getInstance().post([this, r = std::move(response), cb = std::move(callback)]() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (live.erase(r.requestId) == 0) return;  // cancelled meanwhile
            }
            // Runs with the lock released, so a callback can itself send or cancel.
            if (cb) cb(r);
        });
        // Only after the post: the other way round, a waiter could wake before the answer is in
        // the queue.
        forget(id);
    }

    // The answer of `id` is queued (or will never come).
    void forget(uint64_t id) {
        std::lock_guard<std::mutex> lock(postMutex);
        // An id already removed by a cancel changes nothing here, and waiters are woken only when
        // the last id goes.
        if (unposted.erase(id) > 0 && unposted.empty()) postedCv.notify_all();
    }
    void forgetAll() {
        std::lock_guard<std::mutex> lock(postMutex);
        unposted.clear();
        postedCv.notify_all();
    }

    // Runs on the worker with `mutex` held. If no easy handle can be made, the request still gets
    // its answer, carrying an error.
    void start(std::map<CURL*, std::unique_ptr<Transfer>>& active, std::unique_ptr<Transfer> t) {
        t->easy = curl_easy_init();
        if (!t->easy) {
            HttpResponse r;
            r.requestId = t->id;
            r.url = t->request.url;
            r.tag = t->request.tag;
            r.error = "cannot create a transfer";
            deliver(std::move(r), std::move(t->request.callback));
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
        // The same three schemes as in `isSupportedUrl`; a new one has to be added in both places.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
        // A server may redirect to another web address, never to a local file.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->totalTimeoutMs);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for timeouts, which does not mix with threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        if (!t->userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, t->userAgent.c_str());
        // Refuses early when the size is announced; `onBodyBytes` catches bodies whose length is
        // not known beforehand.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBodyBytes);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        for (const auto& h : t->request.headers)
            t->headers = curl_slist_append(t->headers, h.c_str());
        // libcurl does not copy this list, so it is freed only in `release`, after the easy
        // handle.
        if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_multi_add_handle(multi, e);
        // Moving the pointer leaves the Transfer where it is on the heap, so the addresses given
        // to libcurl above stay valid.
        active.emplace(e, std::move(t));
    }

    static void release(CURLM* multi, Transfer& t) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
    }

    // Builds the response before `release`, since the status comes from the easy handle.
    void finish(Transfer& t, CURLcode code) {
        HttpResponse r;
        r.requestId = t.id;
        r.url = t.request.url;
        r.tag = t.request.tag;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int>(status);
        // Tested first, because an abort by `onBodyBytes` arrives as a plain write error.
        if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = "response body larger than " + std::to_string(t.maxBody) + " bytes";
        } else if (code != CURLE_OK) {
            // The buffer holds the detailed message when libcurl wrote one; otherwise the generic
            // text for the code is used.
            r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        } else if (schemeOf(t.request.url) != "file" && (status < 200 || status >= 300)) {
            // A 404 gets this error and keeps its body, while a 204 counts as success. File URLs
            // have no status, so they skip the test.
            r.error = "HTTP status " + std::to_string(status);
        }
        if (code == CURLE_OK) r.body = std::move(t.body);  // an error page still reaches the caller
        if (!r.error.empty()) logInfo("http: %s failed: %s", r.url.c_str(), r.error.c_str());
        release(multi, t);
        deliver(std::move(r), std::move(t.request.callback));
    }

    void run() {
        std::map<CURL*, std::unique_ptr<Transfer>> active;
        while (!stopping) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The rest stay queued, in order, until a transfer ends.
                while (!queued.empty() && active.size() < kMaxTransfers) {
                    auto t = std::move(queued.front());
                    queued.pop_front();
                    // Cancelled before it started: dropped with no network use, and its mark is
                    // used up.
                    if (cancelled.erase(t->id)) continue;
                    start(active, std::move(t));
                }
                for (auto it = active.begin(); it != active.end();) {
                    if (cancelled.erase(it->second->id)) {
                        release(multi, *it->second);
                        it = active.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                // The result is passed by value because `finish` removes the handle, after which
                // `msg` may no longer be read.
                finish(*it->second, msg->data.result);
                active.erase(it);
            }
            // Sleeps until a socket is ready, a wakeup comes or a second passes. A wakeup sent
            // just before this call still ends it, so a request queued meanwhile is not missed.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, t] : active)
            release(multi, *t);
        std::lock_guard<std::mutex> lock(mutex);
        queued.clear();
        cancelled.clear();
        // Answers already posted but not yet run find their id gone and are dropped.
        live.clear();
        forgetAll();
    }
};

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient() : impl_(new Impl) {
    // Made first so it outlives us: the worker posts into it until it is joined.
    MainThreadQueue::getInstance();
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpClient::~HttpClient() {
    impl_->stopWorker();
    delete impl_;
    curl_global_cleanup();
}

bool HttpClient::isSupportedUrl(const std::string& url) {
    std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "file";
}

uint64_t HttpClient::get(const std::string& url, HttpCallback callback, const std::string& tag) {
    HttpRequest r;
    r.url = url;
    r.tag = tag;
    r.callback = std::move(callback);
    return send(std::move(r));
}

uint64_t HttpClient::send(HttpRequest request) {
    auto t = std::make_unique<Transfer>();
    std::unique_lock<std::mutex> lock(impl_->mutex);
    t->id = ++impl_->lastId;
    uint64_t id = t->id;
    impl_->live.insert(id);
    {
        std::lock_guard<std::mutex> posting(impl_->postMutex);
        impl_->unposted.insert(id);
    }
    // The explicit length 3 keeps the NUL in the set. A URL holding one would otherwise be cut
    // short at `c_str()`.
    bool badUrl = !isSupportedUrl(request.url) ||
                  request.url.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    if (badUrl) {
        // The refused id is in `live` like any other, otherwise the closure posted by `deliver`
        // would drop its callback.
        lock.unlock();
        HttpResponse r;
        r.requestId = id;
        r.url = request.url;
        r.tag = request.tag;
        r.error = "unsupported URL (only http, https and file are fetched)";
        logWarn("http: refused %s", request.url.c_str());
        impl_->deliver(std::move(r), std::move(request.callback));
        return id;
    }
    t->request = std::move(request);
    // libcurl reads 0 as "use the default" here and as "no limit" for the total time, so tiny
    // values are raised: 0.0004 s would truncate to 0 and becomes 1 ms, while 2.5 s gives 2500.
    t->connectTimeoutMs = std::max(1L, static_cast<long>(impl_->connectTimeout * 1000));
    t->totalTimeoutMs = std::max(1L, static_cast<long>(impl_->totalTimeout * 1000));
    t->maxBody = impl_->maxBody;
    t->userAgent = impl_->userAgent;
    impl_->queued.push_back(std::move(t));
    impl_->ensureWorker();
    curl_multi_wakeup(impl_->multi);
    return id;
}

void HttpClient::cancel(uint64_t id) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // An id that is unknown, already answered or already cancelled stops here and leaves no mark
    // behind.
    if (impl_->live.erase(id) == 0) return;
    impl_->cancelled.insert(id);
    impl_->forget(id);
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
}

void HttpClient::cancelAll() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (uint64_t id : impl_->live)
        impl_->cancelled.insert(id);
    impl_->live.clear();
    impl_->forgetAll();
    if (impl_->multi) curl_multi_wakeup(impl_->multi);
}

void HttpClient::setConnectTimeout(double seconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Zero, negative and NaN all fail the comparison and restore the default.
    impl_->connectTimeout = seconds > 0 ? seconds : kDefaultConnectTimeout;
}
void HttpClient::setTotalTimeout(double seconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->totalTimeout = seconds > 0 ? seconds : kDefaultTotalTimeout;
}
void HttpClient::setMaxBodyBytes(size_t bytes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->maxBody = bytes > 0 ? bytes : kDefaultMaxBodyBytes;
}
double HttpClient::getConnectTimeout() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->connectTimeout;
}
double HttpClient::getTotalTimeout() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->totalTimeout;
}
void HttpClient::setUserAgent(const std::string& userAgent) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->userAgent = userAgent;
}
std::string HttpClient::getUserAgent() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->userAgent;
}

size_t HttpClient::getMaxBodyBytes() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->maxBody;
}

// Holds only `postMutex`, so the worker can go on posting. A negative limit becomes 0, which just
// checks the present state; requests sent from another thread meanwhile prolong the wait.
bool HttpClient::waitForTransfers(double maxSeconds) {
    std::unique_lock<std::mutex> lock(impl_->postMutex);
    return impl_->postedCv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, maxSeconds)),
                                    [this] { return impl_->unposted.empty(); });
}

// Also counts answers that are queued but whose callback has not run; cancelled requests are left
// out.
size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->live.size();
}

void HttpClient::shutdown() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Cleared here too, because a refused URL can leave an answer waiting although no worker
        // was ever started. The lock is dropped before the join, as `stopWorker` needs.
        impl_->live.clear();
    }
    impl_->forgetAll();
    impl_->stopWorker();
}

}  // namespace engine
