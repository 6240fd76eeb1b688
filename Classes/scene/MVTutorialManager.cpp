/*
 * Runs one tutorial at a time, page by page, and queues requests that arrive meanwhile. open()
 * sets type and page and calls next(), which clears the last page's highlights, tells the harvest
 * layer by event and has the step table draw. A counted tap calls advance() for the following
 * page; a page the table does not have leads through finish() to close(), which reports to the
 * caller and starts the next waiting tutorial. Events and callbacks can call back into these
 * methods, so state is settled before they run.
 */
#include "Classes/scene/MVTutorialManager.h"

#include <map>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/ProcessReset.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"

namespace {

MVTutorialManager* instance = nullptr;

constexpr int kTapDelayTag = 0x7a01;  // the action that lets taps count after a second

}  // namespace

MVTutorialManager* MVTutorialManager::getInstance() {
    if (instance == nullptr) {
        engine::registerProcessReset("MVTutorialManager", MVResetOrder::kTutorialManager, &destroyInstance);
        instance = new MVTutorialManager();
    }
    return instance;
}

void MVTutorialManager::destroyInstance() {
    // The manager goes before the state is forgotten, because state, type and readFlags are
    // references into it.
    delete instance;
    instance = nullptr;
    MVTutorialState::forget();
}

MVTutorialManager::MVTutorialManager()
    : state(*MVTutorialState::getInstance()), type(state.type), readFlags(state.readFlags) {
    layerNode = engine::Node::create();
    layerNode->setName("tutorialLayer");
    harvestListener = engine::EventDispatcher::getInstance().addCustomEventListener(
        MVEvent::kTutorialMobNext, [this](engine::EventCustom* event) { reloadCounter(event); });
}

// The listeners and the tap delay capture this, so they must end here; layerNode may live on if
// something else holds a reference to it.
MVTutorialManager::~MVTutorialManager() {
    auto& events = engine::EventDispatcher::getInstance();
    events.removeEventListener(harvestListener);
    stopListening();
    if (touchListener) engine::TouchDispatcher::getInstance().removeEventListener(touchListener.get());
    if (layerNode) {
        layerNode->stopAllActions();
        layerNode->removeFromParent();
    }
}

// ---- paging ----

void MVTutorialManager::open(int k, std::function<void(int)> callback) {
    if (k < 0 || k >= kFlagCount) return;
    if (type >= 0) {
        // One tutorial at a time: this one follows when the shown one closes.
        if (type != k) {
            // A k that already waits is not queued twice; the callback of the second request is
            // dropped with it.
            for (const auto& waiting : pending)
                if (waiting.first == k) return;
            pending.emplace_back(k, std::move(callback));
        }
        return;
    }
    tapEnabled = false;
    type = k;
    page = 0;
    closeCallback = std::move(callback);
    tapBlocked = false;
    if (!touchListener) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // Returns true whatever onTouch() answers, so that a touch that does not count is still
        // swallowed instead of reaching what lies below.
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            onTouch(touch->getLocation());
            return true;
        };
        touchListener = listener;
        engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener,
                                                                                      layerNode.get());
    }
    next();
}

bool MVTutorialManager::onTouch(const engine::Vec2& location) {
    if (type < 0 || !tapEnabled || tapBlocked) return false;
    // A tapArea of zero size, which next() restores for every page, means that a tap anywhere
    // counts.
    if (!(tapArea.size == engine::Size::ZERO) && !tapArea.containsPoint(location)) return false;
    advance();
    return true;
}

void MVTutorialManager::advance() {
    if (type < 0) return;
    ++page;
    next();
}

// closeCallback is kept: after open(2, f) and skip(2, 3), closing calls f(3).
void MVTutorialManager::skip(int from, int to) {
    read(from);
    type = to;
    page = 0;
    next();
}

void MVTutorialManager::enableTapNow() {
    layerNode->stopActionByTag(kTapDelayTag);
    tapEnabled = true;
}

void MVTutorialManager::next() {
    tapEnabled = false;
    tapBlocked = false;
    // Without this, the delay of a page left after 0.4 s would let taps count 0.6 s into the new
    // page.
    layerNode->stopActionByTag(kTapDelayTag);
    auto* delay = engine::Sequence::create(engine::DelayTime::create(1.f),
                                           engine::CallFunc::create([this] { tapEnabled = true; }));
    delay->setTag(kTapDelayTag);
    layerNode->runAction(delay);
    clearStepNodes();
    tapArea = engine::Rect();
    const int shownType = type;
    const int shownPage = page;
    std::map<std::string, int> step = {{"type", type}, {"page", page}};
    // The event carries a pointer to the local map, which is valid only during this call; a
    // listener that needs the values later must copy them.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kTutorialNext, &step);
    // The harvest layer's reaction may have moved the tutorial on already.
    if (type != shownType || page != shownPage) return;
    showStep();
}

void MVTutorialManager::showStep() {
    if (type < 0) return;
    if (!MVTutorialSteps::show(*this, type, page)) finish();
}

void MVTutorialManager::finish() {
    if (type < 0) return;
    // The pause is lifted before close(), so a pause set by the callback or by the next waiting
    // tutorial is not undone.
    MVGameManager::getInstance()->tutorialPause = false;
    close();
}

void MVTutorialManager::close() {
    if (type < 0) return;
    clear();
    stopListening();
    layerNode->stopActionByTag(kTapDelayTag);
    if (touchListener) {
        engine::TouchDispatcher::getInstance().removeEventListener(touchListener.get());
        touchListener = nullptr;
    }
    tapEnabled = false;
    tapBlocked = false;
    tapArea = engine::Rect();
    // Moved out first, because the callback may call open(), which stores a new closeCallback.
    auto callback = std::move(closeCallback);
    closeCallback = nullptr;
    const int closed = type;
    read(closed);
    // Set before the callback, so that an open() made inside it starts at once instead of being
    // queued.
    type = -1;
    if (callback) callback(closed);
    openPending();
}

void MVTutorialManager::openPending() {
    // type is tested on each round: the callback in close() or one called below may have opened a
    // tutorial, and the rest then waits for that one to close.
    while (type < 0 && !pending.empty()) {
        auto waiting = std::move(pending.front());
        // Taken off the list before any callback runs, since a callback may add to pending.
        pending.erase(pending.begin());
        if (isRead(waiting.first)) {
            // Someone waits for it to close; it has nothing more to show.
            if (waiting.second) waiting.second(waiting.first);
            continue;
        }
        open(waiting.first, std::move(waiting.second));
    }
}

// There is one slot for a step's wait: a new call replaces the listener before it.
void MVTutorialManager::listenOnce(const char* name, std::function<void()> onArrival) {
    stopListening();
    stepListener = engine::EventDispatcher::getInstance().addCustomEventListener(
        name, [this, onArrival = std::move(onArrival)](engine::EventCustom*) {
            auto arrived = onArrival;  // stopListening() lets go of the lambda that holds it
            stopListening();
            arrived();
        });
}

void MVTutorialManager::stopListening() {
    // An id of 0 stands for no listener.
    if (stepListener == 0) return;
    engine::EventDispatcher::getInstance().removeEventListener(stepListener);
    stepListener = 0;
}

void MVTutorialManager::clearStepNodes() {
    for (auto& node : stepNodes)
        node->removeFromParent();
    stepNodes.clear();
}

void MVTutorialManager::clear() {
    for (auto& node : fadingNodes) {
        node->stopAllActions();
        node->runAction(
            engine::Sequence::create(engine::FadeOut::create(0.2f), engine::RemoveSelf::create()));
    }
    // The parent keeps the boxes alive while they fade; each removes itself at the end of its
    // action.
    fadingNodes.clear();
    // The box is made again by the next message.
    messageBox_ = nullptr;
    clearStepNodes();
}

// ---- counter ----

void MVTutorialManager::removeCounter() {
    layerNode->removeChildByTag(kTagCounter);
    counterShown = false;
}

void MVTutorialManager::showCounter() {
    const int remaining = getTargetNum();
    if (remaining == 0) {
        removeCounter();
        return;
    }
    engine::Node* counter = layerNode->getChildByTag(kTagCounter);
    if (counter == nullptr) {
        counter = engine::Node::create();
        counter->setTag(kTagCounter);
        counter->setName("tutorialCounter");
        const bool chinese = MVUtil::getLang() == eMVLanguageChinese;
        const MVUtil::LabelFont font = MVUtil::fontForLang(chinese ? 60.f : 60.f);
        engine::Label* label = engine::Label::createWithTTF("", font.file, chinese ? 48.f : 60.f);
        label->setTag(kTagCounterText);
        label->setTextColor(MVUIHelpers::kBrown);
        label->enableOutline(engine::Color4B(255, 255, 255, 255), 6);
        label->setAnchorPoint(engine::Vec2(1.f, 0.f));
        label->setDimensions(250.f, 0.f);
        label->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
        label->setPosition(617.f, Glimmora::ad_height + 560.f);
        counter->addChild(label);
        layerNode->addChild(counter, 0);
    }
    const std::string text = MVUtil::replace(MVLang::lang(351), "◯", std::to_string(remaining));
    counter->getChildByTag<engine::Label*>(kTagCounterText)->setString(text);
    counterShown = true;
}

void MVTutorialManager::reloadCounter(engine::EventCustom* /*event*/) {
    // Harvests made while the counter is hidden leave the saved number as it is.
    if (!counterShown) return;
    const int remaining = getTargetNum();
    if (remaining >= 1) {
        setTargetNum(remaining - 1);
        if (engine::Node* counter = layerNode->getChildByTag(kTagCounter)) {
            const std::string text = MVUtil::replace(MVLang::lang(351), "◯", std::to_string(remaining));
            counter->getChildByTag<engine::Label*>(kTagCounterText)->setString(text);
        }
    } else {
        removeCounter();
    }
}
