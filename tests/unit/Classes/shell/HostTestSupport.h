/*
 * Replaces the real host in tests by turning each call into a line of text. The overrides join the
 * method name and arguments with bars and hand the line to one private helper, which appends it to
 * a public list and reports success. Tests therefore check calls, arguments and order by comparing
 * a single vector. The two questions also fill a result from public fields that a test can change
 * between calls.
 */
#pragma once
// A host that records every call as one line ("share|1|text|path") and answers as told.
#include <string>
#include <vector>

#include "Classes/shell/Host.h"

class RecordingHost : public glimmora::Host {
  public:
    // The defaults differ, so a test that depends on either answer should set it first.
    bool shareAnswer = true;
    bool videoAnswer = false;
    // Grows in call order and is not cleared here; a test that wants a fresh start has to empty
    // it.
    std::vector<std::string> calls;

    bool setupGoogleAnalytics() override { return note("setupGoogleAnalytics"); }
    bool sendScreenGoogleAnalytics(const std::string& screen) override {
        return note("sendScreenGoogleAnalytics|" + screen);
    }
    bool sendEventTracking(const std::string& category, const std::string& action, const std::string& label,
                           int value) override {
        return note("sendEventTracking|" + category + "|" + action + "|" + label + "|" +
                    std::to_string(value));
    }
    // The answer travels through result, while the return value says that the host has the method.
    // An answer of false therefore still returns true.
    bool canShare(int target, bool& result) override {
        result = shareAnswer;
        return note("canShare|" + std::to_string(target));
    }
    bool share(int target, const std::string& text, const std::string& imagePath) override {
        return note("share|" + std::to_string(target) + "|" + text + "|" + imagePath);
    }
    bool openContact() override { return note("openContact"); }
    bool canShowVideoAds(bool& result) override {
        result = videoAnswer;
        return note("canShowVideoAds");
    }
    // The overlay is optional and comes as a pointer; null is written as the word "null" so that
    // it differs from an empty path.
    bool downloadWp(const std::string& backgroundPath, const std::string& characterPath,
                    const std::string* overlayPath) override {
        return note("downloadWp|" + backgroundPath + "|" + characterPath + "|" +
                    (overlayPath ? *overlayPath : std::string("null")));
    }
    bool hideSplash() override { return note("hideSplash"); }
    bool addNendBanner() override { return note("addNendBanner"); }
    bool removeNendBanner() override { return note("removeNendBanner"); }
    bool openBrowser(const std::string& url) override { return note("openBrowser|" + url); }
    bool checkIapItems() override { return note("checkIapItems"); }
    bool makePaymentRequest(const std::string& productId) override {
        return note("makePaymentRequest|" + productId);
    }
    bool showAdmobInterstitial() override { return note("showAdmobInterstitial"); }
    bool showAdstirMediation() override { return note("showAdstirMediation"); }
    bool AdStoreTrack() override { return note("AdStoreTrack"); }

  private:
    // Returning true marks the method as present, in contrast to the plain Host, whose defaults
    // make the wrappers answer false.
    bool note(const std::string& line) {
        calls.push_back(line);
        return true;
    }
};
