#include "host/jni/JniHost.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "host/jni/JniStrings.h"

#ifndef GLIMMORA_JNI_CLASS
#define GLIMMORA_JNI_CLASS "com/glimmora/app/AppActivity"
#endif

namespace glimmora::jni {

namespace {

std::atomic<JavaVM*> theVm{nullptr};

// Clears a pending exception after a host call, logging what was thrown; true when there was one.
bool clearException(JNIEnv* env, const char* method) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr) return false;
    env->ExceptionClear();
    std::string what = "an exception";
    jclass object = env->FindClass("java/lang/Object");
    jmethodID toString = object ? env->GetMethodID(object, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString != nullptr) {
        auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (!env->ExceptionCheck() && text != nullptr) what = toUtf8(env, text, method).value_or(what);
        if (text != nullptr) env->DeleteLocalRef(text);
    }
    env->ExceptionClear();
    if (object != nullptr) env->DeleteLocalRef(object);
    env->DeleteLocalRef(thrown);
    engine::logWarn("AppActivity.%s threw %s; cleared", method, what.c_str());
    return true;
}

// Local references made for one host call, deleted when the call is over.
class LocalRefs {
  public:
    explicit LocalRefs(JNIEnv* env) : env_(env) {}
    ~LocalRefs() {
        for (jobject ref : refs_)
            if (ref != nullptr) env_->DeleteLocalRef(ref);
    }
    LocalRefs(const LocalRefs&) = delete;
    LocalRefs& operator=(const LocalRefs&) = delete;
    jstring string(const std::string& text) {
        jstring s = toJava(env_, text);
        refs_.push_back(s);
        return s;
    }
    jstring stringOrNull(const std::string* text) { return text != nullptr ? string(*text) : nullptr; }

  private:
    JNIEnv* env_;
    std::vector<jobject> refs_;
};

// Looks up AppActivity.<name><signature> and runs call(env, class, method). False when the
// class or the method cannot be found (the lookup's exception is cleared).
template <class Call>
bool callStatic(const char* name, const char* signature, Call&& call) {
    JNIEnv* env = currentEnv();
    if (env == nullptr) return false;
    jclass activity = env->FindClass(GLIMMORA_JNI_CLASS);
    if (activity == nullptr) {
        env->ExceptionClear();
        engine::logDebug("host call %s skipped: no class %s", name, GLIMMORA_JNI_CLASS);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(activity, name, signature);
    if (method == nullptr) {
        env->ExceptionClear();
        env->DeleteLocalRef(activity);
        engine::logDebug("host call %s%s skipped: no such method", name, signature);
        return false;
    }
    {
        LocalRefs refs(env);
        std::forward<Call>(call)(env, activity, method, refs);
    }
    clearException(env, name);
    env->DeleteLocalRef(activity);
    return true;
}

bool callVoid(const char* name) {
    return callStatic(
        name, "()V", [](JNIEnv* env, jclass c, jmethodID m, LocalRefs&) { env->CallStaticVoidMethod(c, m); });
}

}  // namespace

JavaVM* javaVm() {
    return theVm.load();
}

void setJavaVm(JavaVM* vm) {
    theVm.store(vm);
}

JNIEnv* currentEnv() {
    JavaVM* vm = javaVm();
    if (vm == nullptr) return nullptr;
    void* env = nullptr;
    const jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    // A daemon thread never holds up the JVM's exit; it stays attached for its later host calls.
    if (status == JNI_EDETACHED && vm->AttachCurrentThreadAsDaemon(&env, nullptr) == JNI_OK)
        return static_cast<JNIEnv*>(env);
    engine::logWarn("host call: this thread cannot reach the JVM");
    return nullptr;
}

bool JniHost::setupGoogleAnalytics() {
    return callVoid("setupGoogleAnalytics");
}

bool JniHost::sendScreenGoogleAnalytics(const std::string& screen) {
    return callStatic("sendScreenGoogleAnalytics", "(Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(screen));
                      });
}

bool JniHost::sendEventTracking(const std::string& category, const std::string& action,
                                const std::string& label, int value) {
    return callStatic("sendEventTracking", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(category), refs.string(action),
                                                    refs.string(label), static_cast<jint>(value));
                      });
}

bool JniHost::canShare(int target, bool& result) {
    return callStatic("canShare", "(I)Z", [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs&) {
        const jboolean answer = env->CallStaticBooleanMethod(c, m, static_cast<jint>(target));
        result = !env->ExceptionCheck() && answer == JNI_TRUE;
    });
}

bool JniHost::share(int target, const std::string& text, const std::string& imagePath) {
    return callStatic("share", "(ILjava/lang/String;Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, static_cast<jint>(target), refs.string(text),
                                                    refs.string(imagePath));
                      });
}

bool JniHost::openContact() {
    return callVoid("openContact");
}

bool JniHost::canShowVideoAds(bool& result) {
    return callStatic("canShowVideoAds", "()Z", [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs&) {
        const jboolean answer = env->CallStaticBooleanMethod(c, m);
        result = !env->ExceptionCheck() && answer == JNI_TRUE;
    });
}

bool JniHost::downloadWp(const std::string& backgroundPath, const std::string& characterPath,
                         const std::string* overlayPath) {
    return callStatic("downloadWp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(backgroundPath),
                                                    refs.string(characterPath),
                                                    refs.stringOrNull(overlayPath));
                      });
}

bool JniHost::hideSplash() {
    return callVoid("hideSplash");
}

bool JniHost::addNendBanner() {
    return callVoid("addNendBanner");
}

bool JniHost::removeNendBanner() {
    return callVoid("removeNendBanner");
}

bool JniHost::openBrowser(const std::string& url) {
    return callStatic("openBrowser", "(Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(url));
                      });
}

bool JniHost::checkIapItems() {
    return callVoid("checkIapItems");
}

bool JniHost::makePaymentRequest(const std::string& productId) {
    return callStatic("makePaymentRequest", "(Ljava/lang/String;)V",
                      [&](JNIEnv* env, jclass c, jmethodID m, LocalRefs& refs) {
                          env->CallStaticVoidMethod(c, m, refs.string(productId));
                      });
}

bool JniHost::showAdmobInterstitial() {
    return callVoid("showAdmobInterstitial");
}

bool JniHost::showAdstirMediation() {
    return callVoid("showAdstirMediation");
}

bool JniHost::AdStoreTrack() {
    return callVoid("AdStoreTrack");
}

}  // namespace glimmora::jni
