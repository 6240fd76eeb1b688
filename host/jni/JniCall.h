#pragma once
// Calls from the game to the static methods of a Java class: the class and the method are looked
// up at each call (nothing is cached, as the activity may be replaced), a missing class or method
// skips the call, and a Java exception is logged and cleared.
#include <jni.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "host/jni/JniHost.h"

namespace glimmora::jni {

// A Java class the game calls, and how the log names it.
struct JavaClass {
    const char* path;   // for FindClass: "com/glimmora/app/AppActivity"
    const char* name;   // for what its methods threw: "AppActivity"
    const char* calls;  // for a skipped call: "host call"
};

// Clears a pending exception after a call to javaClass.method, logging what was thrown; true when
// there was one.
bool clearException(JNIEnv* env, const JavaClass& javaClass, const char* method);

// Local references made for one call, deleted when the call is over.
class LocalRefs {
  public:
    explicit LocalRefs(JNIEnv* env) : env_(env) {}
    ~LocalRefs();
    LocalRefs(const LocalRefs&) = delete;
    LocalRefs& operator=(const LocalRefs&) = delete;

    jstring string(const std::string& text);
    jstring stringOrNull(const std::string* text) { return text != nullptr ? string(*text) : nullptr; }
    jintArray ints(const std::vector<int>& values);

  private:
    template <class T>
    T keep(T ref) {
        refs_.push_back(ref);
        return ref;
    }
    JNIEnv* env_;
    std::vector<jobject> refs_;
};

// Looks up javaClass.<name><signature> and runs call(env, class, method, refs). False when the
// class or the method cannot be found (the lookup's exception is cleared).
template <class Call>
bool callStatic(const JavaClass& javaClass, const char* name, const char* signature, Call&& call) {
    JNIEnv* env = currentEnv();
    if (env == nullptr) return false;
    jclass found = env->FindClass(javaClass.path);
    if (found == nullptr) {
        env->ExceptionClear();
        engine::logDebug("%s %s skipped: no class %s", javaClass.calls, name, javaClass.path);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(found, name, signature);
    if (method == nullptr) {
        env->ExceptionClear();
        env->DeleteLocalRef(found);
        engine::logDebug("%s %s%s skipped: no such method", javaClass.calls, name, signature);
        return false;
    }
    {
        LocalRefs refs(env);
        std::forward<Call>(call)(env, found, method, refs);
    }
    clearException(env, javaClass, name);
    env->DeleteLocalRef(found);
    return true;
}

// javaClass.<name>() with no arguments and no answer.
inline bool callVoid(const JavaClass& javaClass, const char* name) {
    return callStatic(javaClass, name, "()V", [](JNIEnv* env, jclass c, jmethodID m, LocalRefs&) {
        env->CallStaticVoidMethod(c, m);
    });
}

}  // namespace glimmora::jni
