#pragma once
// A harvest scene for every test: an empty store with the opening tutorials read, a fixed clock and
// random seed, the generated asset pack on the search path, a director without a window stepping
// frames of 1/60 s, and a record of the events the scene raises.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/scene/MVEnemy.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVHarvestDrops.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVParty.h"
#include "Classes/scene/MVPlayer.h"
#include "Classes/scene/MVRope.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVShowGold.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"

class SceneTest : public testing::Test {
  protected:
    void SetUp() override {
        engine::Clock::setTimeZone("UTC");
        engine::Clock::setNow(1700481600);
        engine::Random::seed(12345);
        MVSounds::resetForNewRun();
        engine::AudioEngine::getInstance().selectBackend(engine::AudioEngine::BackendKind::Silent);
        auto& files = engine::FileUtils::getInstance();
        files.setDefaultResourceRootPath(GLIMMORA_ASSET_DIR);
        files.setSearchPaths({"morvel"});
        director()->reset();
        renderer_ = engine::createNullRenderer(640, 1136);
        director()->setRenderer(renderer_.get());
        director()->setDesignResolutionSize(640.f, 1136.f, engine::ResolutionPolicy::ShowAll);
        dropSingletons();
        store().removeAll();
        // The opening story and the first tutorials read: no tutorial opens by itself.
        store().setString("ud_mv_tutorial_now_index", "0,1,1,1,0,0,0,0,0,0,1,0,0,0,0,0,0,0");
        store().flush();
    }

    void TearDown() override {
        director()->reset();
        director()->setRenderer(nullptr);
        engine::EventDispatcher::getInstance().removeAllListeners();
        dropSingletons();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    }

    static void dropSingletons() {
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        MVParticleManager::destroyInstance();
        MVHarvestDrops::reset();
    }

    // Creates the harvest scene on what the store holds and runs its first frame.
    void startScene() {
        engine::EventDispatcher::getInstance().addCustomEventListener(
            "pz_event_show_gold",
            [this](engine::EventCustom* e) { golds.push_back(*static_cast<ShowGold*>(e->getUserData())); });
        engine::EventDispatcher::getInstance().addCustomEventListener(
            "mv_event_shake", [this](engine::EventCustom*) { ++shakes; });
        engine::EventDispatcher::getInstance().addCustomEventListener(
            "pz_event_show_popup", [this](engine::EventCustom* e) {
                popups.push_back(static_cast<MVPopupData*>(e->getUserData())->type);
            });
        // Each scene counts its own walks and pulls, as the layer did; plain counters, so that the
        // frame-cost test may count them without allocating.
        walks_ = pulls_ = 0;
        auto& events = engine::EventDispatcher::getInstance();
        for (engine::ListenerId id : counters_)
            events.removeEventListener(id);
        counters_ = {
            events.addCustomEventListener(MVEvent::kHarvestWalkStarted,
                                          [this](engine::EventCustom*) { ++walks_; }),
            events.addCustomEventListener(MVEvent::kHarvestFriendsPulled,
                                          [this](engine::EventCustom*) { ++pulls_; }),
        };
        MVParticleManager::getInstance()->setRequestListener(
            [this](int type, const std::map<std::string, int>& values) {
                particles.push_back({type, values});
            });
        scene = MVGameScene::create();
        ASSERT_NE(scene, nullptr);
        director()->runWithScene(scene);
        layer = scene->layer;
        frames(1);
    }

    static engine::Director* director() { return &engine::Director::getInstance(); }
    static engine::Store& store() { return engine::Store::getInstance(); }
    static MVGameManager* gm() { return MVGameManager::getInstance(); }
    void frames(int n) { director()->stepFrames(n, 1.f / 60.f); }
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    // A tap straight into the layer's handler, as the touch dispatcher delivers it.
    bool tap(float x = 320.f, float y = 500.f) {
        engine::Touch* touch = engine::Touch::create(0, engine::Vec2(x, y));
        return layer->onTouchBegan(touch, nullptr);
    }

    static void activate(int skill) {
        gm()->skills[static_cast<size_t>(skill)].state = MVSkillData::kActive;
        gm()->skills[static_cast<size_t>(skill)].time = 1000.0;
    }

    // A seed whose next draw modulo 100 is `r`.
    static uint32_t seedDrawing(int r) {
        for (uint32_t s = 1;; ++s) {
            engine::Random::seed(s);
            if (static_cast<int>(engine::Random::next() % 100u) == r) return s;
        }
    }

    // The walks the layer has started, and the times its friends pulled, since the scene was made.
    int walksStarted() const { return walks_; }
    int friendPulls() const { return pulls_; }

    int busyTapEffects() const {
        int busy = 0;
        for (const auto& effect : layer->tapEffects)
            busy += effect->getCurrentAnimationName().empty() ? 0 : 1;
        return busy;
    }

    std::unique_ptr<engine::Renderer> renderer_;
    MVGameScene* scene = nullptr;
    MVGameSceneLayer* layer = nullptr;
    struct ParticleRequest {
        int type = 0;
        std::map<std::string, int> values;
    };
    std::vector<ParticleRequest> particles;  // what the scene asked the particle manager for
    std::vector<ShowGold> golds;
    std::vector<int> popups;
    int shakes = 0;
    int walks_ = 0;
    int pulls_ = 0;
    std::vector<engine::ListenerId> counters_;
};
