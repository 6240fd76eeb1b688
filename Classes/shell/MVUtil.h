#pragma once
// Game-wide helpers: the current language and what follows from it (picture files, label fonts),
// and the string functions behind the saved list formats and the text placeholders.
// Host calls (sharing and the like) join this class in their own source file, MVUtilHost.cpp; what
// they need of the game comes through MVServiceHooks.
#include <cstdint>
#include <functional>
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
    // The same rule for a given language (tools that draw in a language the game is not set to).
    static LabelFont fontForLang(eMVLanguage lang, float size);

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
    static bool compareDayWithNow(int64_t t);

    // ---- Host calls (MVUtilHost.cpp) and sharing (MVUtilShare.cpp) ----
    // Each is skipped when the host lacks the method; the questions then answer false.

    // Share targets: 0 Twitter, 1 Facebook, 2 LINE.
    static bool canShare(int target);
    // Sends text + " " + the game's share link and the picture to the host's share sheet; the
    // host raises "mv_event_share" once the player has shared.
    static void share(int target, const std::string& text, const std::string& imagePath);
    static void shareTwitter(const std::string& text, const std::string& imagePath);
    // The analytics name of a target: "Twitter", "Facebook", "Line", "" for any other value.
    static std::string getShareType(int target);
    static std::string getShareLink();
    // Composes the share picture for type 0 field / 1 friend / 2 vegetable and `value` (field
    // number, friend id, vegetable id) into "tmp.png" in the writable directory, then raises
    // "mv_event_save_shareimage" with a std::string* holding its full path. The completion is
    // never called: callers listen to that event.
    static void getShareImage(int type, int value,
                              std::function<void(const std::string&)> completion = nullptr);
    static void openContact();
    // ---- Review request (ui/MVUtilReview.cpp, beside the popup it opens) ----
    // Opens the review popup on the 1st, 21st, 41st … call unless the player wrote or declined a
    // review for this version; its closing raises "ud_mv_review_popup_close". True when it opened.
    static bool funcShowReview();
    static bool canShowVideoAds();
    // Passes both paths on and, when showPairOverlay, "lot/%02d.png" of the pair's current style.
    static void downloadWP(const std::string& wallpaperPath, const std::string& characterPath,
                           bool showPairOverlay);
    static void hideSplash();
    static void addNendBanner();
    static void removeNendBanner();
};
