#pragma once
// What the shell's services need to know of the game above them: whether an ad is on screen, which
// music fits the moment, the pair's style, the names on a share card, the status report. Start-up
// (boot/) fills them in; left empty, each answers as a game with nothing going on would.
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct MVServiceHooks {
    std::function<bool()> adShowing;          // sound is silent while an ad is on screen
    std::function<std::string()> musicTrack;  // the track for the present situation ("sound/bgm/...")
    std::function<int()> pairStyle;           // the pair's current style, for the wallpaper overlay
    // The name a share card shows: kind 0 field, 1 friend, 2 vegetable, and its number.
    std::function<std::string(int kind, int value)> shareName;
    // The "status_open_*" categories and their numbers, in the order they are sent.
    std::function<std::vector<std::pair<std::string, int>>()> statusReport;
};

namespace MVServices {

void setHooks(MVServiceHooks hooks);
const MVServiceHooks& hooks();

}  // namespace MVServices
