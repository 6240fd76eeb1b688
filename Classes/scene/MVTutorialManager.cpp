#include "Classes/scene/MVTutorialManager.h"

#include <map>
#include <string>

#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVEventNames.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/store/Store.h"

namespace {

MVTutorialManager* instance = nullptr;
const char* kFlagsKey = "ud_mv_tutorial_now_index";
const char* kTargetKey = "ud_mv_tutorial_target_num";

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
    layerNode = engine::Node::create();
    save();
    harvestListener = engine::EventDispatcher::getInstance().addCustomEventListener(
        MVEvent::kTutorialMobNext, [this](engine::EventCustom* event) { reloadCounter(event); });
}

MVTutorialManager::~MVTutorialManager() {
    engine::EventDispatcher::getInstance().removeEventListener(harvestListener);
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
    next();
}

void MVTutorialManager::skip(int from, int to) {
    read(from);
    type = to;
    page = 0;
    next();
}

void MVTutorialManager::next() {
    tapEnabled = false;
    tapBlocked = false;
    clearStepNodes();
    tapArea = engine::Rect();
    std::map<std::string, int> step = {{"type", type}, {"page", page}};
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kTutorialNext, &step);
}

void MVTutorialManager::close() {
    if (type < 0) return;
    clearStepNodes();
    for (auto& node : fadingNodes)
        node->removeFromParent();
    fadingNodes.clear();
    auto callback = std::move(closeCallback);
    closeCallback = nullptr;
    const int closed = type;
    if (callback) callback(closed);
    read(closed);
    type = -1;
}

void MVTutorialManager::clearStepNodes() {
    for (auto& node : stepNodes)
        node->removeFromParent();
    stepNodes.clear();
}

int MVTutorialManager::getTargetNum() {
    return engine::Store::getInstance().getInt(kTargetKey, 0);
}

void MVTutorialManager::setTargetNum(int remaining) {
    auto& store = engine::Store::getInstance();
    store.setInt(kTargetKey, remaining);
    store.flush();
}

void MVTutorialManager::showCounter() {
    counterShown = getTargetNum() != 0;
}

void MVTutorialManager::reloadCounter(engine::EventCustom* /*event*/) {
    if (!counterShown) return;
    const int remaining = getTargetNum();
    if (remaining >= 1) {
        setTargetNum(remaining - 1);
    } else {
        counterShown = false;
    }
}
