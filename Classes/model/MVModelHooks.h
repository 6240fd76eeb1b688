#pragma once
// What the model asks of the screens above it: open a tutorial, show particles, push the daily
// draw. Start-up (boot/) fills the hooks in; a hook left empty (a model on its own, as in a unit
// test) makes its call do nothing.
#include <functional>
#include <map>
#include <string>

struct MVModelHooks {
    // Tutorial `step` (MVTutorialStep) opens, or waits for the one on screen to close.
    std::function<void(int step)> openTutorial;
    // A particle of `type` with the request's "value", "x", "y", "isCritical".
    std::function<void(int type, const std::map<std::string, int>& request)> showParticle;
    // The daily draw's screen comes up unless it is up already.
    std::function<void()> openDailyDraw;
};

namespace MVModel {

// Installs the hooks every later call goes to; an empty set removes them.
void setHooks(MVModelHooks hooks);
const MVModelHooks& hooks();

// The calls the model makes, each a no-op while its hook is empty.
void openTutorial(int step);
void showParticle(int type, const std::map<std::string, int>& request);
void openDailyDraw();

}  // namespace MVModel
