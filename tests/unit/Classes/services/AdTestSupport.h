/*
 * Turns each call into one string, its name and arguments joined by "|", and appends it to a
 * single list shared by all networks, so one comparison checks names, arguments and order
 * together. Callbacks go into a map keyed by event number and spot id, where registering adds or
 * replaces an entry and removing erases it. No answer comes by itself: a registered callback runs
 * only when the test calls report(), on the test's own stack, so a load stays pending until then.
 */
#pragma once
// Ad-network modules that record every call as one line ("amoadShow|ID") and hand the i-mobile
// observers to the test, which plays the networks' answers.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/services/MVAdNetworks.h"

class RecordingAdNetworks : public MVAdNetworks {
  public:
    std::vector<std::string> calls;
    // Holds one callback per event and spot: registering the same pair again overwrites the
    // earlier one, and erasing a pair that is absent changes nothing.
    std::map<std::pair<int, std::string>, std::function<void()>> observers;
    // Handed out unchanged by each inline show; it does not count up. Expected lines such as
    // "imobileSetVisibility|7|true" rest on this value.
    int nextHandle = 7;

    void nendPause() override { note("nendPause"); }
    void nendHideBannerView() override { note("nendHideBannerView"); }
    void nendCreateInterstitial(const std::string& apiKey, const std::string& spotId) override {
        note("nendCreateInterstitial|" + apiKey + "|" + spotId);
    }
    void nendSetSupportedOrientations(const std::vector<int>& orientations) override {
        std::string line = "nendSetSupportedOrientations";
        // Orientations {1, 0} give "nendSetSupportedOrientations|1|0"; an empty list leaves the
        // bare name.
        for (int o : orientations)
            line += "|" + std::to_string(o);
        note(line);
    }
    void nendShowInterstitial() override { note("nendShowInterstitial"); }
    void imobileRegisterFullScreenSpot(const std::string& publisherId, const std::string& mediaId,
                                       const std::string& spotId) override {
        note("imobileRegisterFullScreenSpot|" + publisherId + "|" + mediaId + "|" + spotId);
    }
    void imobileRegisterInlineSpot(const std::string& publisherId, const std::string& mediaId,
                                   const std::string& spotId) override {
        note("imobileRegisterInlineSpot|" + publisherId + "|" + mediaId + "|" + spotId);
    }
    void imobileShowFullScreen(const std::string& spotId) override {
        note("imobileShowFullScreen|" + spotId);
    }
    int imobileShowInline(const std::string& spotId, int adType, int horizontalAlign,
                          int verticalAlign) override {
        note("imobileShowInline|" + spotId + "|" + std::to_string(adType) + "|" +
             std::to_string(horizontalAlign) + "|" + std::to_string(verticalAlign));
        return nextHandle;
    }
    void imobileSetVisibility(int handle, bool visible) override {
        note("imobileSetVisibility|" + std::to_string(handle) + "|" + (visible ? "true" : "false"));
    }
    void imobileAddObserver(IMobileEvent event, const std::string& spotId,
                            std::function<void()> observer) override {
        note("imobileAddObserver|" + std::to_string(static_cast<int>(event)) + "|" + spotId);
        observers[{static_cast<int>(event), spotId}] = std::move(observer);
    }
    void imobileRemoveObserver(IMobileEvent event, const std::string& spotId) override {
        note("imobileRemoveObserver|" + std::to_string(static_cast<int>(event)) + "|" + spotId);
        observers.erase({static_cast<int>(event), spotId});
    }
    void amoadRegisterInline(const std::string& adId, int size, int horizontalAlign, int verticalAlign,
                             int adjustMode, int x, int y) override {
        note("amoadRegisterInline|" + adId + "|" + std::to_string(size) + "|" +
             std::to_string(horizontalAlign) + "|" + std::to_string(verticalAlign) + "|" +
             std::to_string(adjustMode) + "|" + std::to_string(x) + "|" + std::to_string(y));
    }
    void amoadShow(const std::string& adId) override { note("amoadShow|" + adId); }
    void amoadHide(const std::string& adId) override { note("amoadHide|" + adId); }

    // Plays an i-mobile answer for a spot; false when nobody observes it.
    bool report(IMobileEvent event, const std::string& spotId) {
        auto it = observers.find({static_cast<int>(event), spotId});
        if (it == observers.end()) return false;
        auto observer = it->second;  // the observer may replace itself
        // Run through the copy: an observer that registers or removes its own pair would otherwise
        // destroy the function object while it is still executing.
        observer();
        return true;
    }
    // Matches at the start of a line only. End the prefix with "|" to pin one method:
    // "imobileShow" counts both imobileShowFullScreen and imobileShowInline.
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }

  private:
    void note(std::string line) { calls.push_back(std::move(line)); }
};
