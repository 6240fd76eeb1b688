#include "Classes/scene/MVTutorialManager.h"

#include "Classes/model/MVSaveFormat.h"
#include "engine/store/Store.h"

namespace {

MVTutorialManager* instance = nullptr;
const char* kFlagsKey = "ud_mv_tutorial_now_index";

}  // namespace

MVTutorialManager* MVTutorialManager::getInstance() {
    if (instance == nullptr) instance = new MVTutorialManager();
    return instance;
}

void MVTutorialManager::destroyInstance() {
    delete instance;
    instance = nullptr;
}

MVTutorialManager::MVTutorialManager() {
    readFlags = MVSaveFormat::splitIntegers(engine::Store::getInstance().getString(kFlagsKey, ""));
    // Older or shorter lists count the missing tutorials as unread.
    if (readFlags.size() < kFlagCount) readFlags.resize(kFlagCount, 0);
    save();
}

bool MVTutorialManager::isRead(int k) const {
    return k >= 0 && static_cast<size_t>(k) < readFlags.size() && readFlags[static_cast<size_t>(k)] != 0;
}

void MVTutorialManager::read(int k) {
    if (k < 0) return;
    if (static_cast<size_t>(k) >= readFlags.size()) readFlags.resize(static_cast<size_t>(k) + 1, 0);
    readFlags[static_cast<size_t>(k)] = 1;
    save();
}

void MVTutorialManager::save() {
    auto& store = engine::Store::getInstance();
    store.setString(kFlagsKey, MVSaveFormat::joinIntegers(readFlags));
    store.flush();
}

void MVTutorialManager::open(int k, std::function<void(int)> callback) {
    tapEnabled = false;
    type = k;
    page = 0;
    closeCallback = std::move(callback);
    tapBlocked = false;
}

void MVTutorialManager::skip(int from, int to) {
    read(from);
    type = to;
    page = 0;
}

void MVTutorialManager::close() {
    if (type < 0) return;
    auto callback = std::move(closeCallback);
    closeCallback = nullptr;
    const int closed = type;
    if (callback) callback(closed);
    read(closed);
    type = -1;
}
