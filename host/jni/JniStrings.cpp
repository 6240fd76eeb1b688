/*
 * Converts strings between UTF-16 and UTF-8 and moves them across JNI. toUtf8 copies a Java
 * string's units out and runs them through utf16ToUtf8; toJava goes the other way through
 * utf8ToUtf16. Both conversions put U+FFFD in place of what they cannot decode and report it
 * through replaced, which the JNI functions turn into a warning.
 */
#include "host/jni/JniStrings.h"

#include "engine/base/Log.h"

namespace glimmora::jni {

namespace {

// Writes c in one to four bytes, six bits per continuation byte: U+3042 becomes E3 81 82. It
// checks nothing, so callers must pass no surrogates and nothing above U+10FFFF.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Above U+FFFF the value less 0x10000 is split into two ten-bit halves: U+1F600 leaves 0xF600 and
// gives D83D DE00.
void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string utf16ToUtf8(const char16_t* text, size_t length, bool* replaced) {
    std::string out;
    out.reserve(length);
    bool bad = false;
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        // A high surrogate counts only with a low one right after it; both are taken as one
        // character, hence the extra ++i.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
            bad = true;
        } else {
            appendUtf8(out, unit);
        }
    }
    if (replaced != nullptr) *replaced = bad;
    return out;
}

std::u16string utf8ToUtf16(const std::string& text, bool* replaced) {
    std::u16string out;
    // Enough for the whole result: no character takes more UTF-16 units than UTF-8 bytes.
    out.reserve(text.size());
    bool bad = false;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        int extra = 0;
        char32_t c = 0;
        // The smallest value that needs this many bytes; anything below it is an overlong form,
        // such as C0 80 for zero, and is refused.
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            appendUtf16(out, kReplacement), bad = true, ++i;
            continue;
        }
        // j ends as the number of bytes accepted, lead included. In E3 81 41 it stops at 2 because
        // 41 is no continuation byte; the first two become one U+FFFD and 41 is read next as A.
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) break;
            c = (c << 6) | (s[i + j] & 0x3F);
        }
        const bool complete = j == static_cast<size_t>(extra) + 1;
        if (!complete || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // Skip only what was read, so the next character is not swallowed with the broken one.
            appendUtf16(out, kReplacement), bad = true;
            i += j;
            continue;
        }
        appendUtf16(out, c);
        i += j;
    }
    if (replaced != nullptr) *replaced = bad;
    return out;
}

std::optional<std::string> toUtf8(JNIEnv* env, jstring text, const char* what) {
    if (text == nullptr) return std::nullopt;
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    // Copies the units by length, so nothing has to be released and an embedded zero is kept.
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    bool replaced = false;
    std::string out = utf16ToUtf8(units.data(), units.size(), &replaced);
    if (replaced)
        engine::logWarn("%s: the host sent a string with broken characters; they read as U+FFFD", what);
    return out;
}

jstring toJava(JNIEnv* env, const std::string& text) {
    bool replaced = false;
    const std::u16string units = utf8ToUtf16(text, &replaced);
    if (replaced)
        engine::logWarn("host call: a string with broken UTF-8 was handed over with U+FFFD in their place");
    // Null, with an OutOfMemoryError pending, when the JVM cannot make the string.
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::vector<std::optional<std::string>> toUtf8Array(JNIEnv* env, jobjectArray array, const char* what) {
    std::vector<std::optional<std::string>> out;
    if (array == nullptr) return out;
    const jsize length = env->GetArrayLength(array);
    out.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        // A null element keeps its place as nullopt, so indexes still match a parallel array.
        out.push_back(toUtf8(env, element, what));
        // Freed one by one, or a long array could fill the local reference table before the native
        // method returns.
        if (element != nullptr) env->DeleteLocalRef(element);
    }
    return out;
}

}  // namespace glimmora::jni
