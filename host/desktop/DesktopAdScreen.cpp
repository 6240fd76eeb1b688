/*
 * Shows simulated banners, interstitials and rewarded videos under a single overlay node, and
 * tells callers through callbacks when a panel closes or a video ends. A scheduled tick() moves
 * the overlay to the top scene, counts the video down and runs the tasks queued by after(). When
 * the options are neither interactive nor panelsWait, interstitials and videos build no nodes and
 * just post their callback to the main-thread queue.
 */
#include "host/desktop/DesktopAdScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Button.h"

namespace glimmora {

namespace {

// Above every popup (they draw at 201 and a little more).
constexpr float kOverlayZ = 5000.f;
constexpr float kStripHeight = 100.f;
// The design area; the panel and text positions below are worked out for 640 x 1136.
constexpr float kWidth = 640.f;
constexpr float kHeight = 1136.f;

// The middle anchor makes every position given to a caption its centre. The result may be null,
// and callers then go on without the text.
engine::Label* caption(const std::string& text, float size, float width) {
    auto* label = engine::Label::createWithTTF(text, "MiuraLiner-Midashi.ttf", size, engine::Size(width, 0),
                                               engine::TextHAlignment::CENTER);
    if (label != nullptr) label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return label;
}

// A layer over the whole design area that takes every touch while it is visible.
engine::LayerColor* blocker(const engine::Color4B& color) {
    auto* layer = engine::LayerColor::create(color, kWidth, kHeight);
    if (layer == nullptr) return nullptr;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Visibility is asked at each touch, so a layer that closeInterstitial() has hidden but not
    // yet removed no longer blocks the game.
    listener->onTouchBegan = [layer](engine::Touch*, engine::Event*) { return layer->isVisible(); };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, layer);
    return layer;
}

}  // namespace

DesktopAdScreen::DesktopAdScreen(DesktopAdScreenOptions options) : options_(options) {}

DesktopAdScreen::~DesktopAdScreen() {
    // The scheduled update captures this object, so it must not outlive it. The scheduler itself
    // may already be gone.
    if (scheduled_) {
        if (auto* scheduler = engine::Director::getInstance().getScheduler())
            scheduler->unscheduleUpdate(this);
    }
    if (root_) root_->removeFromParent();
}

void DesktopAdScreen::ensureScheduled() {
    auto* scheduler = engine::Director::getInstance().getScheduler();
    // Asks the scheduler rather than scheduled_, so a registration that was dropped is made again;
    // scheduled_ only tells the destructor that there may be something to undo.
    if (scheduler != nullptr && !scheduler->isUpdateScheduled(this)) {
        scheduler->scheduleUpdate(this, 0, false, [this](float dt) { tick(dt); });
        scheduled_ = true;
    }
}

// The overlay joins the scenes only once it has something to show.
void DesktopAdScreen::ensureRoot() {
    if (!root_) {
        root_ = engine::Node::create();
        root_->setName("ad_overlay");
        root_->setGlobalZOrder(kOverlayZ);
    }
    ensureScheduled();
    follow();
}

// Keeps the overlay on the scene at the top of the stack (the one drawn).
void DesktopAdScreen::follow() {
    if (!root_) return;
    const auto& stack = engine::Director::getInstance().getSceneStack();
    engine::Node* top = stack.empty() ? nullptr : stack.back().get();
    // With no scene the overlay stays where it is, and nothing is moved while the top scene is
    // unchanged, which is the case on most ticks.
    if (top == nullptr || root_->getParent() == top) return;
    engine::RefPtr<engine::Node> keep = root_;
    // A node has one parent, so it leaves the old scene before joining the new one. root_ keeps
    // the overlay and its ads alive in between.
    root_->removeFromParent();
    top->addChild(root_.get(), 100000);
}

void DesktopAdScreen::tick(float dt) {
    follow();
    if (video_) {
        // The remaining time is shown rounded up: 2.3 seconds left reads 3, and 0 is reached only
        // when the video ends.
        videoLeft_ -= dt;
        if (countdown_ != nullptr)
            countdown_->setString(std::to_string(static_cast<int>(std::ceil(std::max(videoLeft_, 0.f)))));
        if (videoLeft_ <= 0.f) endVideo();
    }
    // Tasks may add tasks: run what is due from a copy.
    std::vector<std::function<void()>> due;
    // A 0.5 second task with ticks of 0.2 goes 0.3, 0.1, -0.1 and runs on the third. Tasks queued
    // by the video's end callback above already lose this tick's time.
    for (auto it = pending_.begin(); it != pending_.end();) {
        it->left -= dt;
        if (it->left <= 0.f) {
            due.push_back(std::move(it->task));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Tasks due together run in the order they were queued, not by how overdue they are. One they
    // add waits for the next tick, even with a delay of 0.
    for (auto& task : due)
        task();
}

// Never runs the task at once. It works before any ad has been shown, as tick() needs no overlay
// to serve the queue.
void DesktopAdScreen::after(float seconds, std::function<void()> task) {
    ensureScheduled();
    pending_.push_back({seconds, std::move(task)});
}

void DesktopAdScreen::showBanner(const std::string& network) {
    ensureRoot();
    // Each network has one strip, built on first use and then only shown or hidden.
    auto it =
        std::find_if(banners_.begin(), banners_.end(), [&](const Banner& b) { return b.network == network; });
    if (it == banners_.end()) {
        auto* strip = engine::LayerColor::create(engine::Color4B(40, 44, 52, 255), kWidth, kStripHeight);
        strip->setName("ad_banner_" + network);
        strip->setGlobalZOrder(kOverlayZ);
        if (auto* label = caption(network + " banner (simulated ad)", 26.f, 600.f)) {
            label->setName("ad_banner_text");
            label->setPosition(engine::Vec2(kWidth / 2, kStripHeight / 2));
            label->setGlobalZOrder(kOverlayZ + 1);
            strip->addChild(label);
        }
        root_->addChild(strip);
        banners_.push_back({network, strip});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        it = banners_.end() - 1;
    }
    it->node->setVisible(true);
    engine::logInfo("DesktopAdScreen: %s banner shown", network.c_str());
}

void DesktopAdScreen::hideBanner(const std::string& network) {
    for (Banner& b : banners_)
        if (b.network == network) b.node->setVisible(false);
}

// False means another interstitial is still up, and onClosed is then dropped without being called.
// True promises the callback later, never from inside this call.
bool DesktopAdScreen::showInterstitial(const std::string& network, std::function<void()> onClosed) {
    if (interstitial_) {
        engine::logWarn("DesktopAdScreen: an interstitial is already on screen; %s is not shown",
                        network.c_str());
        return false;
    }
    if (!options_.interactive && !options_.panelsWait) {
        // Nobody to look at it: closed as soon as it is shown, on the next pass of the main thread.
        engine::logInfo("DesktopAdScreen: %s interstitial shown and closed (no window)", network.c_str());
        if (onClosed) engine::MainThreadQueue::getInstance().post(std::move(onClosed));
        return true;
    }
    ensureRoot();
    auto* layer = blocker(engine::Color4B(0, 0, 0, 200));
    layer->setName("ad_interstitial");
    layer->setGlobalZOrder(kOverlayZ + 10);
    auto* panel = engine::LayerColor::create(engine::Color4B(250, 246, 236, 255), 520, 700);
    // 60 on each side centres the 520 wide panel in 640. Children of the panel are placed from its
    // own corner, not the screen's.
    panel->setPosition(engine::Vec2(60, 250));
    panel->setGlobalZOrder(kOverlayZ + 10);
    layer->addChild(panel);
    if (auto* label = caption(network + "\ninterstitial\n(simulated ad)", 40.f, 480.f)) {
        label->setName("ad_interstitial_text");
        label->setTextColor(engine::Color4B(63, 28, 26, 255));
        label->setPosition(engine::Vec2(260, 380));
        label->setGlobalZOrder(kOverlayZ + 11);
        panel->addChild(label);
    }
    auto* close = engine::Button::create("ui/popup/close.png");
    if (close != nullptr) {
        close->setName("ad_interstitial_close");
        close->setPosition(engine::Vec2(520, 700));  // the panel's top-right corner
        close->setGlobalZOrder(kOverlayZ + 12);
        close->addClickEventListener([this](engine::Ref*) { closeInterstitial(); });
        panel->addChild(close);
    }
    root_->addChild(layer);
    interstitial_ = layer;
    // Kept until closeInterstitial(), which the close button calls and which serves equally when
    // no button could be made.
    onInterstitialClosed_ = std::move(onClosed);
    engine::logInfo("DesktopAdScreen: %s interstitial shown", network.c_str());
    return true;
}

bool DesktopAdScreen::interstitialShown() const {
    return static_cast<bool>(interstitial_);
}

void DesktopAdScreen::closeInterstitial() {
    // A second close finds nothing to do, so the callback runs once per interstitial.
    if (!interstitial_) return;
    // Removed after the button's own callback has returned.
    engine::RefPtr<engine::Node> gone = interstitial_;
    interstitial_ = nullptr;
    gone->setVisible(false);
    // The task holds its own reference, which keeps the layer alive until the tick that removes
    // it.
    after(0.f, [gone] { gone->removeFromParent(); });
    // Taken out and cleared before the call, so the callback may show the next interstitial at
    // once without its own onClosed being overwritten.
    auto closed = std::move(onInterstitialClosed_);
    onInterstitialClosed_ = nullptr;
    engine::logInfo("DesktopAdScreen: interstitial closed");
    if (closed) closed();
}

// A call made while a video is playing is ignored, and its onEnd is not kept.
void DesktopAdScreen::playVideo(std::function<void()> onEnd) {
    if (video_) {
        engine::logWarn("DesktopAdScreen: a video is already playing");
        return;
    }
    if (!options_.interactive && !options_.panelsWait) {
        engine::logInfo("DesktopAdScreen: rewarded video played to the end (no window)");
        if (onEnd) engine::MainThreadQueue::getInstance().post(std::move(onEnd));
        return;
    }
    ensureRoot();
    auto* layer = blocker(engine::Color4B(0, 0, 0, 235));
    layer->setName("ad_video");
    // Above the interstitial's +10 to +12, so a video started over an open panel covers it.
    layer->setGlobalZOrder(kOverlayZ + 20);
    if (auto* title = caption("Rewarded video\n(simulated ad)", 40.f, 560.f)) {
        title->setPosition(engine::Vec2(kWidth / 2, 760));
        title->setGlobalZOrder(kOverlayZ + 21);
        layer->addChild(title);
    }
    // Set before the caption, which shows it rounded up: 2.5 seconds starts at 3.
    videoLeft_ = options_.videoSeconds;
    countdown_ = caption(std::to_string(static_cast<int>(std::ceil(videoLeft_))), 120.f, 400.f);
    if (countdown_ != nullptr) {
        countdown_->setName("ad_video_countdown");
        countdown_->setPosition(engine::Vec2(kWidth / 2, 540));
        countdown_->setGlobalZOrder(kOverlayZ + 21);
        layer->addChild(countdown_);
    }
    root_->addChild(layer);
    video_ = layer;
    onVideoEnd_ = std::move(onEnd);
    engine::logInfo("DesktopAdScreen: rewarded video playing");
}

// Needs a playing video; tick() checks video_ before calling.
void DesktopAdScreen::endVideo() {
    video_->removeFromParent();
    video_ = nullptr;
    // The label goes with its layer, so tick() must not find it any more.
    countdown_ = nullptr;
    // As with the interstitial, all state is cleared first, so onEnd may start another video
    // straight away.
    auto ended = std::move(onVideoEnd_);
    onVideoEnd_ = nullptr;
    engine::logInfo("DesktopAdScreen: rewarded video played to the end");
    if (ended) ended();
}

}  // namespace glimmora
