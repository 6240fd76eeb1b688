#pragma once
// The two small documents from the maker's web server, fetched at most once a calendar day: the
// promotion settings (kind 0: banners and recommended apps, whose pictures are downloaded into the
// writable directory) and the app settings (kind 1: the share link). The raw text and the date of
// the last successful download live in the store.
//
// Everything a document says is outside input: only http and https addresses are fetched or opened,
// and file names come from fixed patterns, never from the document.
#include <functional>
#include <string>
#include <vector>

#include "Classes/shell/MVSaveKeys.h"

struct MVServerSetting {
    struct Banner {
        std::string imageEn;
        std::string imageJa;
        std::string imageZh;
        std::string link;
    };
    struct App {
        std::string image;
        std::string link;
        std::string type;
        std::string textEn;
        std::string textJa;
        std::string textZh;
    };
    std::vector<Banner> banners;
    std::vector<App> apps;
};

class MVServerSettingUtil {
  public:
    enum eDataType { ePromotion = 0, eAppSetting = 1 };

    static constexpr const char* kShareUrlKey = MVSaveKey::kShareUrl;
    // Entries read from a promotion document; later ones are ignored with a log line. Two dozen
    // pages of each turn for two minutes on the Other screen: more is no promotion, only load.
    static constexpr size_t kMaxBanners = 24;
    static constexpr size_t kMaxApps = 24;
    // A banner is 584 × 184 on screen and an app picture smaller: a side beyond this is refused
    // before it is decoded.
    static constexpr size_t kMaxPictureSide = 2048;

    static std::string getTimeKey(int kind);
    static std::string getJsonKey(int kind);
    // True when the stored download date is not today's local date.
    static bool needFetch(int kind);
    // Sends the request when needFetch says so; the answer is handled on the main thread.
    static void fetch(int kind);
    static bool exists(int kind);
    static MVServerSetting get(int kind);
    static MVServerSetting parseJson(const std::string& text);
    // The same, saying in `readable` whether the text was a promotion document at all.
    static MVServerSetting parseJson(const std::string& text, bool* readable);
    // Fetches one picture into the writable directory's `fileName`, replacing the older file only
    // when the whole body arrived and decodes as a picture.
    static void downloadImage(const std::string& url, const std::string& fileName);

    // Handles a successful response of `kind` (public for tests).
    static void convert(int kind, const std::string& body);

    // The server's base address as MVServerAddress decides it (the build's, or the desktop's
    // override); "" when none.
    static std::string serverUrl();
    // The document's full address, "" without a server.
    static std::string documentUrl(int kind);
    // Only these may be fetched or handed to the browser.
    static bool isWebUrl(const std::string& url);

    // The fixed picture names: banner i in a language suffix ("_en", "_ja", "_zh_rTW"), app i.
    static std::string bannerFileName(size_t index, const std::string& suffix);
    static std::string appFileName(size_t index);

    // Hears the kind of every download started (a document due today, server or not): tests record
    // them. One listener; nullptr removes it.
    using FetchListener = std::function<void(int kind)>;
    static void setFetchListener(FetchListener listener);
};
