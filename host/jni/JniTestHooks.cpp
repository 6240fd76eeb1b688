// nativeTestCall: lets a host without the game's screens (the JVM test host) make the game call
// each host method, look at the state the native methods changed, and set up known states for the
// notification queries. Not called by a real activity.
#include <jni.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/NativeManager.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"
#include "host/jni/JniNames.h"
#include "host/jni/JniStrings.h"

namespace {

using Args = std::vector<std::string>;

// What the recorders installed by "listen" heard: one entry per dispatch, the payload as text.
std::map<std::string, std::vector<std::string>>& heard() {
    // Built on first use and kept for the life of the process. No request clears it, so the
    // entries of a name accumulate over successive calls.
    static std::map<std::string, std::vector<std::string>> events;
    return events;
}

// The event name alone decides how the untyped pointer is cast, so each branch must match what the
// sender of that event passes. "-" means no payload, and "?" a payload whose type is not known
// here; a new event with data needs its own branch.
std::string payloadText(const std::string& name, void* data) {
    if (data == nullptr) return "-";
    if (name == MVEvent::kCompleteBuy) return std::to_string(static_cast<engine::Value*>(data)->asInt());
    if (name == MVEvent::kSaveShareImage) return *static_cast<std::string*>(data);
    return "?";
}

// Gives "a,b" for two parts and an empty text for none. Parts are not escaped, so a comma inside
// one reads like a separator.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "," : "") + parts[i];
    return out;
}

// Returns a reference, so a missing argument needs an object that outlives the call; the static
// empty string serves for that. Requests may therefore leave out trailing arguments.
const std::string& arg(const Args& args, size_t i) {
    static const std::string empty;
    return i < args.size() ? args[i] : empty;
}

// A missing or non-numeric argument becomes 0, which the requests cannot tell from a real 0.
int intArg(const Args& args, size_t i) {
    return std::atoi(arg(args, i).c_str());
}

std::string boolText(bool b) {
    return b ? "true" : "false";
}

// Compares the request with each name in turn and answers with text. Where the wrapped call has no
// result, a comma expression runs it and then yields "", so an empty answer means the request was
// recognised, while "unknown" means no branch matched.
std::string run(const std::string& what, const Args& args) {
    MVGameManager* manager = MVGameManager::getInstance();
    // Host calls the game makes, by the name of the wrapper that makes them.
    if (what == "initAnalytics") return MVNativeManager::initAnalytics(), "";
    if (what == "sendScreenTracking") return MVNativeManager::sendScreenTracking(arg(args, 0)), "";
    if (what == "sendEventTracking")
        return MVNativeManager::sendEventTracking(arg(args, 0), arg(args, 1), arg(args, 2), intArg(args, 3)),
               "";
    if (what == "sendStatusLog") return MVNativeManager::sendStatusLog(), "";
    if (what == "canShare") return boolText(MVUtil::canShare(intArg(args, 0)));
    if (what == "share") return MVUtil::share(intArg(args, 0), arg(args, 1), arg(args, 2)), "";
    if (what == "openContact") return MVUtil::openContact(), "";
    if (what == "canShowVideoAds") return boolText(MVUtil::canShowVideoAds());
    if (what == "downloadWP")
        return MVUtil::downloadWP(arg(args, 0), arg(args, 1), arg(args, 2) == "true"), "";
    if (what == "hideSplash") return MVUtil::hideSplash(), "";
    if (what == "addNendBanner") return MVUtil::addNendBanner(), "";
    if (what == "removeNendBanner") return MVUtil::removeNendBanner(), "";
    if (what == "openBrowser") return NativeManager::openBrowser(arg(args, 0)), "";
    if (what == "checkIapItems") return NativeManager::checkIapItems(), "";
    if (what == "makePaymentRequest")
        return NativeManager::makePaymentRequest(arg(args, 0), intArg(args, 1)), "";
    if (what == "showAdmobInterstitial" || what == "showAdstirMediation" || what == "AdStoreTrack") {
        // The outer test lets in just three names, so the last return can stand for AdStoreTrack
        // without comparing again.
        return boolText(glimmora::callHost([&](glimmora::Host& host) {
            if (what == "showAdmobInterstitial") return host.showAdmobInterstitial();
            if (what == "showAdstirMediation") return host.showAdstirMediation();
            return host.AdStoreTrack();
        }));
    }
    // A host call from a thread the JVM has not seen yet (it is attached on the way).
    if (what == "screenFromThread") {
        // The thread owns a copy of the screen name, and the join makes the request return only
        // after the call has finished.
        std::thread other([screen = arg(args, 0)] { MVNativeManager::sendScreenTracking(screen); });
        other.join();
        return "";
    }
    // Whether the host has a method at all: "hostHas openContact".
    if (what == "hostHas") {
        // Receives whether video ads can be shown and is then ignored, since the question is
        // whether the call was possible. The probe really makes the call: "hostHas openContact"
        // asks the host to open its contact page. Names other than these three give false from the
        // lambda.
        bool answer = false;
        return boolText(glimmora::callHost([&](glimmora::Host& host) {
            const std::string& name = arg(args, 0);
            if (name == "openContact") return host.openContact();
            if (name == "hideSplash") return host.hideSplash();
            if (name == "canShowVideoAds") return host.canShowVideoAds(answer);
            return false;
        }));
    }

    // The ad manager, whose network calls go to AdNetworks.
    if (what == "adSettings") return boolText(MVAdFunc::parseAdJson(arg(args, 0)));
    if (what == "adReload") return MVAdFunc::reloadAd(), "";
    if (what == "adLoadInterstitials") return MVAdFunc::loadInterstitialAd(), "";
    if (what == "adShowInterstitial") return MVAdFunc::showInterstitialAd(), "";
    if (what == "adPause") return MVAdFunc::pauseAd(), "";
    if (what == "adState") return std::to_string(MVAdFunc::getInstance()->interstitialState(intArg(args, 0)));
    if (what == "adBannerHandle") return std::to_string(MVAdFunc::getInstance()->imobileBannerHandle());

    // State the native methods change.
    if (what == "gold") return std::to_string(static_cast<long long>(manager->gold));
    if (what == "frames") return std::to_string(engine::Director::getInstance().getTotalFrames());
    if (what == "lang") return std::to_string(static_cast<int>(MVUtil::getLang()));
    if (what == "text") return MVLang::lang(intArg(args, 0));
    if (what == "shopItems") {
        std::vector<std::string> items;
        for (const MVShopData& item : manager->shopItems)
            items.push_back(item.productId + "=" + item.priceText);
        return joined(items);
    }
    if (what == "storeBool") return boolText(engine::Store::getInstance().getBool(arg(args, 0), false));
    if (what == "listen") {
        const std::string name = arg(args, 0);
        // Creates the empty entry before any event arrives. The listener captures name by value
        // because it outlives this request.
        heard()[name];
        engine::EventDispatcher::getInstance().addCustomEventListener(
            name, [name](engine::EventCustom* event) {
                heard()[name].push_back(payloadText(name, event->getUserData()));
            });
        return "";
    }
    // Reading leaves the record in place, so asking twice gives the same text plus whatever was
    // dispatched in between. A name never listened to gives an empty text.
    if (what == "heard") return joined(heard()[arg(args, 0)]);
    // Runs queued main-thread work on the calling thread, so a test can see its effects without
    // stepping a frame.
    if (what == "runPending") return engine::MainThreadQueue::getInstance().runPending(), "";

    // Known states for the notification queries.
    if (what == "setCoin") return manager->setNowCoin(std::atof(arg(args, 0).c_str())), "";
    if (what == "hire") return manager->partyLvUp(intArg(args, 0)), "";
    if (what == "partyCount") return std::to_string(manager->partyCount);
    if (what == "skill") {
        // skill INDEX STATE SECONDS: state 0 ready, 1 active (SECONDS left), 2 recovering (SECONDS left).
        const int i = intArg(args, 0);
        // The range is checked while the index is still signed; cast first, -1 would turn into a
        // huge size_t.
        if (i < 0 || i >= static_cast<int>(manager->skills.size())) return "no such skill";
        MVSkillData& skill = manager->skills[static_cast<size_t>(i)];
        skill.state = intArg(args, 1);
        skill.time = std::atof(arg(args, 2).c_str());
        // Answers with the skill's recovery time in milliseconds, whatever state was set. "skill 0
        // 2 30" puts skill 0 into recovery with 30 seconds left, and a recovery of 45.5 would
        // return "45500".
        return std::to_string(static_cast<long long>(skill.recovery * 1000.0));
    }
    engine::logWarn("nativeTestCall: unknown request \"%s\"", what.c_str());
    return "unknown";
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL JNI_METHOD(nativeTestCall)(JNIEnv* env, jclass, jstring what,
                                                                jobjectArray args) {
    // A null request becomes an empty text, which matches no branch and is answered with
    // "unknown".
    const std::string request = glimmora::jni::toUtf8(env, what, "nativeTestCall").value_or("");
    Args texts;
    // A null element is kept as an empty text, not dropped, so later arguments stay in position:
    // in {"a", null, "c"}, "c" is still argument 2.
    for (const auto& element : glimmora::jni::toUtf8Array(env, args, "nativeTestCall"))
        texts.push_back(element.value_or(""));
    return glimmora::jni::toJava(env, run(request, texts));
}
