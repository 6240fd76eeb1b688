// The launch sequence, the background and foreground sequences and the restart, run in-process
// through GameRuntime with a host that records what it was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/boot/AppDelegate.h"
#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/services/MVServerSettingUtil.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVLang.h"
#include "app/ScenarioRunner.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/DataDir.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/MessageBox.h"
#include "host/desktop/UnfocusedBackgroundWindow.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Keeps the host calls as text in the order they arrive, so tests can compare order and counts.
// The overrides report success through note().
class RecordingHost : public glimmora::Host {
  public:
    std::vector<std::string> calls;

    bool setupGoogleAnalytics() override { return note("setupGoogleAnalytics"); }
    bool sendScreenGoogleAnalytics(const std::string& screen) override { return note("screen " + screen); }
    bool sendEventTracking(const std::string& category, const std::string& action, const std::string& label,
                           int value) override {
        // Parts are joined with slashes and an empty label leaves two in a row, as in "event
        // run/run//-1".
        return note("event " + category + "/" + action + "/" + label + "/" + std::to_string(value));
    }
    bool checkIapItems() override { return note("checkIapItems"); }
    bool hideSplash() override { return note("hideSplash"); }
    bool AdStoreTrack() override { return note("AdStoreTrack"); }

    // Gives the position of the first exact match, or calls.size() when there is none, so callers
    // compare with the size before trusting it.
    size_t indexOf(const std::string& call) const {
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
    // Matches by prefix: "event status_open_" counts the stage, style, party and magical events
    // together.
    size_t count(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(
            calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

  private:
    bool note(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
};

// Runs the whole game in the test process, without drawing, on a folder of its own. Tests may
// write a save first, then call start(), and move time on with frames() and the clock.
class Lifecycle : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::freshTestFolder();
        options_.dataDir = dir_.string();
        options_.noRender = true;
        options_.lang = 1;
        // Tests compare saved stamps with this exact second, so it is set before the runtime
        // starts or a save is prepared.
        engine::Clock::setNow(1772359200);  // 2026-03-01 10:00 UTC
        engine::MessageBox::clearShown();
        // The listener captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        MVAdFunc::setRequestListener(
            [this](const std::string& operation) { adRequests_.push_back(operation); });
    }
    void TearDown() override {
        MVAdFunc::setRequestListener(nullptr);
        // Some tests have already stopped the runtime themselves, so this must also work on a
        // stopped one.
        glimmora::stopRuntime();
        engine::Clock::useSystemTime();
    }

    void start() {
        // A new host for this launch, so after a restart the calls of the earlier launch are not
        // counted. The fixture keeps a share of it, which leaves the record readable after the
        // runtime has ended.
        host_ = std::make_shared<RecordingHost>();
        ASSERT_TRUE(glimmora::startRuntime(options_, host_));
    }
    // Stops without the background sequence, like a killed process. The folder and options stay,
    // so the next launch reads the same save.
    void restart() {
        glimmora::stopRuntime();
        adRequests_.clear();
        start();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            glimmora::stepFrame();
    }
    // Saved state of an earlier session, written before the game starts.
    void saveBeforeStart(const std::function<void(engine::Store&)>& write) {
        // The directory is set before the store is first asked for. Flushing and then destroying
        // the instance leaves the values on disk for the launch to load by itself.
        engine::setDataDirectory(dir_.string());
        write(engine::Store::getInstance());
        ASSERT_TRUE(engine::Store::getInstance().flush());
        engine::Store::destroyInstance();
    }
    void hireFriendInSave() {
        saveBeforeStart([](engine::Store& s) {
            // The second entry is a friend at level 5, whose work gives the time away something to
            // pay. The tutorial flags below keep the opening story from covering the harvest
            // scene.
            s.setString("ud_mv_user_party_lv",
                        "1,5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
            s.setString("ud_mv_tutorial_now_index", "1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
        });
    }
    // Lists the stack from the bottom up, so the last name is the scene on top.
    static std::vector<std::string> sceneClasses() {
        std::vector<std::string> names;
        for (const auto& s : engine::Director::getInstance().getSceneStack())
            names.push_back(s->getName());
        return names;
    }

    fs::path dir_;
    glimmora::RuntimeOptions options_;
    std::shared_ptr<RecordingHost> host_;
    std::vector<std::string> adRequests_;  // what the ad manager was asked, oldest first
};

// Stands in for the desktop window: each frame's poll hands out the window events queued by the test.
class WindowEvents : public engine::Window {
  public:
    void pollEvents(std::vector<engine::InputEvent>& out) override {
        out.insert(out.end(), queued.begin(), queued.end());
        // Without this the same events would be handed out again at the next frame's poll.
        queued.clear();
    }
    void send(engine::InputEvent::Type type) { queued.push_back({type, 0, {}, {}}); }
    std::vector<engine::InputEvent> queued;
};

// Counts the welcome-back requests the model raises.
// Counts welcome-back requests (type 3); a hired friend meanwhile harvests and meets new vegetables.
struct PopupCounter {
    PopupCounter() {
        // The callback captures this object, so the destructor has to remove the listener by the
        // id kept here.
        id = engine::EventDispatcher::getInstance().addCustomEventListener(
            "pz_event_show_popup", [this](engine::EventCustom* event) {
                auto* request = static_cast<MVPopupData*>(event->getUserData());
                if (request != nullptr && request->type == 3) ++count;
            });
    }
    ~PopupCounter() { engine::EventDispatcher::getInstance().removeEventListener(id); }
    int count = 0;
    engine::ListenerId id = 0;
};

}  // namespace

TEST_F(Lifecycle, FirstLaunchRunsTheHarvestSceneWithTheOpeningStoryOnTop) {
    start();
    auto& director = engine::Director::getInstance();
    EXPECT_EQ(sceneClasses(), (std::vector<std::string>{"MVGameScene", "MVStoryScene"}));
    // Pushing the story does not make it the running scene at once; the harvest scene still is
    // until a frame has run.
    EXPECT_NE(dynamic_cast<MVGameScene*>(director.getRunningScene()), nullptr);
    frames(1);
    auto* story = dynamic_cast<MVStoryScene*>(director.getRunningScene());
    ASSERT_NE(story, nullptr);
    auto* layer = dynamic_cast<MVStorySceneLayer*>(story->getChildByName("MVStorySceneLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isOpening);
    EXPECT_EQ(layer->chapter, 0);
    EXPECT_EQ(layer->pageCount, 32);

    EXPECT_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(Glimmora::game_height, 1136.f);
    EXPECT_EQ(Glimmora::ad_height, 100.f);
    // Never away before and the daily draw's tutorial unread: no payout, no draw, no message.
    EXPECT_FALSE(engine::Store::getInstance().has("UD_MV_UNGET_BACKGROUND_COIN"));
    EXPECT_TRUE(engine::MessageBox::getShown().empty());
}

TEST_F(Lifecycle, LaunchTalksToTheHostInTheOrderOfTheSequence) {
    start();
    // These need not be the only calls: others may come between them, as long as the first
    // occurrence of each keeps this order.
    const std::vector<std::string> wanted = {
        "setupGoogleAnalytics", "event run/run//-1", "AdStoreTrack", "screen game",
        "screen story",         "checkIapItems",     "hideSplash",
    };
    std::vector<size_t> positions;
    for (const std::string& call : wanted) {
        SCOPED_TRACE(call);
        // A missing call would get the position calls.size(), which could still look sorted at the
        // end of the list, so presence is checked first.
        ASSERT_LT(host_->indexOf(call), host_->calls.size());
        positions.push_back(host_->indexOf(call));
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // The product flag is cleared before the host is asked for products.
    EXPECT_TRUE(engine::Store::getInstance().has("ud_mv_shop_item_load"));
    // The fallback is true, so false can only come from a stored value.
    EXPECT_FALSE(engine::Store::getInstance().getBool("ud_mv_shop_item_load", true));
}

TEST_F(Lifecycle, ASecondLaunchAfterTheOpeningTutorialsSkipsTheStory) {
    saveBeforeStart([](engine::Store& s) {
        s.setString("ud_mv_tutorial_now_index", "0,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    });
    start();
    EXPECT_EQ(sceneClasses(), (std::vector<std::string>{"MVGameScene"}));
    EXPECT_EQ(host_->count("screen story"), 0u);
}

TEST_F(Lifecycle, ScreenScalingFitsTheDesignAreaIntoTheWindowPixels) {
    struct Case {
        // The expected factor is the smaller of 640 / width and 1136 / height. For 1080x1920 these
        // are 0.5926 and 0.5917, so height decides; for 2048x1536 they are 0.3125 and 0.7396, so
        // width does. The first pair differs by more than the 1e-4 tolerance, so a wrong choice
        // fails.
        int width, height;
        float factor;
    } const cases[] = {
        {1080, 1920, 1136.f / 1920.f}, {640, 1136, 1.f}, {320, 568, 2.f}, {2048, 1536, 640.f / 2048.f}};
    // This test launches the application directly instead of through start(), so it picks the
    // silent audio backend itself.
    engine::AudioEngine::getInstance().selectBackend(engine::AudioEngine::BackendKind::Silent);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto renderer = engine::createNullRenderer(c.width, c.height);
        auto& director = engine::Director::getInstance();
        director.setRenderer(renderer.get());
        AppDelegate app;
        engine::Application::getInstance().setDelegate(&app);
        ASSERT_TRUE(engine::Application::getInstance().launch());
        EXPECT_NEAR(director.getContentScaleFactor(), c.factor, 1e-4);
        EXPECT_EQ(director.getVisibleSize().width, 640.f);
        EXPECT_EQ(director.getVisibleSize().height, 1136.f);
        EXPECT_EQ(Glimmora::game_height, 1136.f);
        // The delegate and the renderer belong to this pass of the loop. Both are detached before
        // they are destroyed, or the engine would keep dangling pointers.
        engine::Application::getInstance().setDelegate(nullptr);
        glimmora::stopRuntime();
        director.setRenderer(nullptr);
    }
}

TEST_F(Lifecycle, AnInterruptedVideoRewardIsPaidOnceAtTheNextLaunch) {
    // Stands for a video that was watched before the game ended without paying out.
    saveBeforeStart([](engine::Store& s) { s.setBool("ud_mv_ad_movie_view", true); });
    start();
    ASSERT_EQ(engine::MessageBox::getShown().size(), 1u);
    EXPECT_EQ(engine::MessageBox::getShown()[0].message, MVLang::lang(148));
    EXPECT_EQ(engine::MessageBox::getShown()[0].title, "");
    EXPECT_EQ(MVGameManager::getInstance()->gold, 1.0);
    // Read with true as the fallback, so the launch must have stored false and not merely left the
    // key out.
    EXPECT_FALSE(engine::Store::getInstance().getBool("ud_mv_ad_movie_view", true));

    restart();  // the key was flushed: nothing is paid twice, even after a kill
    // The list of shown messages survives the restart, so a size of 1 means that the second launch
    // added none.
    EXPECT_EQ(engine::MessageBox::getShown().size(), 1u);
    EXPECT_EQ(MVGameManager::getInstance()->gold, 1.0);
}

TEST_F(Lifecycle, GoingToTheBackgroundStampsTheTimeAndStopsTheFrames) {
    start();
    frames(1);
    int leaving = 0;
    engine::EventDispatcher::getInstance().addCustomEventListener("MV_EVENT_ENTER_BACKGROUND",
                                                                  [&](engine::EventCustom*) { ++leaving; });
    // Drops the launch calls, so the count below covers the background step alone.
    host_->calls.clear();
    glimmora::enterBackground();
    EXPECT_TRUE(engine::Director::getInstance().isAnimationStopped());
    // The clock has not been moved since SetUp, so the stamp is exactly the start time.
    EXPECT_EQ(engine::Store::getInstance().getString("ud_mv_last_time"), "1772359200");
    // The log is moved into the save as the game leaves: its room goes back to the disk.
    const std::string wal = engine::Store::getInstance().path() + "-wal";
    ASSERT_TRUE(fs::exists(wal));
    // The write-ahead log file still exists but has no length: its content was moved into the
    // database and the file cut to zero.
    EXPECT_EQ(fs::file_size(wal), 0u);
    EXPECT_EQ(leaving, 1);
    EXPECT_EQ(host_->count("event status_open_"), 4u);
    EXPECT_EQ(adRequests_.back(), "pauseAd");

    const uint64_t before = engine::Director::getInstance().getTotalFrames();
    // Steps taken while the animation is stopped must not count as frames. After the return, one
    // step adds exactly one.
    frames(5);
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), before);
    glimmora::enterForeground();
    frames(1);
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), before + 1);
}

TEST_F(Lifecycle, TheForegroundPayoutWaitsForTheNextSchedulerPass) {
    hireFriendInSave();
    start();
    frames(1);
    PopupCounter popups;
    glimmora::enterBackground();
    // An hour passes on the clock without a frame, as it would with the game in the background.
    engine::Clock::advance(3600);
    glimmora::enterForeground();
    // Coming back only queues the payout: no popup has been requested yet and work is pending. The
    // next frame runs the queue and raises the request.
    EXPECT_EQ(popups.count, 0);
    EXPECT_GE(engine::MainThreadQueue::getInstance().pendingCount(), 1u);
    frames(1);
    EXPECT_EQ(popups.count, 1);
}

TEST_F(Lifecycle, ATripWithinTheSameSecondPaysNothing) {
    hireFriendInSave();
    start();
    frames(1);
    PopupCounter popups;
    glimmora::enterBackground();
    glimmora::enterForeground();
    // The clock stands still between leaving and returning, so no time was spent away. Two frames
    // give queued work the chance to run, so a late popup would be counted.
    frames(2);
    EXPECT_EQ(popups.count, 0);
}

TEST_F(Lifecycle, EachReturnListensOnceForTheAdSettings) {
    options_.lang = 0;  // the Japanese ad set reacts to the settings
    start();
    auto& events = engine::EventDispatcher::getInstance();
    // The launch registers one listener, and it is gone after the first frame, when the settings
    // have arrived and the ads have been reloaded.
    EXPECT_EQ(events.listenerCount("ad_event_load_adsettings"), 1u);
    frames(1);
    EXPECT_EQ(events.listenerCount("ad_event_load_adsettings"), 0u);
    EXPECT_EQ(adRequests_, (std::vector<std::string>{"getAdSettingData", "reloadAd", "loadInterstitialAd"}));

    // Two trips show that nothing piles up: a listener left over from the first would raise the
    // count to 2 or repeat requests in the second. A return also ends with resetInterstitialAd
    // where the launch used loadInterstitialAd.
    for (int trip = 0; trip < 2; ++trip) {
        SCOPED_TRACE(trip);
        adRequests_.clear();
        glimmora::enterBackground();
        glimmora::enterForeground();
        EXPECT_EQ(events.listenerCount("ad_event_load_adsettings"), 1u);
        frames(1);
        EXPECT_EQ(events.listenerCount("ad_event_load_adsettings"), 0u);
        EXPECT_EQ(adRequests_, (std::vector<std::string>{"pauseAd", "getAdSettingData", "reloadAd",
                                                         "resetInterstitialAd"}));
    }
}

TEST_F(Lifecycle, ARestartLosesWhatWasNeitherFlushedNorRunAndKeepsTheRest) {
    start();
    frames(1);
    MVGameManager::getInstance()->addGold(7);  // saved and flushed by the model
    glimmora::enterBackground();
    // Killed in the background with a value not yet flushed and work still queued.
    engine::Store::getInstance().setInt("unflushed_key", 1);
    bool ran = false;
    engine::MainThreadQueue::getInstance().post([&] { ran = true; });
    // Held here, so a new manager cannot be given the same address.
    engine::RefPtr<MVParticleManager> particlesBefore(MVParticleManager::getInstance());

    restart();
    EXPECT_NE(MVParticleManager::getInstance(), particlesBefore.get()) << "a new process has a new pool";
    EXPECT_FALSE(engine::Application::getInstance().isInBackground());
    EXPECT_FALSE(engine::Director::getInstance().isAnimationStopped());
    EXPECT_FALSE(engine::Store::getInstance().has("unflushed_key"));
    EXPECT_EQ(MVGameManager::getInstance()->gold, 7.0);
    frames(2);
    // The closure posted before the restart was discarded with the old runtime. Two frames of the
    // new one would have run it if the queue had been kept.
    EXPECT_FALSE(ran);
    // A fresh launch is a full one: the host hears the launch calls again.
    EXPECT_EQ(host_->count("setupGoogleAnalytics"), 1u);
}

TEST_F(Lifecycle, TheWorldMapSheetLoadsInTheBackgroundAndAnnouncesItself) {
    // A tiny sheet in an asset folder searched before the pack.
    fs::path assets = dir_ / "assets";
    fs::create_directories(assets / "map/bg");
    // 8 * 8 pixels of 4 bytes each, 256 bytes in all, matching the frame size given in the sheet's
    // description below.
    std::vector<uint8_t> rgba(8 * 8 * 4, 200);
    ASSERT_TRUE(engine::Image::saveRGBA((assets / "map/bg/bg.png").string(), rgba.data(), 8, 8));
    std::ofstream(assets / "map/bg/bg.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>test_field.png</key><dict>
      <key>frame</key><string>{{0,0},{8,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{8,8}</string>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>)";
    options_.assetsDir = assets.string();
    start();
    // The story lies on top in this fresh save, so the harvest scene is taken from the bottom of
    // the stack and not as the running scene.
    auto* scene = dynamic_cast<MVGameScene*>(engine::Director::getInstance().getSceneStack().front().get());
    ASSERT_NE(scene, nullptr);
    // Still false right after the launch: the result of the background load is taken in by later
    // frames.
    EXPECT_FALSE(scene->layer->mapResourcesLoaded);
    // The decode runs on a worker; give it a bounded number of frames to arrive.
    for (int i = 0; i < 2000 && !scene->layer->mapResourcesLoaded; ++i) {
        frames(1);
        // Leaves the worker real time to decode. 2000 passes of at least 2 ms allow 4 seconds or
        // more before the test fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(scene->layer->mapResourcesLoaded);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().hasSpriteFrame("test_field.png"));
}

TEST_F(Lifecycle, TheMusicPausedWhenLeavingGoesOnWhenComingBack) {
    // The silent backend plays any file that exists: the first field's track is enough.
    fs::create_directories(dir_ / "assets/sound/bgm");
    std::ofstream(dir_ / "assets/sound/bgm/00.mp3") << "not really a song";
    options_.assetsDir = (dir_ / "assets").string();
    start();
    frames(1);
    // This first trip is there to get the track playing. The recorded calls are then cleared, so
    // the second trip is judged alone.
    glimmora::enterBackground();
    glimmora::enterForeground();  // the first choice of the run starts the field's track
    frames(1);
    auto& audio = engine::AudioEngine::getInstance();
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());
    audio.clearRecordedCalls();

    glimmora::enterBackground();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    glimmora::enterForeground();
    frames(1);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    std::vector<engine::AudioCall::Kind> kinds;
    // Sound effects are paused and resumed too, so those calls are filtered out. What remains must
    // be one pause and one resume: a play call would mean that the track started over.
    for (const auto& call : audio.getRecordedCalls())
        if (call.kind != engine::AudioCall::Kind::PauseEffects &&
            call.kind != engine::AudioCall::Kind::ResumeEffects)
            kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<engine::AudioCall::Kind>{engine::AudioCall::Kind::PauseMusic,
                                                           engine::AudioCall::Kind::ResumeMusic}));
}

TEST_F(Lifecycle, LaunchAsksForTheServerDocumentsOnlyWhenTodaysAreMissing) {
    // Kind 0 was fetched today (local date), kind 1 on an earlier day.
    const std::string today = engine::Clock::formatLocal(engine::Clock::now(), "%Y-%m-%d");
    saveBeforeStart([&](engine::Store& s) {
        s.setString("UD_MV_SERVER_SETTING_TIME", today);
        s.setString("UD_MV_SERVER_APPSETTING_TIME", "2026-02-28");
    });
    int fetches = 0;
    // Installed before the launch, which makes the requests, and removed right after it because
    // the callback refers to a local counter.
    MVServerSettingUtil::setFetchListener([&fetches](int) { ++fetches; });
    start();
    MVServerSettingUtil::setFetchListener(nullptr);
    // One fetch for two documents: kind 0 carries today's date and is skipped, kind 1 carries the
    // day before and is asked for. Asking does not mark it as fetched, so needFetch(1) stays true.
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(MVServerSettingUtil::needFetch(0));
    EXPECT_TRUE(MVServerSettingUtil::needFetch(1));
    EXPECT_FALSE(MVServerSettingUtil::needFetch(7));  // no such document
}

TEST_F(Lifecycle, AWindowLeftUnfocusedForGoodGoesToTheBackground) {
    hireFriendInSave();
    start();
    frames(1);
    auto& director = engine::Director::getInstance();
    // The desktop's rule over the window the director polls, as the glimmora executable sets it up.
    auto events = std::make_unique<WindowEvents>();
    // Taken before ownership moves into the wrapper. The object itself stays where it is, so the
    // test can go on queuing events through this reference.
    WindowEvents& window = *events;
    auto watched = glimmora::UnfocusedBackgroundWindow::wrap(std::move(events));
    director.setWindow(watched.get());
    auto& app = engine::Application::getInstance();
    PopupCounter popups;
    using Type = engine::InputEvent::Type;
    // The limit in frames at 60 a second. The waits of limitFrames - 60 below therefore end one
    // second short of it.
    const int limitFrames =
        static_cast<int>(glimmora::UnfocusedBackgroundWindow::kUnfocusedBackgroundSeconds * 60.0);

    // A glance at another window is not leaving the game.
    window.send(Type::FocusLost);
    frames(limitFrames - 60);
    window.send(Type::FocusGained);
    frames(1);
    EXPECT_FALSE(app.isInBackground());
    window.send(Type::FocusLost);
    frames(limitFrames - 60);
    EXPECT_FALSE(app.isInBackground()) << "the wait starts again at each loss of focus";

    // Left alone long enough: the whole background sequence runs.
    frames(61);
    EXPECT_TRUE(app.isInBackground());
    EXPECT_TRUE(director.isAnimationStopped());
    EXPECT_EQ(engine::Store::getInstance().getString("ud_mv_last_time"),
              std::to_string(engine::Clock::now()));
    EXPECT_EQ(host_->count("event status_open_stage"), 1u);

    // Clicking the window again is coming back: the time away is paid on the next pass.
    engine::Clock::advance(3600);
    window.send(Type::FocusGained);
    // This frame's poll delivers the focus event and brings the game to the foreground, which
    // queues the payout. The popup request follows in the next frame.
    frames(1);
    EXPECT_FALSE(app.isInBackground());
    frames(1);
    EXPECT_EQ(popups.count, 1);

    // Minimised after going away unfocused: only restoring the window brings the game back.
    window.send(Type::FocusLost);
    frames(limitFrames + 1);
    ASSERT_TRUE(app.isInBackground());
    // The game is already in the background when the window is minimised. From then on regained
    // focus is not enough, and the frame after EnterForeground is the one that brings it back.
    window.send(Type::EnterBackground);
    frames(1);
    window.send(Type::FocusGained);
    frames(1);
    EXPECT_TRUE(app.isInBackground());
    window.send(Type::EnterForeground);
    frames(1);
    EXPECT_FALSE(app.isInBackground());

    // The director holds a plain pointer to the wrapper, which is destroyed when the test returns,
    // so it is cleared first.
    director.setWindow(nullptr);
}

TEST_F(Lifecycle, LaunchRestoresTheSavedVolumes) {
    struct Case {
        bool saved;
        float music, effects;
    } const cases[] = {{false, 1.f, 1.f}, {true, 0.25f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? "saved" : "defaults");
        if (c.saved) {
            saveBeforeStart([&](engine::Store& s) {
                s.setFloat("ud_mv_bgm_volume", c.music);
                s.setFloat("ud_mv_effect_volume", c.effects);
            });
        }
        auto& audio = engine::AudioEngine::getInstance();
        // Half volume matches none of the expected values, so a launch that left the volumes alone
        // would fail in both cases.
        audio.setBackgroundMusicVolume(0.5f);
        audio.setEffectsVolume(0.5f);
        start();
        EXPECT_EQ(audio.getBackgroundMusicVolume(), c.music);
        EXPECT_EQ(audio.getEffectsVolume(), c.effects);
        // Ends this launch before the next case writes its save, which must reach the disk before
        // the game starts again.
        glimmora::stopRuntime();
    }
}

TEST_F(Lifecycle, TheBackgroundEventComesAfterEverythingIsSavedAndReported) {
    start();
    frames(1);
    host_->calls.clear();
    bool stopped = false;
    std::string stamp;
    size_t statusEvents = 0;
    engine::EventDispatcher::getInstance().addCustomEventListener(
        "MV_EVENT_ENTER_BACKGROUND", [&](engine::EventCustom*) {
            // The state is copied while the event is being handled and checked afterwards, so the
            // assertions show what was already done at that moment and not merely by the end of
            // enterBackground().
            stopped = engine::Director::getInstance().isAnimationStopped();
            stamp = engine::Store::getInstance().getString("ud_mv_last_time");
            statusEvents = host_->count("event status_open_");
        });
    glimmora::enterBackground();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(stamp, "1772359200");
    EXPECT_EQ(statusEvents, 4u);
    // Compares the full list, so an additional host call or another order would fail as well.
    EXPECT_EQ(host_->calls, (std::vector<std::string>{
                                "event status_open_stage/done/0/0", "event status_open_style/done/0/0",
                                "event status_open_party/done/0/0", "event status_open_magical/done/0/0"}));
}

TEST_F(Lifecycle, ClosingTheWindowIsLeavingTheTimeAwayIsStored) {
    hireFriendInSave();
    start();
    frames(1);
    // Back from an hour away: the welcome-back popup shows, its amount not collected.
    glimmora::enterBackground();
    engine::Clock::advance(3600);
    glimmora::enterForeground();
    frames(2);
    // The amount offered but not yet collected is kept in the store. It must be above zero, or the
    // comparison at the end would prove nothing.
    const double offered = engine::Store::getInstance().getDouble("UD_MV_UNGET_BACKGROUND_COIN", 0);
    ASSERT_GT(offered, 0.0);
    engine::Clock::advance(30);  // no frame since: only leaving can write this time
    host_->calls.clear();

    auto& director = engine::Director::getInstance();
    WindowEvents window;
    // Queued before the loop starts, so the loop finds the quit event when it polls and returns 0.
    window.send(engine::InputEvent::Type::Quit);
    director.setWindow(&window);
    EXPECT_EQ(glimmora::runMainLoop(), 0);
    // The window is a local object, so the director lets go of it before the runtime is shut down.
    director.setWindow(nullptr);
    // The path is taken while the runtime's store still exists, for opening the file again after
    // shutdown.
    const std::string path = engine::Store::getInstance().path();
    glimmora::quitRuntime();
    EXPECT_FALSE(glimmora::runtimeStarted());
    EXPECT_EQ(host_->count("event status_open_"), 4u) << "the background step ran";

    // A separate store on the same file shows what reached the disk. The stamp must include the
    // last 30 seconds, and the uncollected amount must be the one offered, neither paid out nor
    // increased by leaving.
    engine::Store file(path);
    EXPECT_EQ(file.getString("ud_mv_last_time", ""), std::to_string(engine::Clock::now()));
    EXPECT_DOUBLE_EQ(file.getDouble("UD_MV_UNGET_BACKGROUND_COIN", 0), offered);
}
