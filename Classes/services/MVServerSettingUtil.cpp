/*
 * Downloads the promotion and app-setting documents and keeps their raw text in the store, each
 * with the day it was stored. fetch passes over a kind already stored today and otherwise hands
 * the reply to convert, which starts the picture downloads or saves the share link and then writes
 * text and day. get parses the stored text again on demand, so readers depend on the store and not
 * on the network. Pictures travel apart from the text: the background worker checks them and
 * writes them under names built from their place in the list.
 */
#include "Classes/services/MVServerSettingUtil.h"

#include "Classes/services/MVServerAddress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "Classes/shell/MVSaveKeys.h"
#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "engine/net/HttpClient.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/MainThreadQueue.h"

#ifndef GLIMMORA_PROMOTION_DOC
#define GLIMMORA_PROMOTION_DOC "5f3a9c1e2b7d4"
#endif
#ifndef GLIMMORA_APPSETTING_DOC
#define GLIMMORA_APPSETTING_DOC "7c21e0a94f6b3"
#endif
#ifndef GLIMMORA_SHARE_LINK
#define GLIMMORA_SHARE_LINK "https://glimmora.example/app"
#endif

namespace {

// Built on first use and returned by reference, so that setFetchListener can assign to it and
// fetch can call what was assigned.
MVServerSettingUtil::FetchListener& fetchListener() {
    static MVServerSettingUtil::FetchListener listener;
    return listener;
}

// The day in local time. needFetch compares these texts for equality, so a new fetch falls due at
// local midnight and not 24 hours after the last one.
std::string today() {
    return engine::Clock::formatLocal(engine::Clock::now(), "%Y-%m-%d");
}

// A string member, or "" when it is missing or of another type.
std::string stringOf(const engine::JsonNode& node) {
    return node.isString() ? node.asString() : std::string();
}

// `kept` is the limit, not the number really kept: 3 entries listed against a limit of 5 log
// nothing.
void logIgnored(const char* what, size_t listed, size_t kept) {
    if (listed > kept)
        engine::logWarn(
            "MVServerSettingUtil: the promotion settings list %zu %s; the first %zu are used, "
            "the rest ignored",
            listed, what, kept);
}

// The index of a downloaded picture's name ("app12.png", "banner3_ja.png"), or nothing for any
// other file.
std::optional<size_t> pictureIndex(const std::string& name, const std::string& prefix,
                                   const std::vector<std::string>& suffixes) {
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    size_t at = prefix.size(), index = 0;
    const size_t digits = at;
    // Reads nine digits at the most, so the index cannot overflow; a tenth digit is left over and
    // makes the suffix comparison fail. For "app12.png" the index goes 1, 12, and the remaining
    // ".png" is what the suffix has to equal.
    while (at < name.size() && at - digits < 9 && std::isdigit(static_cast<unsigned char>(name[at])))
        index = index * 10 + static_cast<size_t>(name[at++] - '0');
    if (at == digits) return std::nullopt;
    // The whole rest of the name must equal a suffix, so "app12.png.tmp" is not taken for a
    // picture.
    for (const std::string& suffix : suffixes)
        if (name.compare(at, std::string::npos, suffix) == 0) return index;
    return std::nullopt;
}

// Pictures of banners and apps beyond those the document keeps are an earlier document's: removed,
// so a long list once downloaded does not stay on the disk for ever.
void removeStalePictures(size_t banners, size_t apps) {
    namespace fs = std::filesystem;
    const std::string folder = engine::FileUtils::getInstance().getWritablePath();
    std::error_code ec;
    size_t removed = 0;
    // The error-code forms of the iterator do not throw for a folder that is missing or cannot be
    // read; the loop simply ends.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto banner = pictureIndex(name, "banner", {"_en.png", "_ja.png", "_zh_rTW.png"});
        const auto app = pictureIndex(name, "app", {".png"});
        // Indices start at 0: with 3 banners kept, banner2_en.png stays and banner3_en.png goes.
        if ((banner && *banner >= banners) || (app && *app >= apps)) {
            // Has its own error code, because a failed removal recorded in `ec` would end the
            // whole scan.
            std::error_code gone;
            if (fs::remove(it->path(), gone)) ++removed;
            engine::TextureCache::getInstance().removeTextureForKey(it->path().string());
        }
    }
    if (removed > 0)
        engine::logInfo("MVServerSettingUtil: removed %zu pictures of banners and apps no longer listed",
                        removed);
}

}  // namespace

// The empty key for an unknown kind is how needFetch and fetch recognise one. A new kind needs a
// case here, in getJsonKey and in documentUrl.
std::string MVServerSettingUtil::getTimeKey(int kind) {
    switch (kind) {
        case ePromotion:
            return MVSaveKey::kServerSettingTime;
        case eAppSetting:
            return MVSaveKey::kServerAppsettingTime;
        default:
            return "";
    }
}

std::string MVServerSettingUtil::getJsonKey(int kind) {
    switch (kind) {
        case ePromotion:
            return MVSaveKey::kServerSettingJson;
        case eAppSetting:
            return MVSaveKey::kServerAppsettingJson;
        default:
            return "";
    }
}

bool MVServerSettingUtil::needFetch(int kind) {
    const std::string key = getTimeKey(kind);
    if (key.empty()) return false;
    // The fallback can't equal the current day, so a kind never stored is due. The test is for
    // inequality, so a stored day that lies ahead, after the clock was set back, makes a fetch due
    // as well.
    const std::string saved = engine::Store::getInstance().getString(key, "1970-01-01");
    return saved != today();
}

bool MVServerSettingUtil::isWebUrl(const std::string& url) {
    return MVServerAddress::isWebAddress(url);
}

std::string MVServerSettingUtil::serverUrl() {
    return MVServerAddress::base();
}

std::string MVServerSettingUtil::documentUrl(int kind) {
    switch (kind) {
        case ePromotion:
            // The document id is joined to the path at compile time, so GLIMMORA_PROMOTION_DOC
            // must be a string literal. Without a configured server the result is empty, which
            // fetch tests for.
            return MVServerAddress::documentUrl("morvel/1/text/53/53/" GLIMMORA_PROMOTION_DOC);
        case eAppSetting:
            return MVServerAddress::documentUrl("morvel/1/text/48/48/" GLIMMORA_APPSETTING_DOC);
        default:
            return "";
    }
}

// removeStalePictures recognises files by this same pattern, so the two must change together.
// Index 3 with "_ja" gives "banner3_ja.png".
std::string MVServerSettingUtil::bannerFileName(size_t index, const std::string& suffix) {
    return "banner" + std::to_string(index) + suffix + ".png";
}

std::string MVServerSettingUtil::appFileName(size_t index) {
    return "app" + std::to_string(index) + ".png";
}

void MVServerSettingUtil::fetch(int kind) {
    if (getTimeKey(kind).empty()) {
        engine::logWarn("MVServerSettingUtil::fetch: there is no document of kind %d", kind);
        return;
    }
    if (!needFetch(kind)) {
        engine::logInfo("MVServerSettingUtil::fetch(%d): already fetched today", kind);
        return;
    }
    // Told before the address is looked up, so the listener also hears of a fetch that ends below
    // for want of a server. It hears nothing of an unknown kind or one already stored today.
    if (fetchListener()) fetchListener()(kind);
    const std::string url = documentUrl(kind);
    if (url.empty()) {
        engine::logInfo(
            "MVServerSettingUtil::fetch(%d): no settings server is configured; earlier settings stay", kind);
        return;
    }
    if (!isWebUrl(url)) {
        engine::logWarn(
            "MVServerSettingUtil::fetch(%d): the server address %s is not http or https; not fetched", kind,
            url.c_str());
        return;
    }
    // The callback captures only the kind, so it relies on no object that might be gone when the
    // reply comes.
    engine::HttpClient::getInstance().get(
        url,
        [kind](const engine::HttpResponse& response) {
            if (!response.succeeded()) {
                // Nothing is stored, so the next launch tries again.
                engine::logWarn("MVServerSettingUtil::fetch(%d): %s failed (%s)", kind, response.url.c_str(),
                                response.error.c_str());
                return;
            }
            convert(kind, response.bodyText());
        },
        "server-setting");
}

// Picture downloads are only started here and finish on their own, so get can already return
// entries whose pictures are not on the disk yet.
void MVServerSettingUtil::convert(int kind, const std::string& body) {
    const std::string jsonKey = getJsonKey(kind);
    if (jsonKey.empty()) return;
    // The log keeps the start of a long body: a document is small, anything larger is not worth a screenful.
    constexpr size_t kLoggedBytes = 2048;
    engine::logInfo("MVServerSettingUtil::convert(%d): %s%s", kind, body.substr(0, kLoggedBytes).c_str(),
                    body.size() > kLoggedBytes ? " …" : "");
    if (kind == ePromotion) {
        // An empty result can mean empty lists or a body that could not be read, and this flag
        // tells them apart. Without it an unreadable body would count as 0 banners and 0 apps, and
        // every such picture would be removed.
        bool readable = false;
        const MVServerSetting setting = parseJson(body, &readable);
        // The place in the list names the file, so a banner that moves from place 2 to place 0 is
        // downloaded again as banner0.
        for (size_t i = 0; i < setting.banners.size(); ++i) {
            const MVServerSetting::Banner& banner = setting.banners[i];
            downloadImage(banner.imageEn, bannerFileName(i, "_en"));
            downloadImage(banner.imageJa, bannerFileName(i, "_ja"));
            downloadImage(banner.imageZh, bannerFileName(i, "_zh_rTW"));
        }
        for (size_t i = 0; i < setting.apps.size(); ++i)
            downloadImage(setting.apps[i].image, appFileName(i));
        // A document that cannot be read (a maintenance page) says nothing about the pictures.
        if (readable) removeStalePictures(setting.banners.size(), setting.apps.size());
    } else {
        const engine::JsonDocument doc = engine::JsonDocument::parse(body);
        const engine::JsonNode root = doc.root();
        // Returning early skips the store writes at the end: the old text and day remain, and the
        // next fetch asks the server again.
        if (!doc.isValid() || !root.isObject()) {
            engine::logWarn(
                "MVServerSettingUtil::convert(%d): the app settings are not a JSON object; kept the old ones",
                kind);
            return;
        }
        const engine::JsonNode share = root["shareURL"];
        // A null "shareURL" passes and gets the built-in link below; a number or an object rejects
        // the whole document.
        if (!share.isNull() && !share.isString()) {
            engine::logWarn(
                "MVServerSettingUtil::convert(%d): \"shareURL\" is not a string; kept the old settings",
                kind);
            return;
        }
        const std::string url = share.isString() ? share.asString() : std::string(GLIMMORA_SHARE_LINK);
        engine::logInfo("url : %s", url.c_str());
        // An empty "shareURL" stores no link, and neither does one that is not a web address. The
        // earlier link stays in both cases, while the document itself is still stored below.
        if (!url.empty()) {
            if (isWebUrl(url)) {
                engine::Store::getInstance().setString(kShareUrlKey, url);
            } else {
                engine::logWarn("MVServerSettingUtil: the share link %s is not http or https; ignored",
                                url.c_str());
            }
        }
    }
    // The day goes in last: once it is written, needFetch holds back fetches until tomorrow, so it
    // should not stand there without its text.
    engine::Store& store = engine::Store::getInstance();
    store.setString(jsonKey, body);
    store.setString(getTimeKey(kind), today());
}

// Tells only that some text is stored, not that it parses; get may still return an empty setting.
bool MVServerSettingUtil::exists(int kind) {
    const std::string key = getJsonKey(kind);
    return !key.empty() && !engine::Store::getInstance().getString(key, "").empty();
}

// Parses the stored text on every call, so a caller that needs several entries should keep the
// result. App settings go through the same parser and come back empty unless they have a "banners"
// member.
MVServerSetting MVServerSettingUtil::get(int kind) {
    const std::string key = getJsonKey(kind);
    if (key.empty()) return {};
    const std::string text = engine::Store::getInstance().getString(key, "");
    if (text.empty()) return {};
    return parseJson(text);
}

MVServerSetting MVServerSettingUtil::parseJson(const std::string& text) {
    return parseJson(text, nullptr);
}

MVServerSetting MVServerSettingUtil::parseJson(const std::string& text, bool* readable) {
    MVServerSetting setting;
    const engine::JsonDocument doc = engine::JsonDocument::parse(text);
    const engine::JsonNode root = doc.root();
    // Only the presence of "banners" counts, not its type. {"banners":[]} is readable and makes
    // all earlier banner pictures stale, while a document with "apps" alone is not readable and
    // its apps are not read either.
    if (readable != nullptr) *readable = root.isObject() && root.has("banners");
    if (!root.isObject() || !root.has("banners")) return setting;
    const engine::JsonNode banners = root["banners"];
    if (banners.isArray()) {
        logIgnored("banners", banners.size(), kMaxBanners);
        // The limit also bounds the downloads convert starts, since each banner can bring three
        // pictures.
        for (size_t i = 0; i < std::min(banners.size(), kMaxBanners); ++i) {
            const engine::JsonNode banner = banners[i];
            const engine::JsonNode images = banner["images"];
            // Values go to the fields by position, so this order must follow the struct's. A
            // banner with missing members is still added with empty texts, which keeps its index
            // equal to its place in the document.
            setting.banners.push_back({stringOf(images["en"]), stringOf(images["ja"]),
                                       stringOf(images["zh-rTW"]), stringOf(banner["link"])});
        }
    }
    const engine::JsonNode apps = root["apps"];
    if (apps.isArray()) {
        logIgnored("apps", apps.size(), kMaxApps);
        for (size_t i = 0; i < std::min(apps.size(), kMaxApps); ++i) {
            const engine::JsonNode app = apps[i];
            const engine::JsonNode texts = app["texts"];
            setting.apps.push_back({stringOf(app["image"]), stringOf(app["link"]), stringOf(app["type"]),
                                    stringOf(texts["en"]), stringOf(texts["ja"]), stringOf(texts["zh-rTW"])});
        }
    }
    return setting;
}

// Works in three stages: the reply callback, a job on the background worker, then the main-thread
// queue. The file is written only after the size and decoding checks, so a picture refused by them
// leaves the older one in place.
void MVServerSettingUtil::downloadImage(const std::string& url, const std::string& fileName) {
    if (!isWebUrl(url)) {
        // An empty address just means that no picture was given, so it is passed over without a
        // warning.
        if (!url.empty())
            engine::logWarn("MVServerSettingUtil: picture address %s is not http or https; %s not fetched",
                            url.c_str(), fileName.c_str());
        return;
    }
    engine::HttpClient::getInstance().get(
        url,
        [fileName](const engine::HttpResponse& response) {
            if (!response.succeeded()) {
                engine::logWarn("MVServerSettingUtil: picture %s failed (%s); the older file stays",
                                response.url.c_str(), response.error.c_str());
                return;
            }
            // Checked, decoded and written on the background worker: a picture takes the main
            // thread no time, and one too large for its use is refused from its header.
            const std::string path = engine::FileUtils::getInstance().getWritablePath() + fileName;
            // The job can run after this callback has returned, so it needs its own copy of the
            // bytes. The shared pointer lets the job itself be copied without copying them again.
            auto body = std::make_shared<std::vector<uint8_t>>(response.body);
            engine::BackgroundWorker::getInstance().post([body, path, fileName, url = response.url] {
                int width = 0, height = 0;
                std::string why;
                engine::Image image;
                if (!engine::Image::readEncodedSize(body->data(), body->size(), &width, &height, &why)) {
                    engine::logWarn("MVServerSettingUtil: %s is not a picture (%s); the older %s stays",
                                    url.c_str(), why.c_str(), fileName.c_str());
                    return;
                }
                // Each side is tested alone, and a side exactly at the limit passes. A negative
                // size would turn into a huge size_t and be refused too.
                if (static_cast<size_t>(width) > kMaxPictureSide ||
                    static_cast<size_t>(height) > kMaxPictureSide) {
                    engine::logWarn(
                        "MVServerSettingUtil: %s is %dx%d, larger than %zu a side; the older %s stays",
                        url.c_str(), width, height, kMaxPictureSide, fileName.c_str());
                    return;
                }
                // Decoding is only a test that the picture can be read; the decoded image is
                // dropped, and the file receives the bytes as they were downloaded.
                if (!image.initWithEncodedData(body->data(), body->size())) {
                    engine::logWarn("MVServerSettingUtil: %s does not decode; the older %s stays",
                                    url.c_str(), fileName.c_str());
                    return;
                }
                // When writing fails the cached texture is left alone, since there is no new
                // picture to show in its place.
                if (!engine::FileUtils::getInstance().writeFileAtomically(path, body->data(), body->size()))
                    return;
                // A scene built later shows the new picture, not one cached from an earlier visit.
                engine::MainThreadQueue::getInstance().post(
                    [path] { engine::TextureCache::getInstance().removeTextureForKey(path); });
            });
        },
        "server-picture");
}

// An empty function turns listening off, because fetch tests the listener before calling it.
void MVServerSettingUtil::setFetchListener(FetchListener listener) {
    fetchListener() = std::move(listener);
}
