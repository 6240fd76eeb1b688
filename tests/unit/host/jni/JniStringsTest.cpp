// Text between the JVM's UTF-16 and the game's UTF-8: valid text survives both ways, broken text
// becomes U+FFFD without swallowing its neighbours.
#include "host/jni/JniStrings.h"

#include <gtest/gtest.h>

namespace {

using glimmora::jni::utf16ToUtf8;
using glimmora::jni::utf8ToUtf16;

TEST(JniStrings, ValidTextRoundTrips) {
    for (const std::string& text :
         {std::string(), std::string("mv_event_share"), std::string("¥1,400"), std::string("畑の野菜"),
          std::string("🍅 tomato"), std::string("a\0b", 3)}) {
        bool replaced = true;
        const std::u16string units = utf8ToUtf16(text, &replaced);
        EXPECT_FALSE(replaced) << text;
        EXPECT_EQ(utf16ToUtf8(units.data(), units.size(), &replaced), text);
        EXPECT_FALSE(replaced) << text;
    }
    EXPECT_EQ(utf8ToUtf16("🍅"), std::u16string(u"\xD83C\xDF45"));
}

TEST(JniStrings, BrokenUtf8BecomesReplacementCharacters) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"a\xff"
         "b",
         u"a\uFFFDb"},  // a byte that starts nothing
        {"a\xe6\x97"
         "b",
         u"a\uFFFDb"},                    // a cut-off sequence keeps the next character
        {"\xc0\xaf", u"\uFFFD"},          // overlong '/'
        {"\xed\xa0\x80", u"\uFFFD"},      // an encoded surrogate (CESU / modified UTF-8)
        {"\xf4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
        {"\x80\x80", u"\uFFFD\uFFFD"},    // stray continuation bytes
        {"ok\xe3\x81", u"ok\uFFFD"},      // cut off at the end
    };
    for (const auto& [bytes, expected] : cases) {
        bool replaced = false;
        EXPECT_EQ(utf8ToUtf16(bytes, &replaced), expected) << testing::PrintToString(bytes);
        EXPECT_TRUE(replaced);
    }
}

TEST(JniStrings, LoneSurrogatesBecomeReplacementCharacters) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"bad\xD800id", "bad\uFFFDid"},
        {u"\xDC00", "\uFFFD"},
        {u"\xDC00\xD800", "\uFFFD\uFFFD"},  // a pair in the wrong order
        {u"end\xD83D", "end\uFFFD"},
    };
    for (const auto& [units, expected] : cases) {
        bool replaced = false;
        EXPECT_EQ(utf16ToUtf8(units.data(), units.size(), &replaced), expected);
        EXPECT_TRUE(replaced);
    }
}

}  // namespace
