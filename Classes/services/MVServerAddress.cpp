/*
 * Works out the server's base address anew on each call, from the override or else the build
 * setting, and builds document addresses on top of it. The override sits behind a mutex, and an
 * empty result tells callers there is no server to ask.
 */
#include "Classes/services/MVServerAddress.h"

#include <cctype>
#include <mutex>

#include "engine/base/Log.h"

#ifndef GLIMMORA_SERVER_URL
#define GLIMMORA_SERVER_URL ""
#endif

namespace {

std::mutex overrideMutex;
std::string overrideUrl;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        // Only the text's side is lowered, so the prefix must be given in lower case.
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool MVServerAddress::isWebAddress(const std::string& url) {
    size_t hostStart = 0;
    if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::string MVServerAddress::base() {
    std::string url;
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        url = overrideUrl.empty() ? std::string(GLIMMORA_SERVER_URL) : overrideUrl;
    }
    if (url.empty()) return "";
    if (!isWebAddress(url)) {
        engine::logWarn("MVServerAddress: \"%s\" is not an http or https address; no server is used",
                        url.c_str());
        return "";
    }
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

std::string MVServerAddress::documentUrl(const std::string& path) {
    const std::string root = base();
    if (root.empty()) return "";
    return root + "/" + path;
}

void MVServerAddress::setOverride(const std::string& url) {
    std::lock_guard<std::mutex> lock(overrideMutex);
    overrideUrl = url;
}
