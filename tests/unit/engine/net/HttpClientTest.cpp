/*
 * Runs the HTTP client against a small server inside the test process and checks what reaches the
 * caller: status, body, error text, and whether a callback comes at all. Requests go to one shared
 * client, and their callbacks run when the test thread calls runPending on the main-thread queue,
 * so a test has to keep turning that queue while it waits. Server handlers run on other threads
 * and report back through atomic counters. The client outlives each test, so the fixture shuts it
 * down and restores its limits before the server goes away.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/DataDir.h"
#include "engine/net/HttpClient.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/support/LoopbackServer.h"

namespace {

using engine::HttpClient;
using engine::HttpResponse;

// A local server for one test, with the routes the client is tried against.
class LocalServer {
  public:
    // Routes are registered before http.start(), so no request can arrive ahead of its handler.
    // Several handlers capture this, so the object must stay where it is until the destructor has
    // stopped the server.
    LocalServer() {
        http.server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello glimmora", "text/plain");
        });
        http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        http.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        // Holds the request until the test calls http.release(); "late" as a body therefore shows
        // that the answer came after the release.
        http.server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            http.stall();
            res.set_content("late", "text/plain");
        });
        http.server.Get("/half", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes, sends 100, then hangs up.
            cutBody(res, std::string(100, 'x'), 1000);
        });
        // The whole body is set at once, so its length of 204800 bytes is known up front, unlike
        // that of /endless.
        http.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200 * 1024, 'b'), "application/octet-stream");
        });
        http.server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            // Chunked, no length announced: only the running count can stop it.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t, httplib::DataSink& sink) {
                                                 std::string block(16 * 1024, 'e');
                                                 if (!sink.write(block.data(), block.size())) return false;
                                                 // Only blocks the sink accepted are counted, so
                                                 // served tells how far the client let the server
                                                 // get. Left alone, the route ends after 4096 blocks
                                                 // of 16 KiB, at 64 MiB, which keeps a client without
                                                 // a working cap from hanging the test forever.
                                                 served += block.size();
                                                 return served < 64u * 1024 * 1024;
                                             });
        });
        http.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        http.server.Get("/to-ok",
                        [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        http.server.Get("/echo-header", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Glimmora"), "text/plain");
        });
        http.server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            const int now = ++inFlight;
            // Raises mostInFlight to now unless another handler has already stored more. A failed
            // exchange reloads seen, so the test is repeated on the fresh value: with now 3 and
            // seen 2, if another thread stores 4 first, seen becomes 4 and the loop ends without
            // lowering the peak.
            for (int seen = mostInFlight; now > seen && !mostInFlight.compare_exchange_weak(seen, now);) {
            }
            http.stall();
            // Counted down before the answer leaves. If this came after it, the client could start
            // its next transfer while the finished one was still counted, and the peak would read
            // too high.
            --inFlight;
            res.set_content("through", "text/plain");
        });
        http.start();
    }
    // Stopping here, in the destructor's body, happens while the counters used by the handlers
    // still exist.
    ~LocalServer() { http.stop(); }
    std::string url(const std::string& path) const { return http.url(path); }

    // Declared ahead of http so that they are destroyed after it, since members go in reverse
    // order.
    std::atomic<size_t> served{0};
    std::atomic<int> inFlight{0}, mostInFlight{0};
    LoopbackServer http;
};

// Runs the main-thread queue until the response arrives (bounded, so a lost callback fails the test).
std::optional<HttpResponse> await(const std::string& url,
                                  std::chrono::seconds limit = std::chrono::seconds(15)) {
    // Stays empty if no callback came within the limit, which the callers' ASSERT_TRUE turns into
    // a failure before they read the response.
    std::optional<HttpResponse> got;
    HttpClient::getInstance().get(url, [&got](const HttpResponse& r) { got = r; });
    // The usual 15 seconds are less than the client's default total timeout of 30, so a test that
    // waits for that timeout has to lower it first.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!got && std::chrono::steady_clock::now() < deadline) {
        engine::MainThreadQueue::getInstance().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

// Each test gets a new server but the same client, so a setting changed in one test would carry
// over into the next without the resets below.
class Http : public ::testing::Test {
  protected:
    void TearDown() override {
        auto& client = HttpClient::getInstance();
        // TearDown runs before the server member is destroyed, so the client is shut down while
        // the server is still up. Later tests rely on the client accepting requests again after
        // this.
        client.shutdown();
        client.setMaxBodyBytes(HttpClient::kDefaultMaxBodyBytes);
        client.setTotalTimeout(HttpClient::kDefaultTotalTimeout);
        client.setConnectTimeout(HttpClient::kDefaultConnectTimeout);
    }
    LocalServer server;
};

TEST_F(Http, SuccessDeliversStatusAndBodyOnTheMainThread) {
    auto mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> callbackThread;
    std::optional<HttpResponse> got;
    // Written out instead of using await, which passes no tag and does not record the callback's
    // thread.
    HttpClient::getInstance().get(
        server.url("/ok"),
        [&](const HttpResponse& r) {
            callbackThread = std::this_thread::get_id();
            got = r;
        },
        "greeting");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!got && std::chrono::steady_clock::now() < deadline) {
        engine::MainThreadQueue::getInstance().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->succeeded()) << got->error;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->bodyText(), "hello glimmora");
    EXPECT_EQ(got->tag, "greeting");
    // The dereference is sound because the callback sets callbackThread before got, and got was
    // checked above.
    EXPECT_EQ(*callbackThread, mainThread);
    EXPECT_EQ(HttpClient::getInstance().pendingCount(), 0u);
}

// An HTTP error counts as a failure even though the transfer itself completed, so callers must
// test succeeded() and not just look for a body. The error text has to contain the status number,
// such as "404".
TEST_F(Http, ServerErrorsAreFailuresThatKeepTheirStatusAndBody) {
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    for (const Case& c : {Case{"/missing", 404, "not here"}, Case{"/broken", 500, "oops"}}) {
        auto got = await(server.url(c.path));
        ASSERT_TRUE(got) << c.path;
        EXPECT_FALSE(got->succeeded()) << c.path;
        EXPECT_EQ(got->status, c.status);
        EXPECT_EQ(got->bodyText(), c.body);
        EXPECT_NE(got->error.find(std::to_string(c.status)), std::string::npos) << got->error;
    }
}

TEST_F(Http, StalledServerTimesOut) {
    // Well under await's limit, so the answer comes from the client's own timeout and not from the
    // wait running out.
    HttpClient::getInstance().setTotalTimeout(0.5);
    auto got = await(server.url("/stall"));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->succeeded());
    EXPECT_TRUE(got->body.empty());
    EXPECT_FALSE(got->error.empty());
}

TEST_F(Http, ConnectionClosedMidBodyIsAnErrorWithoutBody) {
    auto got = await(server.url("/half"));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->succeeded());
    EXPECT_TRUE(got->body.empty());  // never half a file
}

TEST_F(Http, OversizedBodyIsRefused) {
    // The cap of 65536 bytes is below the 204800 that /big sends. The client must drop the body
    // altogether, not hand over its first 64 KiB.
    HttpClient::getInstance().setMaxBodyBytes(64 * 1024);
    auto got = await(server.url("/big"));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->succeeded());
    EXPECT_TRUE(got->body.empty());
    EXPECT_NE(got->error.find("larger"), std::string::npos) << got->error;
}

TEST_F(Http, EndlessBodyIsStoppedSoonAfterTheCap) {
    // Equals 16 of the server's blocks. The bound checked below is 1024 blocks, a quarter of what
    // the route would send to a client that never stopped it.
    HttpClient::getInstance().setMaxBodyBytes(256 * 1024);
    auto got = await(server.url("/endless"));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->succeeded());
    EXPECT_TRUE(got->body.empty());
    // Socket buffers let the server push a little more before it notices; far less than it would send.
    EXPECT_LT(server.served.load(), 16u * 1024 * 1024);
}

TEST_F(Http, DefaultCapIsEightMebibytes) {
    EXPECT_EQ(HttpClient::getInstance().getMaxBodyBytes(), 8u * 1024 * 1024);
    EXPECT_DOUBLE_EQ(HttpClient::getInstance().getConnectTimeout(), 10.0);
    EXPECT_DOUBLE_EQ(HttpClient::getInstance().getTotalTimeout(), 30.0);
}

TEST_F(Http, RefusedConnectionIsAnError) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    // The address was zero-initialised, so bind was given port 0 and the system picked a free one;
    // this call reads back which.
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    close(s);  // bound, never listened: nothing accepts on this port
    auto got = await("http://127.0.0.1:" + std::to_string(port) + "/ok");
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->succeeded());
    // No HTTP answer was received, so status stays 0; that tells a failed connection from a
    // server's error status.
    EXPECT_EQ(got->status, 0);
}

TEST_F(Http, OnlyHttpHttpsAndFileUrlsAreFetched) {
    // A refused URL must still get its callback, or await would run out. The last entry has an
    // accepted scheme but contains a line break, so checking the prefix alone would not be enough.
    for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1:11211/stat",
                            "127.0.0.1/ok", "", "javascript:alert(1)", "http://127.0.0.1/a\r\nHost: evil"}) {
        auto got = await(url);
        ASSERT_TRUE(got) << url;
        EXPECT_FALSE(got->succeeded()) << url;
        EXPECT_NE(got->error.find("unsupported"), std::string::npos) << url;
    }
    // The scheme is matched whatever its case. This only asks the check and sends no request.
    EXPECT_TRUE(HttpClient::isSupportedUrl("HTTPS://example.com/"));
}

TEST_F(Http, FileUrlsAreRead) {
    auto path = std::filesystem::path(engine::dataDirectory()) / "local.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the client reads it.
    std::ofstream(path) << "{\"a\":1}";
    auto got = await("file://" + path.string());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->succeeded()) << got->error;
    EXPECT_EQ(got->bodyText(), "{\"a\":1}");

    auto missing = await("file://" + path.string() + ".none");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->succeeded());
}

TEST_F(Http, RedirectsAreFollowedButNeverIntoLocalFiles) {
    auto ok = await(server.url("/to-ok"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->succeeded()) << ok->error;
    EXPECT_EQ(ok->bodyText(), "hello glimmora");

    // File URLs are allowed when the caller asks for one, as FileUrlsAreRead shows, but a server
    // must not be able to send the client to one. The set of schemes for redirects is thus
    // narrower than for requests.
    auto file = await(server.url("/to-file"));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->succeeded());
    EXPECT_TRUE(file->body.empty());
}

TEST_F(Http, CancelledRequestNeverCallsBack) {
    bool called = false;
    auto id =
        HttpClient::getInstance().get(server.url("/stall"), [&](const HttpResponse&) { called = true; });
    // Gives the transfer time to start, so that cancel is tried on a request under way and not
    // merely on a waiting one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpClient::getInstance().cancel(id);
    // The count drops as soon as cancel returns, without a turn of the queue.
    EXPECT_EQ(HttpClient::getInstance().pendingCount(), 0u);
    // A later request still works, and the cancelled one stays silent.
    auto got = await(server.url("/ok"));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->succeeded());
    // Turns the queue for at least another 100 ms, so a stray callback would have its chance to
    // show up.
    for (int i = 0; i < 20; ++i) {
        engine::MainThreadQueue::getInstance().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(called);
}

// A frame that waits for the transfers in flight finds every answer queued: the callbacks then
// run at the next turn of the main-thread queue, however slowly the server answered.
TEST_F(Http, WaitingForTransfersQueuesEveryAnswerInFlight) {
    auto& client = HttpClient::getInstance();
    EXPECT_TRUE(client.waitForTransfers(0.0)) << "nothing in flight";
    std::vector<std::string> answers;
    for (const char* path : {"/ok", "/missing", "/stall"})
        client.get(server.url(path), [&answers](const HttpResponse& r) { answers.push_back(r.bodyText()); });
    // An unsupported URL never reaches a server, yet its answer is queued like the others and
    // makes up the fourth one counted below.
    client.get("gopher://example.com/", [&answers](const HttpResponse& r) { answers.push_back(r.error); });
    const uint64_t cancelled = client.get(
        server.url("/stall"), [&answers](const HttpResponse&) { answers.push_back("cancelled one"); });
    client.cancel(cancelled);
    // The release has to come from another thread because waitForTransfers blocks this one. Its
    // 300 ms make sure the wait really has to last for the slow answer.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server.http.release();
    });
    // Must stay an EXPECT: an ASSERT would leave the function before the join, and destroying a
    // thread that is still joinable ends the whole program.
    EXPECT_TRUE(client.waitForTransfers(15.0));
    releaser.join();
    EXPECT_TRUE(answers.empty()) << "callbacks only run on the main thread's turn";
    // One turn must deliver all four answers: two from the quick routes, "late", and the refusal
    // of the gopher URL.
    engine::MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_NE(std::find(answers.begin(), answers.end(), "late"), answers.end());
    EXPECT_EQ(std::find(answers.begin(), answers.end(), "cancelled one"), answers.end());
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(Http, ManyRequestsRunConcurrentlyAndHeadersAreSent) {
    // Longer than the 4-second deadline below, so the stalled request cannot time out and make way
    // for the others within the wait. If it blocked them, done would fall short of 8.
    HttpClient::getInstance().setTotalTimeout(5);
    int done = 0;
    // A stalled request must not hold up the others.
    HttpClient::getInstance().get(server.url("/stall"), [&](const HttpResponse&) {});
    for (int i = 0; i < 8; ++i)
        HttpClient::getInstance().get(server.url("/ok"),
                                      [&](const HttpResponse& r) { done += r.succeeded(); });
    engine::HttpRequest req;
    req.url = server.url("/echo-header");
    req.headers = {"X-Glimmora: nuvo"};
    std::string echoed;
    req.callback = [&](const HttpResponse& r) { echoed = r.bodyText(); };
    HttpClient::getInstance().send(std::move(req));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while ((done < 8 || echoed.empty()) && std::chrono::steady_clock::now() < deadline) {
        engine::MainThreadQueue::getInstance().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(done, 8);
    EXPECT_EQ(echoed, "nuvo");
}

TEST_F(Http, AtMostAFewTransfersAtOnceAndTheRestWaitTheirTurn) {
    // Twelve slow pictures must not take twelve connections (a document can name thousands).
    constexpr int kRequests = 12;
    // A plain int is enough, as the callbacks change it on this thread, inside runPending.
    int done = 0;
    for (int i = 0; i < kRequests; ++i)
        HttpClient::getInstance().get(server.url("/gate"),
                                      [&](const HttpResponse& r) { done += r.succeeded(); });
    // Turns the queue until the condition holds or the limit passes. It does not say which
    // happened, so the checks after each call decide.
    auto wait = [&](auto until, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!until() && std::chrono::steady_clock::now() < deadline) {
            engine::MainThreadQueue::getInstance().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // The test needs kMaxTransfers to be below the 12 requests, and the server able to run more
    // handlers than that at once; otherwise an excess could not show.
    wait([&] { return server.inFlight >= static_cast<int>(HttpClient::kMaxTransfers); },
         std::chrono::seconds(10));
    EXPECT_EQ(server.inFlight, static_cast<int>(HttpClient::kMaxTransfers));
    // More would have arrived by now if the client let them.
    wait([&] { return server.inFlight > static_cast<int>(HttpClient::kMaxTransfers); },
         std::chrono::seconds(1));
    // The peak also catches an excess too short to be seen between two polls of inFlight.
    EXPECT_EQ(server.mostInFlight, static_cast<int>(HttpClient::kMaxTransfers));
    // Requests waiting for a free transfer count as pending too, so all 12 are included.
    EXPECT_EQ(HttpClient::getInstance().pendingCount(), static_cast<size_t>(kRequests));
    // Must also let through the requests that reach the gate later, since the waiting ones only
    // start as earlier transfers end.
    server.http.release();
    wait([&] { return done == kRequests; }, std::chrono::seconds(15));
    EXPECT_EQ(done, kRequests) << "the waiting ones run once a transfer ends";
    EXPECT_LE(server.mostInFlight, static_cast<int>(HttpClient::kMaxTransfers));
}

}  // namespace
