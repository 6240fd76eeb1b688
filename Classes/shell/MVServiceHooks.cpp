#include "Classes/shell/MVServiceHooks.h"

namespace {
// Made on first use: start-up may fill it in while the process's statics are still being made.
MVServiceHooks& installed() {
    static MVServiceHooks hooks;
    return hooks;
}
}  // namespace

namespace MVServices {

void setHooks(MVServiceHooks hooks) {
    installed() = std::move(hooks);
}

const MVServiceHooks& hooks() {
    return installed();
}

}  // namespace MVServices
