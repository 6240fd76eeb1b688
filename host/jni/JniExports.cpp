// The native methods of AppActivity: the seven the game's host calls, the system's low-memory
// call, and a few for a host
// without an engine activity of its own (the JVM test host) to start and drive the game.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "Classes/boot/MVNativeBridge.h"
#include "Classes/services/MVAdNetworks.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "host/jni/JniAdNetworks.h"
#include "host/jni/JniHost.h"
#include "host/jni/JniNames.h"
#include "host/jni/JniStrings.h"

namespace {

std::shared_ptr<glimmora::jni::JniHost> jniHost() {
    static auto host = std::make_shared<glimmora::jni::JniHost>();
    return host;
}

// A frame count from the host: nothing for a negative one, at most a minute of frames per call, so
// that one call returns within seconds (a whole game frame runs for each).
int clampFrames(jint frames) {
    constexpr jint kMaxFrames = 60 * 60;
    if (frames < 0) return 0;
    return frames > kMaxFrames ? kMaxFrames : static_cast<int>(frames);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    glimmora::jni::setJavaVm(vm);
    glimmora::setHost(jniHost());
    MVAdNetworks::install(glimmora::jni::JniAdNetworks::shared());
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_METHOD(callCustomEvent)(JNIEnv* env, jclass, jstring name) {
    const auto text = glimmora::jni::toUtf8(env, name, "callCustomEvent");
    if (!text) {
        glimmora::bridge::callCustomEvent(static_cast<const char*>(nullptr));
        return;
    }
    glimmora::bridge::callCustomEvent(*text);
}

JNIEXPORT void JNICALL JNI_METHOD(addGold)(JNIEnv*, jclass, jint amount) {
    glimmora::bridge::addGold(static_cast<int>(amount));
}

JNIEXPORT void JNICALL JNI_METHOD(setLang)(JNIEnv*, jclass, jint language) {
    glimmora::bridge::setLang(static_cast<int>(language));
}

JNIEXPORT jlong JNICALL JNI_METHOD(getSkillOkTime)(JNIEnv*, jclass) {
    return static_cast<jlong>(glimmora::bridge::getSkillOkTime());
}

JNIEXPORT jlong JNICALL JNI_METHOD(getCanOpenPartyTime)(JNIEnv*, jclass) {
    return static_cast<jlong>(glimmora::bridge::getCanOpenPartyTime());
}

JNIEXPORT jboolean JNICALL JNI_METHOD(isAllPartyOpened)(JNIEnv*, jclass) {
    return glimmora::bridge::isAllPartyOpened() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL JNI_METHOD(onIapCallback)(JNIEnv* env, jclass, jobjectArray ids, jobjectArray prices) {
    if (ids == nullptr)
        engine::logWarn("onIapCallback: the host sent no product id array; the list is empty");
    if (prices == nullptr) engine::logWarn("onIapCallback: the host sent no price array");
    const auto idTexts = glimmora::jni::toUtf8Array(env, ids, "onIapCallback ids");
    const auto priceTexts = glimmora::jni::toUtf8Array(env, prices, "onIapCallback prices");
    if (idTexts.empty()) engine::logInfo("onIapCallback: the host offers no products");

    // Pairs stay aligned: a product without an id is dropped together with its price.
    std::vector<std::string> outIds;
    std::vector<std::string> outPrices;
    for (size_t i = 0; i < idTexts.size(); ++i) {
        if (!idTexts[i]) {
            engine::logWarn("onIapCallback: product %zu has no id; left out", i);
            continue;
        }
        outIds.push_back(*idTexts[i]);
        if (i < priceTexts.size()) {
            if (!priceTexts[i]) engine::logWarn("onIapCallback: product %zu has no price text", i);
            outPrices.push_back(priceTexts[i].value_or(""));
        }
    }
    glimmora::bridge::onIapCallback(outIds, outPrices);
}

// --- for a host without an engine activity (the JVM test host) ---

// The system is short of memory (onTrimMemory / onLowMemory): pictures nothing draws are let go
// after the next frame. Safe from any thread.
JNIEXPORT void JNICALL JNI_METHOD(onLowMemory)(JNIEnv*, jclass) {
    engine::Director::getInstance().releaseUnusedPictures();
}

JNIEXPORT jboolean JNICALL JNI_METHOD(nativeStartHeadless)(JNIEnv* env, jclass, jstring dataDir) {
    glimmora::RuntimeOptions options;
    options.dataDir = glimmora::jni::toUtf8(env, dataDir, "nativeStartHeadless").value_or("");
    options.headless = true;
    if (glimmora::startRuntime(options, jniHost())) return JNI_TRUE;
    engine::logWarn("nativeStartHeadless: no offscreen renderer; starting without drawing");
    options.noRender = true;
    return glimmora::startRuntime(options, jniHost()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL JNI_METHOD(nativeStep)(JNIEnv*, jclass, jint frames) {
    if (!glimmora::runtimeStarted()) {
        engine::logWarn("nativeStep: the game has not been started");
        return;
    }
    for (int i = clampFrames(frames); i > 0; --i)
        glimmora::stepFrame();
}

JNIEXPORT void JNICALL JNI_METHOD(nativeEnterBackground)(JNIEnv*, jclass) {
    if (glimmora::runtimeStarted()) glimmora::enterBackground();
}

JNIEXPORT void JNICALL JNI_METHOD(nativeEnterForeground)(JNIEnv*, jclass) {
    if (glimmora::runtimeStarted()) glimmora::enterForeground();
}

JNIEXPORT void JNICALL JNI_METHOD(nativeStop)(JNIEnv*, jclass) {
    // The host destroying the game is the player leaving for good: the background step runs first.
    if (glimmora::runtimeStarted()) glimmora::quitRuntime();
}

}  // extern "C"
