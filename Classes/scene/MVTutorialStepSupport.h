#pragma once
// What the step tables share: the three message positions, the message options and the small
// pieces most steps are made of.
#include <string>

#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVUtil.h"

namespace MVTutorialStepSupport {

inline float gameHeight() {
    return Glimmora::game_height;
}
inline float adHeight() {
    return Glimmora::ad_height;
}
inline engine::Vec2 at(float x, float y) {
    return engine::Vec2(x, y);
}
// The tap mark of a step whose given place lies beside its control (the hire and level-up
// buttons of the friends row, the skill button): its fingertip on the control's middle, at the
// given height.
inline void markOnControl(MVTutorialManager& t, const engine::Rect& control, float y) {
    t.makeTapMark(engine::Vec2(control.getMidX() - MVTutorialManager::kMarkTipX, y));
}
inline engine::Vec2 middle() {
    return at(320.f, gameHeight() - 505.f);
}
inline engine::Vec2 upper() {
    return at(320.f, gameHeight() - 181.f);
}
inline engine::Vec2 top() {
    return at(320.f, gameHeight() - 15.f);
}
inline std::string text(int row) {
    return MVLang::lang(row);
}

inline constexpr const char* kWalkPicture = "chara/walk/00_0_01.png";
inline constexpr const char* kWaitPicture = "chara/wait/00_0_00.png";

// The values are separate bits, so they combine with |: kNoArrow | kRed is 5, which hides the
// arrow and turns red on. A further option needs the next free bit, 8.
enum Option : int { kPlain = 0, kNoArrow = 1, kBig = 2, kRed = 4 };

inline void msg(MVTutorialManager& t, const std::string& body, const engine::Vec2& where,
                const std::string& picture, int options = kPlain) {
    t.makeMessage(body, where, picture, (options & kNoArrow) == 0, (options & kBig) != 0,
                  (options & kRed) != 0);
}
inline void msg(MVTutorialManager& t, int row, const engine::Vec2& where, const std::string& picture,
                int options = kPlain) {
    msg(t, text(row), where, picture, options);
}
inline void msg(MVTutorialManager& t, int row, const engine::Vec2& where, int options = kPlain) {
    msg(t, text(row), where, kWalkPicture, options);
}
inline void msg(MVTutorialManager& t, const std::string& body, const engine::Vec2& where,
                int options = kPlain) {
    msg(t, body, where, kWalkPicture, options);
}

// The highlighted control is also the only place a tap counts.
inline void holeAndTap(MVTutorialManager& t, const engine::Rect& area) {
    // The same rectangle goes to both calls, so what is lit and what accepts a tap can't drift
    // apart.
    t.makeGray(area);
    t.tapArea = area;
}

inline void setCounter(MVTutorialManager& t, int remaining) {
    // The number is stored first because showCounter takes no argument and has only the saved
    // value to go by.
    MVTutorialManager::setTargetNum(remaining);
    t.showCounter();
}

// Tutorials 10–16 (MVTutorialStepsLate.cpp).
bool showLate(MVTutorialManager& tutorial, int type, int page);

}  // namespace MVTutorialStepSupport
