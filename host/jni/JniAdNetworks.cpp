/*
 * Carries the game's ad calls to static methods of one Java class and brings the networks' answers
 * back. Outgoing calls name a Java method and its JNI signature and hand over converted arguments.
 * Answers enter through the two exported functions at the end, which post to the main thread's
 * queue: nend results become custom events, while i-mobile events go to the shared instance, whose
 * notify finds the observer by event and spot. mutex_ guards that observer table.
 */
#include "host/jni/JniAdNetworks.h"

#include <jni.h>

#include "Classes/shell/MVEventNames.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/time/MainThreadQueue.h"
#include "host/jni/JniCall.h"
#include "host/jni/JniNames.h"
#include "host/jni/JniStrings.h"

namespace glimmora::jni {

namespace {

constexpr JavaClass kAdNetworks{GLIMMORA_JNI_AD_CLASS, "AdNetworks", "ad network call"};

void callWithString(const char* name, const std::string& text) {
    // JNI finds the method by name and signature at run time, so this text must change together
    // with the Java declaration; the C++ compiler cannot notice a mismatch. The signature here
    // means one String argument and no result.
    callStatic(kAdNetworks, name, "(Ljava/lang/String;)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   env->CallStaticVoidMethod(c, m, refs.string(text));
               });
}

// The last parameter is c3 because c inside the lambda is the Java class.
void callWithThreeStrings(const char* name, const std::string& a, const std::string& b,
                          const std::string& c3) {
    callStatic(kAdNetworks, name, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   env->CallStaticVoidMethod(c, m, refs.string(a), refs.string(b), refs.string(c3));
               });
}

}  // namespace

// Created on the first call and kept until the process ends. Native i-mobile notifications are
// delivered to this instance, so an observer added to a separately made JniAdNetworks would not
// hear them.
std::shared_ptr<JniAdNetworks> JniAdNetworks::shared() {
    static auto networks = std::make_shared<JniAdNetworks>();
    return networks;
}

void JniAdNetworks::nendPause() {
    callVoid(kAdNetworks, "nendPause");
}

void JniAdNetworks::nendHideBannerView() {
    callVoid(kAdNetworks, "nendHideBannerView");
}

void JniAdNetworks::nendCreateInterstitial(const std::string& apiKey, const std::string& spotId) {
    callStatic(kAdNetworks, "nendCreateInterstitial", "(Ljava/lang/String;Ljava/lang/String;)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   env->CallStaticVoidMethod(c, m, refs.string(apiKey), refs.string(spotId));
               });
}

void JniAdNetworks::nendSetSupportedOrientations(const std::vector<int>& orientations) {
    callStatic(kAdNetworks, "nendSetSupportedOrientations", "([I)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   env->CallStaticVoidMethod(c, m, refs.ints(orientations));
               });
}

void JniAdNetworks::nendShowInterstitial() {
    callVoid(kAdNetworks, "nendShowInterstitial");
}

void JniAdNetworks::imobileRegisterFullScreenSpot(const std::string& publisherId, const std::string& mediaId,
                                                  const std::string& spotId) {
    callWithThreeStrings("imobileRegisterFullScreenSpot", publisherId, mediaId, spotId);
}

void JniAdNetworks::imobileRegisterInlineSpot(const std::string& publisherId, const std::string& mediaId,
                                              const std::string& spotId) {
    callWithThreeStrings("imobileRegisterInlineSpot", publisherId, mediaId, spotId);
}

void JniAdNetworks::imobileShowFullScreen(const std::string& spotId) {
    callWithString("imobileShowFullScreen", spotId);
}

int JniAdNetworks::imobileShowInline(const std::string& spotId, int adType, int horizontalAlign,
                                     int verticalAlign) {
    // Stays -1 unless the Java call returns normally; a caller can tell a failed show from a
    // handle by that, as long as Java does not answer -1 itself.
    int handle = -1;
    callStatic(kAdNetworks, "imobileShowInline", "(Ljava/lang/String;III)I",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   const jint answer = env->CallStaticIntMethod(
                       c, m, refs.string(spotId), static_cast<jint>(adType),
                       static_cast<jint>(horizontalAlign), static_cast<jint>(verticalAlign));
                   // After a Java exception the returned number means nothing, so it is dropped.
                   // The check does not clear the exception.
                   if (!env->ExceptionCheck()) handle = static_cast<int>(answer);
               });
    return handle;
}

void JniAdNetworks::imobileSetVisibility(int handle, bool visible) {
    callStatic(kAdNetworks, "imobileSetVisibility", "(IZ)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs&) {
                   env->CallStaticVoidMethod(c, m, static_cast<jint>(handle), visible ? JNI_TRUE : JNI_FALSE);
               });
}

void JniAdNetworks::imobileAddObserver(IMobileEvent event, const std::string& spotId,
                                       std::function<void()> observer) {
    {
        // The observer is stored before Java is told, so an event that comes at once already finds
        // it. The block ends the lock before the Java call, so no Java code runs while the mutex
        // is held.
        std::lock_guard<std::mutex> lock(mutex_);
        // One observer per pair of event and spot: adding another replaces the former. It must be
        // callable, because notify calls it without testing for an empty function.
        observers_[{static_cast<int>(event), spotId}] = std::move(observer);
    }
    callStatic(kAdNetworks, "imobileAddObserver", "(ILjava/lang/String;)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   env->CallStaticVoidMethod(c, m, static_cast<jint>(event), refs.string(spotId));
               });
}

void JniAdNetworks::imobileRemoveObserver(IMobileEvent event, const std::string& spotId) {
    {
        // Removed on this side first, so an event still waiting in the queue finds no entry and is
        // merely logged.
        std::lock_guard<std::mutex> lock(mutex_);
        observers_.erase({static_cast<int>(event), spotId});
    }
    callStatic(kAdNetworks, "imobileRemoveObserver", "(ILjava/lang/String;)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   env->CallStaticVoidMethod(c, m, static_cast<jint>(event), refs.string(spotId));
               });
}

// Runs the observer for one event and spot. The function is copied under the lock and called after
// it is released: an observer may add or remove observers, which locks the same non-recursive
// mutex and would otherwise deadlock, and the copy stays alive even if its table entry is erased
// meanwhile.
void JniAdNetworks::notify(int event, const std::string& spotId) {
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = observers_.find({event, spotId});
        if (it == observers_.end()) {
            engine::logInfo("i-mobile event %d for spot %s: nobody observes it", event, spotId.c_str());
            return;
        }
        observer = it->second;  // it may replace itself
    }
    observer();
}

void JniAdNetworks::amoadRegisterInline(const std::string& adId, int size, int horizontalAlign,
                                        int verticalAlign, int adjustMode, int x, int y) {
    // The six I's stand for size, both alignments, the adjust mode, x and y, in that order.
    // Swapping two of them would still match the signature, so the order has to be kept by hand on
    // both sides.
    callStatic(kAdNetworks, "amoadRegisterInline", "(Ljava/lang/String;IIIIII)V",
               [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                   env->CallStaticVoidMethod(c, m, refs.string(adId), static_cast<jint>(size),
                                             static_cast<jint>(horizontalAlign),
                                             static_cast<jint>(verticalAlign), static_cast<jint>(adjustMode),
                                             static_cast<jint>(x), static_cast<jint>(y));
               });
}

void JniAdNetworks::amoadShow(const std::string& adId) {
    callWithString("amoadShow", adId);
}

void JniAdNetworks::amoadHide(const std::string& adId) {
    callWithString("amoadHide", adId);
}

}  // namespace glimmora::jni

extern "C" {

// Called from Java with kind 0 for a load result and 1 for a show result. Kind 1 with status 3,
// for example, dispatches kNendInterstitialShowResult carrying the integer 3; the status is passed
// on unchecked.
JNIEXPORT void JNICALL JNI_AD_METHOD(nativeNendResult)(JNIEnv*, jclass, jint kind, jint status) {
    if (kind != 0 && kind != 1) {
        engine::logWarn("AdNetworks.nativeNendResult: unknown kind %d; ignored", static_cast<int>(kind));
        return;
    }
    const char* event =
        kind == 0 ? MVEvent::kNendInterstitialLoadResult : MVEvent::kNendInterstitialShowResult;
    // The task captures the pointer to the event name, not its text, so the name must be a
    // constant that outlives the queue.
    engine::MainThreadQueue::getInstance().post([event, code = static_cast<int>(status)] {
        // The value lives on the task's stack: listeners get a pointer that is valid during the
        // dispatch and must copy what they want to keep.
        engine::Value value(code);
        engine::EventDispatcher::getInstance().dispatchCustomEvent(event, &value);
    });
}

JNIEXPORT void JNICALL JNI_AD_METHOD(nativeImobileNotify)(JNIEnv* env, jclass, jint event, jstring spotId) {
    // Converted here and not in the task, because env belongs to the calling thread and the string
    // reference ends with this native call. The task takes its own copy of the text.
    const auto spot = glimmora::jni::toUtf8(env, spotId, "nativeImobileNotify");
    // The accepted numbers 0 to 2 are compared with the integer form of IMobileEvent under which
    // imobileAddObserver stored the observer, so the Java side must use the same numbering.
    if (!spot || event < 0 || event > 2) {
        engine::logWarn("AdNetworks.nativeImobileNotify: no spot or an unknown event %d; ignored",
                        static_cast<int>(event));
        return;
    }
    engine::MainThreadQueue::getInstance().post([code = static_cast<int>(event), id = *spot] {
        glimmora::jni::JniAdNetworks::shared()->notify(code, id);
    });
}

}  // extern "C"
