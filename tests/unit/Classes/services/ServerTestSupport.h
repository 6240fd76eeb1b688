#pragma once
// A settings server on 127.0.0.1 for one test: it answers the two document paths with what the test
// sets (status, body, a stall or a cut body), serves the sample pictures of build/server/images and a
// few broken ones, and counts the requests of every path. The game is pointed at it through the
// server address override, as the desktop host points it at its own server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "Classes/services/MVServerAddress.h"
#include "engine/assets/BackgroundWorker.h"
#include "engine/net/HttpClient.h"
#include "engine/time/MainThreadQueue.h"
#include "tests/support/LoopbackServer.h"

struct DocumentAnswer {
    int status = 200;
    std::string body;
    bool stall = false;  // answers only after the test ends (the client's timeout fires first)
    bool cut = false;    // announces more bytes than it sends
};

class SettingsServer {
  public:
    static constexpr const char* kPromotionPath = "/morvel/1/text/53/53/5f3a9c1e2b7d4";
    static constexpr const char* kAppSettingPath = "/morvel/1/text/48/48/7c21e0a94f6b3";

    SettingsServer() {
        http.server.Get(kPromotionPath, [this](const httplib::Request& req, httplib::Response& res) {
            answer(req, res, promotion);
        });
        http.server.Get(kAppSettingPath, [this](const httplib::Request& req, httplib::Response& res) {
            answer(req, res, appSetting);
        });
        http.server.Get(
            R"(/images/([a-z_]+\.png))", [this](const httplib::Request& req, httplib::Response& res) {
                count(req.path);
                std::ifstream in(std::string(GLIMMORA_SERVER_DIR) + "/images/" + req.matches[1].str(),
                                 std::ios::binary);
                if (!in) {
                    res.status = 404;
                    return;
                }
                std::stringstream data;
                data << in.rdbuf();
                res.set_content(data.str(), "image/png");
            });
        http.server.Get("/broken/text.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            res.set_content("<html>not a picture</html>", "text/html");
        });
        http.server.Get("/broken/cut.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            cutBody(res, pngHead(), pngHead().size() * 4);
        });
        http.server.Get(R"(/made/([a-z0-9_]+\.png))",
                        [this](const httplib::Request& req, httplib::Response& res) {
                            count(req.path);
                            std::lock_guard<std::mutex> lock(mutex);
                            auto it = made.find(req.matches[1].str());
                            if (it == made.end()) {
                                res.status = 404;
                                return;
                            }
                            res.set_content(it->second, "image/png");
                        });
        http.server.Get("/broken/missing.png", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            res.status = 404;
        });
        http.start();
        MVServerAddress::setOverride(base());
    }

    ~SettingsServer() {
        http.stop();
        MVServerAddress::setOverride("");
    }

    std::string base() const { return http.url(); }

    // A sample document of content/server with its "@SERVER@" addresses pointing here.
    std::string sample(const std::string& path) const {
        std::ifstream in(std::string(GLIMMORA_SERVER_DIR) + path);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        for (size_t at; (at = s.find("@SERVER@")) != std::string::npos;)
            s.replace(at, 8, base());
        return s;
    }

    int requests(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return counts[path];
    }

    // The first bytes of a real picture: a body cut there still looks like a PNG to a careless reader.
    static std::string pngHead() {
        std::ifstream in(std::string(GLIMMORA_SERVER_DIR) + "/images/app_carrot.png", std::ios::binary);
        std::string head(200, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        return head;
    }

    // Serves `bytes` as "/made/NAME".
    void makePicture(const std::string& name, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        made[name] = bytes;
    }

    DocumentAnswer promotion;
    DocumentAnswer appSetting;

  private:
    void count(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        ++counts[path];
    }
    void answer(const httplib::Request& req, httplib::Response& res, const DocumentAnswer& a) {
        count(req.path);
        if (a.stall) http.stall();
        res.status = a.status;
        if (a.cut) {
            cutBody(res, a.body, a.body.size() * 4);
            return;
        }
        res.set_content(a.body, "application/json");
    }

    std::mutex mutex;
    std::map<std::string, int> counts;
    std::map<std::string, std::string> made;
    LoopbackServer http;
};

// Runs the main-thread queue until every request has been answered and the pictures they brought
// have been checked and written in the background (bounded, so a lost answer fails).
inline void awaitRequests(std::chrono::seconds limit = std::chrono::seconds(15)) {
    auto& client = engine::HttpClient::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        engine::MainThreadQueue::getInstance().runPending();
        if (client.pendingCount() == 0) {
            engine::BackgroundWorker::getInstance().waitIdle();
            engine::MainThreadQueue::getInstance().runPending();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << client.pendingCount() << " requests never answered";
}
