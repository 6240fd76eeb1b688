#pragma once
// The browser, the in-app purchase service and local notifications, through the host.
#include <string>

class NativeManager {
  public:
    static void openBrowser(const std::string& url);
    // Asks the host for the product list; it answers later through onIapCallback.
    static void checkIapItems();
    // Starts a purchase; the host answers with addGold on success and not at all otherwise. The
    // seed count is only logged: the host credits what the product is worth.
    static void makePaymentRequest(const std::string& productId, int seedCount);
    // The host cancels its own pending notifications; nothing to do on this side.
    static void cancellAllLocalPush();
};
