#include "Classes/model/MVTutorialState.h"

#include <string>

#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/store/Store.h"

namespace {

const char* kFlagsKey = MVSaveKey::kTutorialNowIndex;
const char* kTargetKey = MVSaveKey::kTutorialTargetNum;

// The saved flags as the game can use them: exactly 18 entries of 0 or 1. A damaged list is
// logged and read as sensibly as it allows: what is missing or unreadable counts as unread.
std::vector<int> loadFlags(const std::string& text) {
    std::vector<int> flags = MVSaveFormat::splitIntegers(text);
    bool damaged = false;
    if (flags.size() > static_cast<size_t>(MVTutorialState::kFlagCount)) {
        damaged = true;
        flags.resize(MVTutorialState::kFlagCount);
    }
    for (int& flag : flags) {
        if (flag < 0) {
            damaged = true;
            flag = 0;
        } else if (flag > 1) {
            flag = 1;
        }
    }
    // A piece that is not a number reads as 0; only a list with a digit nowhere is suspicious.
    if (!text.empty() && text.find_first_of("0123456789") == std::string::npos) damaged = true;
    if (damaged)
        engine::logWarn("MVTutorialManager: damaged %s \"%s\"; unreadable flags count as unread", kFlagsKey,
                        text.c_str());
    // Older or shorter lists count the missing tutorials as unread.
    if (flags.size() < static_cast<size_t>(MVTutorialState::kFlagCount))
        flags.resize(MVTutorialState::kFlagCount, 0);
    return flags;
}

}  // namespace

MVTutorialState& MVTutorialState::object() {
    // One object for the life of the process: the tutorial manager keeps references to its fields.
    static MVTutorialState instance;
    return instance;
}

MVTutorialState* MVTutorialState::getInstance() {
    MVTutorialState& state = object();
    if (!state.loaded) {
        // Read again from the save of the next run in this process (tests, a restart).
        engine::registerProcessReset("MVTutorialState", MVResetOrder::kTutorialState, &forget);
        state.load();
    }
    return &state;
}

void MVTutorialState::forget() {
    MVTutorialState& state = object();
    state.loaded = false;
    state.type = -1;
    state.readFlags.clear();
}

void MVTutorialState::load() {
    loaded = true;
    auto& store = engine::Store::getInstance();
    if (store.isFileUnread()) {
        store.setFileReadListener("MVTutorialManager", [] {
            MVTutorialState& state = object();
            if (state.loaded) state.mergeFileFlags();
        });
    }
    readFlags = loadFlags(store.getString(kFlagsKey, ""));
    save();
}

bool MVTutorialState::isRead(int k) const {
    return k >= 0 && static_cast<size_t>(k) < readFlags.size() && readFlags[static_cast<size_t>(k)] != 0;
}

void MVTutorialState::read(int k) {
    if (k < 0 || k >= kFlagCount) return;
    readFlags[static_cast<size_t>(k)] = 1;
    save();
}

void MVTutorialState::mergeFileFlags() {
    auto& store = engine::Store::getInstance();
    const std::vector<int> file = loadFlags(store.getString(kFlagsKey, ""));
    for (size_t i = 0; i < readFlags.size() && i < file.size(); ++i) {
        if (file[i] != 0) readFlags[i] = file[i];
    }
    store.setString(kFlagsKey, MVSaveFormat::joinIntegers(readFlags));
}

void MVTutorialState::save() {
    auto& store = engine::Store::getInstance();
    store.setString(kFlagsKey, MVSaveFormat::joinIntegers(readFlags));
    store.flush();
}

int MVTutorialState::getTargetNum() {
    const int remaining = engine::Store::getInstance().getInt(kTargetKey, 0);
    if (remaining < 0 || remaining > kTargetMax) {
        // Damaged: no harvest count may hang on screen for ever or count a wrong number.
        engine::logWarn("MVTutorialManager: %s is %d; counted as %d", kTargetKey, remaining,
                        remaining < 0 ? 0 : kTargetMax);
        return remaining < 0 ? 0 : kTargetMax;
    }
    return remaining;
}

void MVTutorialState::setTargetNum(int remaining) {
    auto& store = engine::Store::getInstance();
    store.setInt(kTargetKey, remaining);
    store.flush();
}
