/*
 * Passes browser and purchase requests on to the host through callHost, logging each first and
 * dropping the result, so a caller cannot learn here whether the host took the request; cancelling
 * notifications only writes a log line.
 */
#include "Classes/shell/NativeManager.h"

#include "Classes/shell/Host.h"
#include "engine/base/Log.h"

using glimmora::callHost;
using glimmora::Host;

void NativeManager::openBrowser(const std::string& url) {
    engine::logInfo("NativeManager::openBrowser %s", url.c_str());
    callHost([&](Host& host) { return host.openBrowser(url); });
}

void NativeManager::checkIapItems() {
    engine::logInfo("NativeManager::checkIapItems");
    callHost([](Host& host) { return host.checkIapItems(); });
}

void NativeManager::makePaymentRequest(const std::string& productId, int seedCount) {
    engine::logInfo("NativeManager::makePaymentRequest %s (%d seeds)", productId.c_str(), seedCount);
    callHost([&](Host& host) { return host.makePaymentRequest(productId); });
}

void NativeManager::cancellAllLocalPush() {
    engine::logDebug("NativeManager::cancellAllLocalPush");
}
