// The host calls of MVUtil that are not about sharing (MVUtilShare.cpp has those).
#include <cstdio>

#include "Classes/shell/Host.h"
#include "Classes/shell/MVServiceHooks.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"

using glimmora::callHost;
using glimmora::Host;

void MVUtil::openContact() {
    callHost([](Host& host) { return host.openContact(); });
}

bool MVUtil::canShowVideoAds() {
    // The host writes its answer here. A call that does not get through returns false below
    // without reading it, so both failure and refusal read as false.
    bool ready = false;
    if (!callHost([&](Host& host) { return host.canShowVideoAds(ready); })) return false;
    return ready;
}

void MVUtil::downloadWP(const std::string& wallpaperPath, const std::string& characterPath,
                        bool showPairOverlay) {
    // Declared outside the if because the host call below takes its address; it lives only until
    // this method returns.
    std::string overlay;
    if (showPairOverlay) {
        char path[32];
        const MVServiceHooks& game = MVServices::hooks();
        // Style 7 gives "lot/07.png"; without a hook the style counts as 0 and gives "lot/00.png".
        // Even an 11-character int makes 19 characters, which fits the buffer.
        std::snprintf(path, sizeof path, "lot/%02d.png", game.pairStyle ? game.pairStyle() : 0);
        overlay = path;
    }
    engine::logInfo("MVUtil::downloadWP %s %s %s", wallpaperPath.c_str(), characterPath.c_str(),
                    showPairOverlay ? overlay.c_str() : "(no overlay)");
    callHost([&](Host& host) {
        // Null, rather than an empty string, tells the host that no overlay is wanted.
        return host.downloadWp(wallpaperPath, characterPath, showPairOverlay ? &overlay : nullptr);
    });
}

void MVUtil::hideSplash() {
    callHost([](Host& host) { return host.hideSplash(); });
}

void MVUtil::addNendBanner() {
    callHost([](Host& host) { return host.addNendBanner(); });
}

void MVUtil::removeNendBanner() {
    callHost([](Host& host) { return host.removeNendBanner(); });
}
