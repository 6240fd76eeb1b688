#pragma once
// Game-wide helpers: the current language and what follows from it (picture files, label fonts),
// and the string functions behind the saved list formats and the text placeholders.
// Host calls (sharing and the like) join this class in their own source file, MVUtilHost.cpp.
#include <string>
#include <vector>

#include "Classes/shell/MVLang.h"

class MVUtil {
  public:
    // ---- Language (MVUtil.cpp) ----

    // The current language; English until the host sets one at start-up. It is never saved.
    static void setLang(eMVLanguage lang);
    static eMVLanguage getLang();
    // The host's language number: 0 Japanese, 1 English, anything else Chinese.
    static eMVLanguage languageFromHost(int number);

    // base + language suffix ("" Japanese, "_en" English, "_zh" Chinese) + "." + ext, for pictures
    // that contain words.
    static std::string getLangFilePath(const std::string& base, const std::string& ext);

    // Font file and size of a text label in the current language: Chinese texts use their own
    // font at 0.8 times the size given for the other languages.
    struct LabelFont {
        std::string file;
        float size = 0.0f;
    };
    static LabelFont fontForLang(float size);

    // ---- Strings (MVUtil.cpp) ----

    // s without the leading and trailing characters that occur in chars.
    static std::string trim(const std::string& s, const char* chars);
    // s with every occurrence of from replaced by to, left to right; an inserted `to` is not
    // searched again. An empty `from` leaves s as it is.
    static std::string replace(std::string s, const std::string& from, const std::string& to);
    // Pieces of s between any of the delimiter characters, each trimmed of blanks, quotes and ';'.
    // Delimiters at the start, doubled or at the end add no piece.
    static std::vector<std::string> stringSplit(const std::string& s, const std::string& delimiters);
    // stringSplit, each piece read as a decimal integer the way atoi does (not a number gives 0);
    // values beyond the int range are clamped instead of overflowing.
    static std::vector<int> stringSplitInteger(const std::string& s, const std::string& delimiters);

    // ---- Calendar (MVUtilDay.cpp) ----

    // True when time stamp t (seconds since the epoch) lies on another local calendar day than now.
    static bool compareDayWithNow(long t);
};
