/*
 * Turns each host call of the game into one call of a static AppActivity method. A call goes
 * through callVoid or callStatic, which get the thread's JNIEnv from currentEnv, look the method
 * up and run the lambda that passes the arguments. The bool returned says that the method was
 * found and called, even if it threw; an answer from Java comes back through a reference parameter
 * instead. setJavaVm has to run first, since without a JVM each call returns false.
 */
#include "host/jni/JniHost.h"

#include <atomic>
#include <string>

#include "engine/base/Log.h"
#include "host/jni/JniCall.h"
#include "host/jni/JniNames.h"

namespace glimmora::jni {

namespace {

// Atomic because host calls may read it from other threads than the one that stored it.
std::atomic<JavaVM*> theVm{nullptr};

constexpr JavaClass kActivity{GLIMMORA_JNI_CLASS, "AppActivity", "host call"};

}  // namespace

JavaVM* javaVm() {
    return theVm.load();
}

void setJavaVm(JavaVM* vm) {
    theVm.store(vm);
}

JNIEnv* currentEnv() {
    JavaVM* vm = javaVm();
    // No JVM has been set yet: the call is skipped without a log line.
    if (vm == nullptr) return nullptr;
    void* env = nullptr;
    // GetEnv succeeds only for a thread the JVM already knows. A native thread gets JNI_EDETACHED
    // and is attached below; any other status ends in the warning.
    const jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    // A daemon thread never holds up the JVM's exit; it stays attached for its later host calls.
    if (status == JNI_EDETACHED && vm->AttachCurrentThreadAsDaemon(&env, nullptr) == JNI_OK)
        return static_cast<JNIEnv*>(env);
    engine::logWarn("host call: this thread cannot reach the JVM");
    return nullptr;
}

bool JniHost::setupGoogleAnalytics() {
    return callVoid(kActivity, "setupGoogleAnalytics");
}

bool JniHost::sendScreenGoogleAnalytics(const std::string& screen) {
    // The signature has to match both the Java method and the arguments in the lambda: a mismatch
    // with Java skips the call, but the variadic JNI call does not check what it is passed.
    return callStatic(kActivity, "sendScreenGoogleAnalytics", "(Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(screen));
                      });
}

bool JniHost::sendEventTracking(const std::string& category, const std::string& action,
                                const std::string& label, int value) {
    return callStatic(kActivity, "sendEventTracking",
                      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          // The strings stay in refs until the lambda has returned, so they
                          // outlive the Java call.
                          env->CallStaticVoidMethod(c, m, refs.string(category), refs.string(action),
                                                    refs.string(label), static_cast<jint>(value));
                      });
}

// result is written only when the method was called; when this returns false it keeps the caller's
// value.
bool JniHost::canShare(int target, bool& result) {
    return callStatic(kActivity, "canShare", "(I)Z", [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs&) {
        const jboolean answer = env->CallStaticBooleanMethod(c, m, static_cast<jint>(target));
        // Checked before callStatic clears the exception: after a throw the returned value means
        // nothing, so it counts as no.
        result = !env->ExceptionCheck() && answer == JNI_TRUE;
    });
}

bool JniHost::share(int target, const std::string& text, const std::string& imagePath) {
    return callStatic(kActivity, "share", "(ILjava/lang/String;Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, static_cast<jint>(target), refs.string(text),
                                                    refs.string(imagePath));
                      });
}

bool JniHost::openContact() {
    return callVoid(kActivity, "openContact");
}

bool JniHost::canShowVideoAds(bool& result) {
    return callStatic(kActivity, "canShowVideoAds", "()Z",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs&) {
                          const jboolean answer = env->CallStaticBooleanMethod(c, m);
                          result = !env->ExceptionCheck() && answer == JNI_TRUE;
                      });
}

bool JniHost::downloadWp(const std::string& backgroundPath, const std::string& characterPath,
                         const std::string* overlayPath) {
    return callStatic(kActivity, "downloadWp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          // A null overlayPath reaches Java as null, not as an empty string, so
                          // the two stay distinct.
                          env->CallStaticVoidMethod(c, m, refs.string(backgroundPath),
                                                    refs.string(characterPath),
                                                    refs.stringOrNull(overlayPath));
                      });
}

bool JniHost::hideSplash() {
    return callVoid(kActivity, "hideSplash");
}

bool JniHost::addNendBanner() {
    return callVoid(kActivity, "addNendBanner");
}

bool JniHost::removeNendBanner() {
    return callVoid(kActivity, "removeNendBanner");
}

bool JniHost::openBrowser(const std::string& url) {
    return callStatic(kActivity, "openBrowser", "(Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(url));
                      });
}

bool JniHost::checkIapItems() {
    return callVoid(kActivity, "checkIapItems");
}

// True means that the request was handed to Java, not that anything was paid.
bool JniHost::makePaymentRequest(const std::string& productId) {
    return callStatic(kActivity, "makePaymentRequest", "(Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(productId));
                      });
}

bool JniHost::showAdmobInterstitial() {
    return callVoid(kActivity, "showAdmobInterstitial");
}

bool JniHost::showAdstirMediation() {
    return callVoid(kActivity, "showAdstirMediation");
}

// JNI looks methods up by exact, case-sensitive name, so the capital A must match the Java method
// or the call is skipped.
bool JniHost::AdStoreTrack() {
    return callVoid(kActivity, "AdStoreTrack");
}

}  // namespace glimmora::jni
