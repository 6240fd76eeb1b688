#pragma once
// The two small documents from the maker's web server, fetched at most once a calendar day: the
// promotion settings (kind 0) and the app settings (kind 1). The raw text and the date of the last
// download live in the store.
//
// No server address is built in yet: fetch() checks whether a download is due and logs it; the
// stored text and date stay as they are, as after a failed request, so the next launch tries again.
#include <string>

class MVServerSettingUtil {
  public:
    enum eDataType { ePromotion = 0, eAppSetting = 1 };

    static std::string getTimeKey(int kind);
    static std::string getJsonKey(int kind);
    // True when the stored download date is not today's local date.
    static bool needFetch(int kind);
    static void fetch(int kind);
    static bool exists(int kind);

    // Downloads started in this process (tests).
    static int fetchCount();
};
