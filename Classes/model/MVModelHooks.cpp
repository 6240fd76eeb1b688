#include "Classes/model/MVModelHooks.h"

#include <utility>

namespace {
// Made on first use: start-up may fill it in while the process's statics are still being made.
MVModelHooks& installed() {
    static MVModelHooks hooks;
    return hooks;
}
}  // namespace

namespace MVModel {

void setHooks(MVModelHooks hooks) {
    installed() = std::move(hooks);
}

const MVModelHooks& hooks() {
    return installed();
}

void openTutorial(int step) {
    if (installed().openTutorial) installed().openTutorial(step);
}

void showParticle(int type, const std::map<std::string, int>& request) {
    if (installed().showParticle) installed().showParticle(type, request);
}

void openDailyDraw() {
    if (installed().openDailyDraw) installed().openDailyDraw();
}

}  // namespace MVModel
