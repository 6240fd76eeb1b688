/*
 * Decides, per kind of document, whether a download is due today and whether a text is stored.
 * Both questions go through the key functions, whose empty key for an unknown kind makes
 * needFetch() and exists() return false. fetch() itself writes nothing to the store.
 */
#include "Classes/store/MVServerSettingUtil.h"

#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"

namespace {

int fetches = 0;

}  // namespace

std::string MVServerSettingUtil::getTimeKey(int kind) {
    switch (kind) {
        case ePromotion:
            return "UD_MV_SERVER_SETTING_TIME";
        case eAppSetting:
            return "UD_MV_SERVER_APPSETTING_TIME";
        default:
            return "";
    }
}

std::string MVServerSettingUtil::getJsonKey(int kind) {
    switch (kind) {
        case ePromotion:
            return "UD_MV_SERVER_SETTING_JSON";
        case eAppSetting:
            return "UD_MV_SERVER_APPSETTING_JSON";
        default:
            return "";
    }
}

bool MVServerSettingUtil::needFetch(int kind) {
    const std::string key = getTimeKey(kind);
    if (key.empty()) return false;
    // The default date makes a first run count as due. Any date other than today's does, even a
    // later one after the clock was set back.
    const std::string saved = engine::Store::getInstance().getString(key, "1970-01-01");
    return saved != engine::Clock::formatLocal(engine::Clock::now(), "%Y-%m-%d");
}

void MVServerSettingUtil::fetch(int kind) {
    if (!needFetch(kind)) {
        engine::logInfo("MVServerSettingUtil::fetch(%d): already fetched today", kind);
        return;
    }
    ++fetches;
    engine::logWarn("MVServerSettingUtil::fetch(%d): no settings server is configured in this build", kind);
}

bool MVServerSettingUtil::exists(int kind) {
    const std::string key = getJsonKey(kind);
    return !key.empty() && !engine::Store::getInstance().getString(key, "").empty();
}

int MVServerSettingUtil::fetchCount() {
    return fetches;
}
