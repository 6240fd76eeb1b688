/*
 * Checks the text helpers: short forms of large numbers, the choice of language with the file
 * paths and fonts that follow from it, the table of game texts, and string trimming, replacing and
 * splitting. Language is process-wide state, so tests that depend on a particular one set it
 * before they look anything up. The number style is also kept for the process, but it is fixed by
 * the first formatted number, so changing the language alone does not change it; resetProcessState
 * is needed too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Classes/boot/ProcessState.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"

namespace {

// One amount and the exact text expected for it, suffix included.
struct FormatCase {
    double value;
    const char* shown;
};

// Checks all cases under one number style. The language must be set and the process state reset
// before the first formatText call, because that call fixes the style for the rest of the loop.
void expectFormats(eMVLanguage language, const std::vector<FormatCase>& cases) {
    MVUtil::setLang(language);
    glimmora::resetProcessState();  // a new process chooses its style afresh
    for (const auto& c : cases)
        EXPECT_EQ(pz_utils::formatText(c.value), c.shown) << "value " << c.value;
}

}  // namespace

// Suffixes step by three digits, and two decimals are cut from the digits: 1234567 has seven, so
// one stands before the point and 1.23M is left. Past the last suffix, four digits stay in front
// and the exponent makes up the rest: 1.234567e26 is 1234.567e+23, cut to 1234.56e+23.
TEST(FormatText, MetricStyleInEnglish) {
    expectFormats(eMVLanguageEnglish, {
                                          {0, "0"},
                                          {0.4, "0"},
                                          {1.5, "2"},
                                          {999, "999"},
                                          {1000, "1.00k"},
                                          {1234, "1.23k"},
                                          {12345, "12.34k"},
                                          {123456, "123.45k"},
                                          {100000, "100.00k"},
                                          {1234567, "1.23M"},
                                          {1999999, "1.99M"},   // cut, never rounded up
                                          {999999.6, "1.00M"},  // "%.0f" rounds before cutting
                                          {1e25, "10.00Y"},     // 26 digits: the last suffix
                                          {1e26, "1000.00e+23"},
                                          {1.234567e26, "1234.56e+23"},
                                          {1e30, "1000.00e+27"},
                                      });
}

// Suffixes step by four digits here, so up to four may stand before the point and 9999 stays
// plain. 123456789 has nine digits: one is left in front of the eight that 億 covers, giving 1.23億.
// The last suffix covers 92 digits, so 1e94 is 100.00幻, and one digit more goes over to the
// exponent form.
TEST(FormatText, MyriadStyleInJapanese) {
    expectFormats(eMVLanguageJapanese, {
                                           {0, "0"},
                                           {1234, "1234"},
                                           {9999, "9999"},
                                           {10000, "1.00万"},
                                           {12345, "1.23万"},
                                           {1000000, "100.00万"},
                                           {123456789, "1.23億"},
                                           {1e12, "1.00兆"},
                                           {1e94, "100.00幻"},  // 95 digits: the last suffix
                                           {1e95, "1000.00e+92"},
                                       });
}

// 9999 tells the two styles apart: the myriad style would show it without a suffix.
TEST(FormatText, ChineseUsesTheMetricStyle) {
    expectFormats(eMVLanguageChinese, {{9999, "9.99k"}, {12345, "12.34k"}});
}

// The sign must not count as a digit: -123 has four characters but only three digits, so it gets
// no suffix. -0.4 rounds to zero and must lose its sign, although "%.0f" alone would print "-0".
TEST(FormatText, NegativeAmountsKeepTheirSignInFront) {
    expectFormats(eMVLanguageEnglish, {{-1, "-1"}, {-123, "-123"}, {-1234, "-1.23k"}, {-0.4, "0"}});
}

// Amounts already on screen and new ones must not mix styles within a run, so a later change of
// language leaves the style alone. Both directions are checked, each after its own reset.
TEST(FormatText, StyleIsFixedAtTheFirstCall) {
    MVUtil::setLang(eMVLanguageEnglish);
    glimmora::resetProcessState();  // a new process chooses its style afresh
    EXPECT_EQ(pz_utils::formatText(12345), "12.34k");
    MVUtil::setLang(eMVLanguageJapanese);
    EXPECT_EQ(pz_utils::formatText(12345), "12.34k");
    // A second amount that the styles show differently; the myriad style would give plain 9999.
    EXPECT_EQ(pz_utils::formatText(9999), "9.99k");

    glimmora::resetProcessState();  // a new process chooses its style afresh
    EXPECT_EQ(pz_utils::formatText(12345), "1.23万");
    MVUtil::setLang(eMVLanguageEnglish);
    EXPECT_EQ(pz_utils::formatText(12345), "1.23万");
}

// No language is set here, so the test relies on the default still being in force when it begins.
TEST(MVUtilLanguage, EnglishUntilTheHostSetsOne) {
    EXPECT_EQ(MVUtil::getLang(), eMVLanguageEnglish);
    EXPECT_EQ(MVUtil::getLangFilePath("ui/popup/failed", "png"), "ui/popup/failed_en.png");
}

// Japanese files carry no suffix; the other two languages put theirs between the name and the
// extension.
TEST(MVUtilLanguage, LangFilePathFollowsTheLanguage) {
    const struct {
        eMVLanguage language;
        const char* path;
    } cases[] = {
        {eMVLanguageJapanese, "ui/popup/failed.png"},
        {eMVLanguageEnglish, "ui/popup/failed_en.png"},
        {eMVLanguageChinese, "ui/popup/failed_zh.png"},
    };
    for (const auto& c : cases) {
        MVUtil::setLang(c.language);
        EXPECT_EQ(MVUtil::getLangFilePath("ui/popup/failed", "png"), c.path);
    }
}

// Only 0 and 1 have a language of their own in these cases. The other numbers, 5 and -1 included,
// come out as Chinese and not as an error.
TEST(MVUtilLanguage, HostNumbersMapToLanguages) {
    EXPECT_EQ(MVUtil::languageFromHost(0), eMVLanguageJapanese);
    EXPECT_EQ(MVUtil::languageFromHost(1), eMVLanguageEnglish);
    EXPECT_EQ(MVUtil::languageFromHost(2), eMVLanguageChinese);
    EXPECT_EQ(MVUtil::languageFromHost(5), eMVLanguageChinese);
    EXPECT_EQ(MVUtil::languageFromHost(-1), eMVLanguageChinese);
}

// Japanese is set first because it is not the default; a refusal that fell back to English would
// otherwise go unnoticed.
TEST(MVUtilLanguage, UnknownLanguageIsRefusedAndTextsStay) {
    MVUtil::setLang(eMVLanguageJapanese);
    MVUtil::setLang(static_cast<eMVLanguage>(7));
    EXPECT_EQ(MVUtil::getLang(), eMVLanguageJapanese);
}

// The size asked for is scaled for Chinese only: 50 * 4 / 5 = 40. Callers pass the same size in
// every language.
TEST(MVUtilLanguage, ChineseLabelsUseTheirOwnFontAtFourFifths) {
    MVUtil::setLang(eMVLanguageChinese);
    const auto zh = MVUtil::fontForLang(50);
    EXPECT_EQ(zh.file, "LiHei Pro.ttf");
    EXPECT_FLOAT_EQ(zh.size, 40);
    for (auto language : {eMVLanguageJapanese, eMVLanguageEnglish}) {
        MVUtil::setLang(language);
        const auto font = MVUtil::fontForLang(50);
        EXPECT_EQ(font.file, "MiuraLiner-Midashi.ttf");
        EXPECT_FLOAT_EQ(font.size, 50);
    }
}

TEST(MVLang, RowsOutsideTheTableAreEmptyInEveryLanguage) {
    for (auto language : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        MVUtil::setLang(language);
        // kRowCount is the first row past the end. The two extreme values would expose a bounds
        // check that does arithmetic on the row before comparing it.
        for (int row : {MVLang::kRowCount, -1, INT_MIN, INT_MAX})
            EXPECT_EQ(MVLang::lang(row), "") << row;
    }
}

// Rows whose words the game relies on: callers fill their marks, compare them or fall back on them.
TEST(MVLang, RowsReadAsTheGameShowsThem) {
    // The marks %s, ◯ and △ are part of the expected text, since callers replace them; a
    // translation that loses one would lose the value too. Rows 280, 437 and 439 are empty in one
    // language although they lie inside the table, so an empty text does not prove that a row is
    // out of range.
    const struct {
        int row;
        eMVLanguage language;
        const char* text;
    } cases[] = {
        {148, eMVLanguageEnglish, "Viewing completed★You got golden seeds!"},
        {160, eMVLanguageEnglish, "\"%s\" appeared!\nThis Nuvo will help you pick the crops."},
        {169, eMVLanguageEnglish, "Daikon"},
        {223, eMVLanguageEnglish, "Kombu"},
        {226, eMVLanguageEnglish, "Mushroom\nForest"},
        {244, eMVLanguageEnglish, "sec"},
        {249, eMVLanguageEnglish, "Acquired acorns up by ◯% permanently"},
        {250, eMVLanguageEnglish, "Cut wait time"},
        {256, eMVLanguageEnglish, "BOSS"},
        {275, eMVLanguageEnglish, "Got a %s"},
        {280, eMVLanguageEnglish, ""},
        {280, eMVLanguageJapanese, "気に入ったらダウンロードしてね！"},
        {284, eMVLanguageEnglish,
         "When you draw a new lot, you will not be able to download today's wallpaper anymore."},
        {345, eMVLanguageEnglish, "Awakening"},
        {351, eMVLanguageEnglish, "◯"},
        {351, eMVLanguageJapanese, "残り◯本"},
        {374, eMVLanguageEnglish, "Can view again after ◯:△!"},
        {395, eMVLanguageEnglish, "Do you want to challenge a boss?"},
        {437, eMVLanguageJapanese, ""},
        {439, eMVLanguageEnglish, ""},
        {522, eMVLanguageEnglish, "You do not have enough gold nuggets. Would you like to purchase some?"},
        {534, eMVLanguageEnglish, "You leveled up\nand got ◯ clothes."},
        {545, eMVLanguageEnglish, "START"},
        // In English the seed shop's upgrade labels are their titles' words (label and title agree).
        {548, eMVLanguageEnglish, "Acquired acorns up by ◯% permanently"},
        {549, eMVLanguageEnglish, "Cut wait time"},
        {554, eMVLanguageEnglish, "Share complete!!"},
    };
    for (const auto& c : cases) {
        MVUtil::setLang(c.language);
        EXPECT_EQ(MVLang::lang(c.row), c.text) << "row " << c.row << " language " << c.language;
    }
    // The story pages are there in every language, first to last.
    for (auto language : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        MVUtil::setLang(language);
        // Only the first and last page are looked up, and only for being non-empty, so the wording
        // of the story can change without touching this test.
        for (int row : {31, 147})
            EXPECT_FALSE(MVLang::lang(row).empty()) << "row " << row << " language " << language;
    }
}

// The second argument is a set of characters, not a word. Characters from it are removed at both
// ends until another one is met, and those further inside stay, as the blank in "a b" does. An
// empty or null set leaves the text as it is.
TEST(MVUtilStrings, Trim) {
    EXPECT_EQ(MVUtil::trim("  ", " "), "");
    EXPECT_EQ(MVUtil::trim("", " "), "");
    EXPECT_EQ(MVUtil::trim(" a b ", " "), "a b");
    EXPECT_EQ(MVUtil::trim("\"'x;'\"", "\"';"), "x");
    EXPECT_EQ(MVUtil::trim("abc", ""), "abc");
    EXPECT_EQ(MVUtil::trim(" abc ", nullptr), " abc ");
}

// The search goes on behind each inserted text, so "aXa" with a replaced by aa becomes "aaXaa" and
// ends there.
TEST(MVUtilStrings, ReplaceEveryOccurrenceOnce) {
    EXPECT_EQ(MVUtil::replace("◯%", "◯", "10"), "10%");
    EXPECT_EQ(MVUtil::replace("◯:△", "◯", "15"), "15:△");
    EXPECT_EQ(MVUtil::replace("◯ and ◯", "◯", "50"), "50 and 50");
    // A replacement that contains the searched text is not searched again (and does not loop).
    EXPECT_EQ(MVUtil::replace("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(MVUtil::replace("abc", "x", "y"), "abc");
    // An empty search text would match at every position; it must leave the text unchanged.
    EXPECT_EQ(MVUtil::replace("abc", "", "y"), "abc");
    // The mark takes several bytes in UTF-8 and must go as a whole, leaving the characters on both
    // sides intact.
    EXPECT_EQ(MVUtil::replace("残り◯本", "◯", ""), "残り本");
}

TEST(MVUtilStrings, SplitIntoTrimmedPieces) {
    using Pieces = std::vector<std::string>;
    // Delimiters are a set of single characters, and nothing is returned for the gap between two
    // of them or at either end: ",,5" gives one piece. Trimming comes after splitting, so " , "
    // gives two blank pieces that stay as empty strings. Besides blanks, it strips quotes and
    // semicolons from each piece.
    const struct {
        const char* text;
        const char* delimiters;
        Pieces pieces;
    } cases[] = {
        {"1,0,0", ",", {"1", "0", "0"}},
        {"1,0,0,", ",", {"1", "0", "0"}},
        {",,5", ",", {"5"}},
        {"1, 2", ",", {"1", "2"}},
        {" , ", ",", {"", ""}},
        {"", ",", {}},
        {",", ",", {}},
        {"1,2;3", ",;", {"1", "2", "3"}},
        {"\"a\", 'b' ;", ",", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MVUtil::stringSplit(c.text, c.delimiters), c.pieces) << c.text;
}

TEST(MVUtilStrings, SplitIntegers) {
    using Ints = std::vector<int>;
    // No pieces means no numbers, not a single zero.
    EXPECT_EQ(MVUtil::stringSplitInteger("", ","), Ints{});
    // Blank pieces survive the split and count as 0, so the numbers behind them keep their
    // positions.
    EXPECT_EQ(MVUtil::stringSplitInteger(" , ", ","), (Ints{0, 0}));
    EXPECT_EQ(MVUtil::stringSplitInteger("1,0,0,", ","), (Ints{1, 0, 0}));
    // Reading stops at the first character that is not part of a number: 12abc gives 12, and x,
    // with no digits at all, gives 0.
    EXPECT_EQ(MVUtil::stringSplitInteger("12abc,x,-3", ","), (Ints{12, 0, -3}));
    // A damaged save may hold anything; out-of-range numbers are clamped, not undefined.
    EXPECT_EQ(MVUtil::stringSplitInteger("99999999999999999999,-99999999999", ","), (Ints{INT_MAX, INT_MIN}));
}
