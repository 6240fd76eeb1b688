/*
 * Forwards analytics calls to the host through callHost and drops its result, so a caller never
 * learns whether a call got through. The status report sits on top of this: it takes its numbers
 * from the installed hooks and sends each as an ordinary event.
 */
#include "Classes/shell/MVNativeManager.h"

#include <string>

#include "Classes/shell/Host.h"
#include "Classes/shell/MVServiceHooks.h"
#include "engine/base/Log.h"

using glimmora::callHost;
using glimmora::Host;

void MVNativeManager::initAnalytics() {
    engine::logInfo("MVNativeManager::initAnalytics");
    callHost([](Host& host) { return host.setupGoogleAnalytics(); });
}

void MVNativeManager::sendScreenTracking(const std::string& screen) {
    engine::logInfo("MVNativeManager::sendScreenTracking %s", screen.c_str());
    callHost([&](Host& host) { return host.sendScreenGoogleAnalytics(screen); });
}

void MVNativeManager::sendEventTracking(const std::string& category, const std::string& action,
                                        const std::string& label, int value) {
    engine::logInfo("MVNativeManager::sendEventTracking %s / %s / %s / %d", category.c_str(), action.c_str(),
                    label.c_str(), value);
    callHost([&](Host& host) { return host.sendEventTracking(category, action, label, value); });
}

void MVNativeManager::sendStatusLog() {
    engine::logInfo("MVNativeManager::sendStatusLog");
    const MVServiceHooks& game = MVServices::hooks();
    // Start-up may leave the hook empty, and calling an empty std::function throws.
    if (!game.statusReport) return;
    // The number goes out twice, as text and as value: a pair (category, 12) becomes category,
    // "done", "12", 12.
    for (const auto& [category, n] : game.statusReport())
        sendEventTracking(category, "done", std::to_string(n), n);
}
