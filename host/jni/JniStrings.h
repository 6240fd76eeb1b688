#pragma once
// Strings between Java and the game. Java strings are UTF-16 and may hold lone surrogates; JNI's
// own "UTF" functions speak modified UTF-8. Both directions go through UTF-16 here, so every
// string arrives as valid UTF-8 and anything the game holds can be handed back safely.
#include <jni.h>

#include <optional>
#include <string>
#include <vector>

namespace glimmora::jni {

// The string as UTF-8; lone surrogates become U+FFFD (logged, naming `what`). nullopt for null.
std::optional<std::string> toUtf8(JNIEnv* env, jstring text, const char* what);
// A new local reference to a Java string for `text` (UTF-8; broken bytes become U+FFFD).
jstring toJava(JNIEnv* env, const std::string& text);
// The elements of a String[] (empty for a null array); a null element is nullopt.
std::vector<std::optional<std::string>> toUtf8Array(JNIEnv* env, jobjectArray array, const char* what);

// Pure conversions, also used by the tests.
std::string utf16ToUtf8(const char16_t* text, size_t length, bool* replaced = nullptr);
std::u16string utf8ToUtf16(const std::string& text, bool* replaced = nullptr);

}  // namespace glimmora::jni
