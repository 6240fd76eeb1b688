#pragma once
// A loopback server for one test that serves the ad-settings document in many shapes: the folder
// names the shape ("/ok/daruravar_a_ad1.0.0.json", "/missing/…", "/stall/…"). Stalled requests
// wait until release() or the server's end, so a test never waits on them longer than it wants.
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/LoopbackServer.h"

class AdSettingsServer {
  public:
    AdSettingsServer() {
        http_.server.Get(
            R"(/(\w+)/daruravar_a_ad1\.0\.0\.json)",
            [this](const httplib::Request& req, httplib::Response& res) { serve(req.matches[1], res); });
        http_.start();
    }
    ~AdSettingsServer() { http_.stop(); }
    std::string base(const std::string& shape) const { return http_.url("/" + shape); }
    void release() { http_.release(); }
    // The body "/ok/" serves.
    std::string okBody = R"([{"pid": "97", "ad_data": [{"sid": "3", "per": "100"}]}])";
    // The project's own sample document.
    static std::string sampleDocument() {
        const char* root = std::getenv("GLIMMORA_TEST_SOURCE_DIR");
        std::ifstream in(std::string(root ? root : ".") + "/content/server/daruravar_a_ad1.0.0.json");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    void serve(const std::string& shape, httplib::Response& res) {
        const char* json = "application/json";
        if (shape == "ok") {
            res.set_content(okBody, json);
        } else if (shape == "sample") {
            res.set_content(sampleDocument(), json);
        } else if (shape == "missing") {
            res.status = 404;
            res.set_content("[]", json);
        } else if (shape == "broken") {
            res.status = 500;
            res.set_content("[]", json);
        } else if (shape == "stall") {
            http_.stall();
            res.set_content(okBody, json);
        } else if (shape == "half") {
            // Promises the whole document, sends its first half, hangs up.
            cutBody(res, okBody.substr(0, okBody.size() / 2), okBody.size(), json);
        } else if (shape == "notjson") {
            res.set_content("<html>maintenance</html>", "text/html");
        } else if (shape == "pidnumber") {
            res.set_content(R"([{"pid": 97, "ad_data": [{"sid": "3", "per": "100"}]}])", json);
        } else if (shape == "pernegative") {
            res.set_content(R"([{"pid": "97", "ad_data": [{"sid": "3", "per": "-5"}]}])", json);
        } else if (shape == "perabove") {
            res.set_content(R"([{"pid": "97", "ad_data": [{"sid": "3", "per": "150"}]}])", json);
        } else if (shape == "adnotarray") {
            res.set_content(R"([{"pid": "97", "ad_data": "3:100"}])", json);
        } else if (shape == "huge") {
            // Well-formed, but far larger than any settings document.
            std::string body = "[";
            while (body.size() < 200 * 1024)
                body += R"({"pid": "97", "ad_data": [{"sid": "3", "per": "100"}]},)";
            body.back() = ']';
            res.set_content(body, json);
        } else {
            res.status = 404;
        }
    }

    LoopbackServer http_;
};
