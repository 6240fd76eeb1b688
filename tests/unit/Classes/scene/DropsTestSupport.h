/*
 * Runs the drop code through its real events but without the harvest layer: an event's payload
 * goes to MVHarvestDrops, which puts coins and treasures on a plain node, and the helpers find
 * them again among that node's children. Popup requests are recorded by type and not opened, and
 * log lines are kept for counting. Managers, store, clock, caches and dispatcher are shared by the
 * whole process, so set-up clears leftovers before building the scene, and tear-down lets go of
 * what points into the fixture.
 */
#pragma once
// A fresh game around a bare harvest layer: the generated pack on the search path, an empty store,
// new managers, a fixed clock and random seed, and the two drop events wired to the layer as the
// harvest layer wires them. Frames are stepped by hand; no renderer unless a test sets one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/scene/MVBonusChara.h"
#include "Classes/scene/MVCoin.h"
#include "Classes/scene/MVHarvestDrops.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVTreasure.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/ui/MVShowGold.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"

namespace scenetest {

// Answers whether a rewarded video is ready.
class VideoHost : public glimmora::Host {
  public:
    explicit VideoHost(bool ready) : ready_(ready) {}
    // The answer travels through `result`; the return value is true whether or not a video is
    // ready.
    bool canShowVideoAds(bool& result) override {
        result = ready_;
        return true;
    }

  private:
    bool ready_;
};

class HarvestTest : public testing::Test {
  protected:
    static constexpr int64_t kNoon = 1700481600;  // 2023-11-20 12:00:00 UTC

    void SetUp() override {
        engine::Clock::setTimeZone("UTC");
        // Time and random seed are fixed before the managers are cleared, so whatever is created
        // later starts from the same values on each run.
        engine::Clock::setNow(kNoon);
        engine::Random::seed(20231120);
        MVSounds::resetForNewRun();
        Glimmora::game_height = 1136.f;
        Glimmora::ad_height = 100.f;
        auto& files = engine::FileUtils::getInstance();
        files.setDefaultResourceRootPath(GLIMMORA_ASSET_DIR);
        files.setSearchPaths({"morvel"});

        director = &engine::Director::getInstance();
        // The old scene and the listeners go first, then the managers, then the stored values. A
        // manager created after this point finds an empty store.
        director->reset();
        engine::EventDispatcher::getInstance().removeAllListeners();
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        MVParticleManager::destroyInstance();
        MVHarvestDrops::reset();
        engine::Store::getInstance().removeAll();
        engine::Store::getInstance().flush();

        scene = engine::Scene::create();
        director->runWithScene(scene);
        layer = engine::Node::create();
        scene->addChild(layer);

        auto& events = engine::EventDispatcher::getInstance();
        // The listeners capture the fixture and read `layer` when called, so they must be gone
        // before the fixture is. TearDown() removes them.
        events.addCustomEventListener(MVEvent::kShowGold, [this](engine::EventCustom* e) {
            // The payload arrives as an untyped pointer. Its type follows from the event name
            // alone, so a sender has to pass a ShowGold here and a TreasureDrop for the treasure
            // event.
            MVHarvestDrops::showGold(layer, *static_cast<ShowGold*>(e->getUserData()));
        });
        events.addCustomEventListener(MVEvent::kShowTreasure, [this](engine::EventCustom* e) {
            MVHarvestDrops::showTreasure(layer, *static_cast<TreasureDrop*>(e->getUserData()));
        });
        events.addCustomEventListener(MVEvent::kShowPopup, [this](engine::EventCustom* e) {
            popups.push_back(static_cast<MVPopupData*>(e->getUserData())->type);
        });
        // The sink writes into this fixture's list, which is why TearDown() unsets it before
        // anything else.
        engine::setLogSink([this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override {
        engine::setLogSink(nullptr);
        // A host or renderer set by a test must not stay registered for the next one.
        glimmora::setHost(nullptr);
        director->setRenderer(nullptr);
        // The scene is dropped before the texture and frame caches are emptied.
        director->reset();
        engine::EventDispatcher::getInstance().removeAllListeners();
        MVParticleManager::destroyInstance();
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        MVHarvestDrops::reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::Clock::useSystemTime();
    }

    static MVGameManager* gm() { return MVGameManager::getInstance(); }
    static engine::Store& store() { return engine::Store::getInstance(); }

    void frames(int n) { director->stepFrames(n, 1.f / 60.f); }
    // Rounds to the nearest frame, so a product just under a whole number doesn't lose one: 2.5 s
    // gives 150 frames.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    static void tap(engine::Vec2 p) {  // a copy: the tapped node may go during the touch
        auto& touches = engine::TouchDispatcher::getInstance();
        touches.touchBegan(0, p);
        touches.touchEnded(0, p);
    }

    // The layer's coins still to pay, oldest first.
    std::vector<MVCoin*> coinsInFlight() const {
        std::vector<MVCoin*> coins;
        for (engine::Node* child : layer->getChildren())
            if (auto* coin = dynamic_cast<MVCoin*>(child); coin != nullptr && coin->isInFlight())
                coins.push_back(coin);
        return coins;
    }

    // Unlike coinsInFlight(), this doesn't filter by state: a treasure counts for as long as it is
    // a child of the layer.
    std::vector<MVTreasure*> treasures() const {
        std::vector<MVTreasure*> found;
        for (engine::Node* child : layer->getChildren())
            if (auto* treasure = dynamic_cast<MVTreasure*>(child)) found.push_back(treasure);
        return found;
    }

    // Counts matching lines, not matches: a line that holds the text twice adds one.
    int logged(const std::string& needle) const {
        int n = 0;
        for (const auto& line : logLines)
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }

    // Sets the amount alone, so the other fields keep their defaults. seeds() differs by isGold,
    // the flag that tells the two currencies apart.
    static ShowGold acorns(double amount) {
        ShowGold request;
        request.amount = amount;
        return request;
    }

    static ShowGold seeds(double amount) {
        ShowGold request;
        request.amount = amount;
        request.isGold = true;
        return request;
    }

    // Plain pointers that tests must not delete: the director runs the scene and the scene holds
    // the layer. They are not to be used after the reset in TearDown().
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    engine::Node* layer = nullptr;
    // The popup types in the order they were asked for, with repeats kept.
    std::vector<int> popups;
    std::vector<std::string> logLines;
};

}  // namespace scenetest
