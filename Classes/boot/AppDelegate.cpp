#include "Classes/boot/AppDelegate.h"

#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/services/MVServerSettingUtil.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/NativeManager.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/MessageBox.h"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    if (auto* scheduler = engine::Director::getInstance().getScheduler())
        scheduler->unscheduleAllForTarget(this);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = engine::Director::getInstance();
    auto& store = engine::Store::getInstance();
    auto& events = engine::EventDispatcher::getInstance();

    glimmora::registerGameIdentity();
    engine::FileUtils::getInstance().addSearchPath("morvel");

    MVNativeManager::initAnalytics();
    MVNativeManager::sendEventTracking("run", "run", "", -1);
    glimmora::callHost([](glimmora::Host& host) { return host.AdStoreTrack(); });

    // The engine draws in 2-D only, so there is no projection to choose.

    // The store has no product list until the host answers checkIapItems.
    store.setBool(MVSaveKey::kShopItemLoad, false);
    store.flush();

    // The window and renderer come from the runtime (GameRuntime); without them frames run logic only.
    director.setAnimationInterval(1.0 / 60.0);

    auto& audio = engine::AudioEngine::getInstance();
    audio.setBackgroundMusicVolume(store.getFloat(MVSaveKey::kBgmVolume, 1.0f));
    audio.setEffectsVolume(store.getFloat(MVSaveKey::kEffectVolume, 1.0f));

    MVServerSettingUtil::fetch(MVServerSettingUtil::ePromotion);
    MVServerSettingUtil::fetch(MVServerSettingUtil::eAppSetting);

    events.addCustomEventListener(MVEvent::kLoadAdSettings, [this](engine::EventCustom*) {
        engine::EventDispatcher::getInstance().removeCustomEventListeners(MVEvent::kLoadAdSettings);
        initAd();
    });
    MVAdFunc::getAdSettingData();

    glimmora::applyDesignResolution();
    Glimmora::game_height = director.getVisibleSize().height;
    Glimmora::ad_height = 100.f;

    gameScene_ = MVGameScene::create();
    if (!gameScene_) {
        engine::logError("AppDelegate: the harvest scene could not be created");
        return false;
    }
    director.runWithScene(gameScene_.get());

    auto* tutorial = MVTutorialManager::getInstance();
    if (!tutorial->isRead(MVTutorialStep::kOpeningStory) && !tutorial->isRead(MVTutorialStep::kFirstTaps)) {
        if (auto* story = MVStoryScene::create(0, false, true)) director.pushScene(story);
    }

    NativeManager::checkIapItems();
    NativeManager::cancellAllLocalPush();

    auto* game = MVGameManager::getInstance();
    game->calcBackgroundGetCoin(true);
    game->checkLotScene();
    // From here on the saved time stamp follows the clock while the game runs in front.
    if (auto* scheduler = director.getScheduler())
        scheduler->scheduleUpdate(this, 0, false, [](float) { MVGameManager::getInstance()->followClock(); });

    // The app was closed while a video reward was being paid: pay it now (text 148).
    MVAdFunc::payInterruptedVideoReward();

    loadWorldMapSheet();
    MVUtil::hideSplash();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance().stopAnimation();
    // Pauses the music, and the effects as the engine does on its own when the app leaves.
    engine::AudioEngine::getInstance().pauseAll();
    auto* game = MVGameManager::getInstance();
    game->saveLastAndSkillTime();
    MVAdFunc::pauseAd();
    MVNativeManager::sendStatusLog();
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kEnterBackground);
    // A game in the background may be killed without closing the save: its log goes into the file now.
    engine::Store::getInstance().checkpoint();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance().startAnimation();
    NativeManager::cancellAllLocalPush();
    engine::EventDispatcher::getInstance().addCustomEventListener(
        MVEvent::kLoadAdSettings, [](engine::EventCustom*) {
            engine::EventDispatcher::getInstance().removeCustomEventListeners(MVEvent::kLoadAdSettings);
            MVAdFunc::reloadAd();
            MVAdFunc::resetInterstitialAd();
        });
    MVAdFunc::getAdSettingData();
    // The track paused when leaving goes on where it was; reloadBGM only changes it when the
    // situation wants another one, and never restarts the current one.
    engine::AudioEngine::getInstance().resumeAll();
    MVSounds::reloadBGM();
    // Paid on the next scheduler pass, not inside the engine's callback, so that the popup it raises
    // is built in a normal frame.
    engine::MainThreadQueue::getInstance().post([] {
        auto* game = MVGameManager::getInstance();
        game->calcBackgroundGetCoin(false);
        game->checkLotScene();
    });
}

void AppDelegate::initAd() {
    if (!MVAdFunc::isAdJP()) return;
    MVAdFunc::reloadAd();
    MVAdFunc::loadInterstitialAd();
}

void AppDelegate::loadWorldMapSheet() {
    // Only the sheet's size is read at launch. The map draws each field's own picture; the sheet's
    // frames stand in for a pack without them, so its pixels are decoded only then.
    engine::MainThreadQueue::getInstance().post([] {
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage("map/bg/bg.png");
        if (texture == nullptr) {
            engine::logError("AppDelegate: the world-map sheet map/bg/bg.png could not be loaded");
            return;
        }
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("map/bg/bg.plist", texture);
        engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kMapResourceLoaded);
    });
}
