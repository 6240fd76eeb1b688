// The developer popup (type 14): opened through the popup dispatch, its status line, each of the
// eight buttons pressed by a tap, the all-reset with the quit after it, and its texts on screen.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#if GLIMMORA_DEBUG_POPUP

#include <filesystem>

#include "Classes/model/MVLotAlbum.h"
#include "Classes/scene/MVPopupDebug.h"
#include "engine/assets/Image.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

// Opens the developer popup through the normal popup request and presses its buttons by taps on
// nodes found by name, as a player would. The tests fill the store first, drop the manager so that
// it reads those values again, then open the popup and compare the manager, the store and the
// status line after each press. The reset test also drops the store, to read back what reached the
// disk, and runs frames to see the delayed quit.
class PopupDebugTest : public PopupTest {
  protected:
    MVPopupDebug* open() {
        auto* popup = dynamic_cast<MVPopupDebug*>(request(MVPopupType::kDebug));
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing;
        // a failed cast therefore comes back as null.
        EXPECT_NE(popup, nullptr);
        frames(1);
        return popup;
    }
    // Buttons are named by their tag, so tag 3 is looked up as "debugButton3".
    void press(MVPopupDebug* popup, int tag) { tapNode(find(popup, "debugButton" + std::to_string(tag))); }
    static engine::Store& store() { return engine::Store::getInstance(); }
};

TEST_F(PopupDebugTest, StatusLineShowsFieldStageAndAlbum) {
    MVLotAlbum album;
    album.setFlag(MVLotAlbum::kStyles, 2, 0);
    album.setFlag(MVLotAlbum::kFriends, 0, 3);
    // The far corner of the friends' table: 30 friends by 20 lots make the 600 shown in the line.
    album.setFlag(MVLotAlbum::kFriends, 29, 19);
    album.setFlag(MVLotAlbum::kEnemies, 54, 7);
    album.save();
    // Field 2 starts at stage 80 and the line counts fields from one, so stage 85 reads as the
    // third map.
    store().setInt("ud_mv_stage_num", 85);
    // A manager already built would keep its old stage; the next getInstance reads the store
    // again.
    MVGameManager::destroyInstance();

    MVPopupDebug* popup = open();
    EXPECT_EQ(popup->statusLabel->getString(),
              "3マップ目 抜いた野菜:85\nプレイヤーくじコンプ状況(1/100)\nなかまーくじコンプ状況(2/600)\n"
              "やさいくじコンプ状況(1/1100)");
}

// Each button by a tap, on the manager's state it changes.
TEST_F(PopupDebugTest, ButtonsChangeTheGameState) {
    // Only three levels are saved: the pair at 1, friend 1 not hired, friend 2 at 3. The indices
    // left out, up to 30, count as 0.
    store().setString("ud_mv_user_party_lv", "1,0,3");
    store().setInt("ud_mv_stage_num", 45);
    MVGameManager::destroyInstance();
    MVGameManager* manager = MVGameManager::getInstance();
    MVPopupDebug* popup = open();

    // Taken at stage 45, before kNextField moves the stage: the acorn button pays ten times this
    // average.
    const double average45 = MVGameManager::getEnemyAverageEen(45);
    press(popup, MVPopupDebug::kAcorns);
    EXPECT_DOUBLE_EQ(manager->coin, 10.0 * average45);

    press(popup, MVPopupDebug::kSeeds);
    EXPECT_DOUBLE_EQ(manager->gold, 100.0);
    // The seeds are saved by the press itself, with no further step.
    EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_gold_count", 0.0), 100.0);

    press(popup, MVPopupDebug::kAutoMode);
    EXPECT_TRUE(manager->isDebugMode);
    // The same button switches the mode off again.
    press(popup, MVPopupDebug::kAutoMode);
    EXPECT_FALSE(manager->isDebugMode);

    // One skill with time left and one with none set: both must come back ready, whatever their
    // clock says.
    manager->skills[2].state = MVSkillData::kRecovering;
    manager->skills[2].time = 500.0;
    manager->skills[5].state = MVSkillData::kRecovering;
    press(popup, MVPopupDebug::kSkillRecovery);
    EXPECT_EQ(manager->skills[2].state, MVSkillData::kReady);
    EXPECT_EQ(manager->skills[5].state, MVSkillData::kReady);

    const int pairLevel = manager->partyLevels[0];
    // One level for every friend, hired or not: index 1 goes from 0 to 1, index 2 from 3 to 4, and
    // index 30, absent from the save, to 1.
    press(popup, MVPopupDebug::kLevelUpFriends);
    EXPECT_EQ(manager->partyLevels[0], pairLevel) << "the pair is no friend";
    EXPECT_EQ(manager->partyLevels[1], 1) << "an unhired friend is hired";
    EXPECT_EQ(manager->partyLevels[2], 4);
    EXPECT_EQ(manager->partyLevels[30], 1);

    // The rest of field 1 (stages 45–79) is paid for and the game stands at the first stage of field 2.
    double rest = 0.0;
    // The stage the game stands at is included and stage 80 is not, which makes 35 stages to pay
    // for.
    for (int s = 45; s < 80; ++s)
        rest += MVGameManager::getEnemyAverageEen(s);
    const double before = manager->coin;
    press(popup, MVPopupDebug::kNextField);
    EXPECT_EQ(manager->stageNum(), 80u);
    EXPECT_EQ(manager->mapNum(), 2);
    // The sum may be added up in another order than here, so the last digits can differ; the
    // tolerance grows with the amounts.
    EXPECT_NEAR(manager->coin, before + rest, before * 1e-9 + rest * 1e-9);
    EXPECT_EQ(store().getInt("ud_mv_stage_num", 0), 80);
    // rfind with position 0 only tries the start of the text, so a result of 0 means the line
    // begins with these words.
    EXPECT_EQ(popup->statusLabel->getString().rfind("3マップ目 抜いた野菜:80\n", 0), 0u)
        << "the line follows";

    manager->enemyMaxHp = manager->enemyHp = 1e6;
    press(popup, MVPopupDebug::kHarvest);
    EXPECT_EQ(manager->enemyHp, 0.0);
}

TEST_F(PopupDebugTest, ResetClearsTheProgressAndQuitsHalfASecondLater) {
    // Every key gets a value other than its reset one, so that a key the reset forgets shows up.
    store().setString("ud_mv_user_party_lv", "5,3");
    store().setString("ud_mv_tutorial_now_index", "0,1,1");
    store().setString("ud_mv_last_time", "1700000000");
    store().setString("UD_MV_SERVER_SETTING_JSON", "{}");
    store().setDouble("ud_mv_coin_count", 5000.0);
    store().setDouble("ud_mv_gold_count", 40.0);
    store().setInt("ud_mv_user_lv", 5);
    store().setInt("ud_mv_user_visual_lv", 2);
    store().setInt("ud_mv_stage_num", 120);
    store().setBool("ud_mv_training_mode", true);
    store().setInt("ud_mv_review_count", 9);
    MVLotAlbum album;
    album.setFlag(MVLotAlbum::kFriends, 1, 1);
    album.save();
    store().setString("ud_mv_bgm_volume_kept", "x");  // not progress: stays
    // Dropped after the store is filled, so that the popup works on a manager holding this
    // progress.
    MVGameManager::destroyInstance();

    MVPopupDebug* popup = open();
    press(popup, MVPopupDebug::kReset);
    popup->closePopup();  // closing meanwhile does not call the quit off
    // The default "unset" tells a key written as empty text from one that is missing; the numbers
    // below do the same with defaults that differ from the value expected.
    for (const char* key :
         {"ud_mv_user_party_lv", "ud_mv_tutorial_now_index", "ud_mv_last_time", "UD_MV_SERVER_SETTING_JSON"})
        EXPECT_EQ(store().getString(key, "unset"), "") << key;
    EXPECT_EQ(store().getDouble("ud_mv_coin_count", -1.0), 0.0);
    EXPECT_EQ(store().getDouble("ud_mv_gold_count", -1.0), 0.0);
    EXPECT_EQ(store().getInt("ud_mv_user_lv", -1), 1);
    EXPECT_EQ(store().getInt("ud_mv_user_visual_lv", -1), 0);
    EXPECT_EQ(store().getInt("ud_mv_stage_num", -1), 0);
    EXPECT_FALSE(store().getBool("ud_mv_training_mode", true));
    EXPECT_EQ(store().getInt("ud_mv_review_count", -1), 0);
    EXPECT_TRUE(store().getData("ud_mv_lot_album").empty());
    EXPECT_EQ(store().getString("ud_mv_bgm_volume_kept", ""), "x");
    // The next access builds the store again from its file, so values held only in memory would be
    // lost here.
    engine::Store::destroyInstance();
    EXPECT_EQ(store().getInt("ud_mv_stage_num", -1), 0) << "flushed to the disk";

    EXPECT_FALSE(director->isQuitRequested());
    // Twenty frames are a third of a second at 60 a second and forty are two thirds, so the quit
    // at 0.5 s falls between the two checks.
    frames(20);
    EXPECT_FALSE(director->isQuitRequested());
    frames(20);
    EXPECT_TRUE(director->isQuitRequested()) << "the app ends 0.5 s after the reset";
}

TEST_F(PopupDebugTest, TextsFitInEveryLanguage) {
    for (eMVLanguage lang : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        // The fixture has a game running already; it is stopped so that the popup is built afresh
        // in the next language.
        stop();
        start(lang);
        const std::string name = langName(lang);
        MVPopupDebug* popup = open();
        frames(2);
        // Every text is measured against the whole 640 by 1136 screen, and a failure lists the
        // ones that stick out.
        const auto overflows = TextFit::findOverflows(popup, engine::Rect(0, 0, 640, 1136));
        EXPECT_TRUE(overflows.empty()) << name << ":\n" << TextFit::describe(overflows);
        const std::filesystem::path shot = std::filesystem::path(POPUP_SHOT_DIR) / ("debug_" + name + ".png");
        // The folder may not exist on the first run, and saving the picture needs it.
        std::filesystem::create_directories(shot.parent_path());
        const Frame f = grab();
        EXPECT_TRUE(engine::Image::saveRGBA(shot.string(), f.rgba.data(), f.w, f.h));
    }
}

}  // namespace

#endif  // GLIMMORA_DEBUG_POPUP
