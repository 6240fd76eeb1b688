/*
 * Cleans up around a static Java call: clearException turns a pending Java exception into a log
 * line, and LocalRefs holds the strings and arrays made as arguments until its destructor deletes
 * them.
 */
#include "host/jni/JniCall.h"

#include "engine/base/Log.h"
#include "host/jni/JniStrings.h"

namespace glimmora::jni {

bool clearException(JNIEnv* env, const JavaClass& javaClass, const char* method) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr) return false;
    // Cleared first, because FindClass, GetMethodID and CallObjectMethod must not be called while
    // an exception is pending.
    env->ExceptionClear();
    std::string what = "an exception";
    jclass object = env->FindClass("java/lang/Object");
    jmethodID toString = object ? env->GetMethodID(object, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString != nullptr) {
        auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (!env->ExceptionCheck() && text != nullptr) what = toUtf8(env, text, method).value_or(what);
        if (text != nullptr) env->DeleteLocalRef(text);
    }
    // The lookups or toString may have thrown in turn; that exception must not reach the caller's
    // next JNI call.
    env->ExceptionClear();
    if (object != nullptr) env->DeleteLocalRef(object);
    env->DeleteLocalRef(thrown);
    engine::logWarn("%s.%s threw %s; cleared", javaClass.name, method, what.c_str());
    return true;
}

LocalRefs::~LocalRefs() {
    for (jobject ref : refs_)
        if (ref != nullptr) env_->DeleteLocalRef(ref);
}

jstring LocalRefs::string(const std::string& text) {
    return keep(toJava(env_, text));
}

jintArray LocalRefs::ints(const std::vector<int>& values) {
    jintArray array = env_->NewIntArray(static_cast<jsize>(values.size()));
    if (array == nullptr) return nullptr;
    // SetIntArrayRegion wants jint, which need not be the same type as int.
    const std::vector<jint> copy(values.begin(), values.end());
    env_->SetIntArrayRegion(array, 0, static_cast<jsize>(copy.size()), copy.data());
    return keep(array);
}

}  // namespace glimmora::jni
