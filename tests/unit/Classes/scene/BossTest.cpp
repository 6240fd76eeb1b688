// Bosses in the harvest scene: the intro that holds pulls and the clock, the time running out into
// the defeat popup, giving up into training and challenging again, the next-boss signs, and the
// field change after a field's last boss (white flash and name on odd fields, the story on even).
#include <functional>
#include <string>

#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVPopupLose.h"
#include "Classes/ui/MVUIGame.h"
#include "engine/assets/Texture2D.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Label.h"
#include "tests/unit/Classes/scene/SceneTestSupport.h"

namespace {

// Plays bosses in the running harvest scene. A test saves a stage, starts the scene from it and
// steps frames until a condition holds, then reads the manager, the scene's nodes, the popups
// asked for and the counted events.
class Boss : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Every tutorial read: none opens in the middle of a fight.
        store().setString("ud_mv_tutorial_now_index", "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0");
        store().flush();
        auto& events = engine::EventDispatcher::getInstance();
        // The name is captured by value, so each listener counts under its own key after the loop
        // has moved on.
        for (const char* name : {MVEvent::kEndAppearBoss, MVEvent::kLoseBossBattle, MVEvent::kWinBossBattle})
            events.addCustomEventListener(name, [this, name](engine::EventCustom*) { ++raised[name]; });
    }

    // The stage and the training flag go into the store before startScene(), because the scene
    // starts from the saved values.
    void startAt(unsigned stage, bool training = false) {
        store().setInt("ud_mv_stage_num", int(stage));
        store().setBool("ud_mv_training_mode", training);
        store().flush();
        startScene();
    }

    // Steps frames until `done` holds or `limit` seconds of game time have passed.
    bool runUntil(const std::function<bool()>& done, float limit) {
        // The condition is tested before a frame is stepped, so one that already holds costs no
        // time. The test after the loop catches a condition met on the last frame. A limit of 10 s
        // gives 600 frames.
        for (int i = 0; i < int(limit * 60.f); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // Also false while no intro effect exists, so endIntro() returns at once when there is nothing
    // to wait for.
    bool introShown() const { return layer->bossEffect != nullptr && layer->bossEffect->isVisible(); }
    void endIntro() {
        // A fatal assertion inside a helper leaves the helper, not the calling test, which goes on
        // to its next line.
        ASSERT_TRUE(runUntil([this] { return !introShown(); }, 10.f));
    }

    // Looks at the layer's direct children and gives null when no defeat popup is open, so callers
    // assert on it before use.
    MVPopupLose* losePopup() const {
        for (engine::Node* child : layer->getChildren())
            if (auto* lose = dynamic_cast<MVPopupLose*>(child)) return lose;
        return nullptr;
    }
    engine::Node* named(const std::string& name) const { return layer->getChildByName(name); }
    static std::string texture(const engine::Sprite* sprite) {
        // A missing sprite or texture gives an empty path, which fails the comparison instead of
        // crashing the test.
        return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
    }
    // The eight background sprites stand in pairs, two copies per scenery layer, so index 6 is the
    // first copy of the fourth layer, the sky.
    std::string skyPicture() const { return texture(layer->backgroundSprites[6].get()); }

    // Began and ended share touch id 0 and one position with no frame between them, so the
    // dispatcher sees a complete tap.
    static void tapScreen(const engine::Vec2& at) {
        auto& touches = engine::TouchDispatcher::getInstance();
        touches.touchBegan(0, at);
        touches.touchEnded(0, at);
    }

    // Looking up an event that was not raised yields 0, so tests can compare without checking for
    // the key.
    std::map<std::string, int> raised;
};

TEST_F(Boss, TheIntroBlocksPullsAndHoldsTheClockThenTheFightRuns) {
    startAt(9);
    ASSERT_TRUE(gm()->isBossStage);
    EXPECT_TRUE(layer->enemy->isBoss);
    EXPECT_TRUE(introShown());
    // The same flag holds back both the pulls and the clock until the intro ends.
    EXPECT_TRUE(gm()->isSettled);
    const double hp = gm()->enemyHp;
    tap();
    frames(1);
    EXPECT_EQ(gm()->enemyHp, hp) << "a tap during the intro does not pull";
    EXPECT_EQ(busyTapEffects(), 1) << "but shows its effect";
    seconds(1.f);
    // An exact comparison is fine here, since a held clock is not touched at all.
    EXPECT_EQ(gm()->bossTimeLeft, 20.0);
    EXPECT_EQ(raised[MVEvent::kEndAppearBoss], 0);

    endIntro();
    EXPECT_EQ(raised[MVEvent::kEndAppearBoss], 1);
    EXPECT_FALSE(gm()->isSettled);
    seconds(1.f);
    EXPECT_LT(gm()->bossTimeLeft, 20.0);
    // One second should leave about 19. The bound gives some slack but fails if two seconds are
    // taken.
    EXPECT_GT(gm()->bossTimeLeft, 18.0);
    tap();
    EXPECT_LT(gm()->enemyHp, hp);
}

TEST_F(Boss, TheBannerIsTheBigOneOnlyOnTheFieldsLastBoss) {
    struct Case {
        unsigned stage;
        const char* banner;
    } cases[] = {{9, "effect/boss/middle"},
                 {29, "effect/boss/middle"},
                 {39, "effect/boss/big"},
                 {79, "effect/boss/big"}};
    for (const Case& c : cases) {
        gm()->stageNum(c.stage);
        // The scene is built in the first round only. Later rounds set the number and reload
        // within the same scene.
        if (layer == nullptr) startAt(c.stage);
        gm()->loadStageData();
        // The banner, the child with tag 100, may appear some time into the intro, so the wait
        // covers both its existence and its visibility.
        ASSERT_TRUE(runUntil(
            [this] {
                return layer->bossEffect->getChildByTag(100) != nullptr &&
                       layer->bossEffect->getChildByTag(100)->isVisible();
            },
            10.f))
            << c.stage;
        auto* banner = dynamic_cast<engine::Sprite*>(layer->bossEffect->getChildByTag(100));
        // The picture depends on the language, hence the English suffix. Searching within the path
        // ignores the folders in front of it.
        EXPECT_NE(texture(banner).find(std::string(c.banner) + "_en.png"), std::string::npos)
            << c.stage << ": " << texture(banner);
        // The intro has to be over before the next round, or that round could find this stage's
        // banner still showing.
        endIntro();
    }
}

TEST_F(Boss, TimeRunningOutAsksForTheDefeatPopupOnceAndTheClockStopsAtZero) {
    // Frames of every length, one of them longer than the whole time limit: the clock never shows
    // less than nothing and the popup is asked for once.
    for (float dt : {1.f / 60.f, 0.5f, 25.f}) {
        // Cleared per round, so the count of one below belongs to this frame length alone.
        popups.clear();
        if (layer == nullptr) startAt(9);
        gm()->stageNum(9);
        gm()->loadStageData();
        endIntro();
        const int before = int(std::count(popups.begin(), popups.end(), MVPopupType::kLose));
        EXPECT_EQ(before, 0);
        // Goes well past the 20 s limit: 0.5 s gives 62 steps or 31 s, and 25 s gives 3 steps. The
        // steps after the defeat would reveal a second request or a clock below 0.
        for (int i = 0; i < int(30.f / dt) + 2; ++i)
            director()->stepFrames(1, dt);
        EXPECT_EQ(gm()->bossTimeLeft, 0.0) << dt;
        EXPECT_TRUE(gm()->isSettled);
        EXPECT_EQ(std::count(popups.begin(), popups.end(), MVPopupType::kLose), 1) << dt;
        ASSERT_NE(losePopup(), nullptr);
        const double hp = gm()->enemyHp;
        tap();
        EXPECT_EQ(gm()->enemyHp, hp) << "no pulls once the time is up";
        // Removed so that losePopup() finds the next round's popup and not this one.
        losePopup()->removeFromParent();
    }
}

// The fight's last frame: a pull that leaves the boss at 0 wins it, even though the clock would run
// out in that same frame; one that leaves it a hit point loses it.
TEST_F(Boss, APullOnTheLastFrameThatEmptiesTheBossWinsIt) {
    struct Case {
        const char* what;
        double hpLeft;  // after the pull
        bool won;
    };
    const Case cases[] = {{"one hit point short", 1.0, false}, {"pulled to 0", 0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raised.clear();
        popups.clear();
        if (layer == nullptr) startAt(9);
        gm()->stageNum(9);
        gm()->loadStageData();
        endIntro();
        // With criticals off, a pull takes exactly playerAtk, so one tap leaves hpLeft: 1 in the
        // first case, 0 in the second.
        gm()->enemyHp = gm()->playerAtk + c.hpLeft;
        gm()->criticalRate = 0;
        gm()->bossTimeLeft = 1.0 / 120.0;  // less than one frame left
        tap();
        // The pull counts at the tap, before a frame is stepped. The frame below then has to
        // decide between an emptied boss and a clock with 1/120 s left, which a frame of 1/60 s
        // uses up.
        ASSERT_EQ(gm()->enemyHp, c.hpLeft);
        frames(1);
        EXPECT_EQ(std::count(popups.begin(), popups.end(), MVPopupType::kLose), c.won ? 0 : 1);
        if (c.won) {
            // The win is not raised in the deciding frame itself but some frames later, so the
            // test waits for it. The missing defeat popup has already been checked.
            EXPECT_TRUE(runUntil([this] { return raised[MVEvent::kWinBossBattle] == 1; }, 5.f));
            EXPECT_EQ(gm()->stageNum(), 10u);
            seconds(8.f);  // the celebration and the walk on
        } else {
            EXPECT_EQ(gm()->bossTimeLeft, 0.0);
            ASSERT_NE(losePopup(), nullptr);
            losePopup()->removeFromParent();
        }
    }
}

TEST_F(Boss, GivingUpTrainsOnOrdinaryVegetablesWithTheStagesHitPointsAndAChallengeBringsTheBossBack) {
    startAt(9);
    endIntro();
    // One second more than the 20 s limit of stage 9.
    seconds(21.f);
    MVPopupLose* lose = losePopup();
    ASSERT_NE(lose, nullptr);
    lose->giveUp();
    seconds(0.5f);
    EXPECT_EQ(raised[MVEvent::kLoseBossBattle], 1);
    EXPECT_TRUE(gm()->isTrainingMode);
    EXPECT_FALSE(gm()->isBossStage);
    EXPECT_FALSE(layer->enemy->isBoss);
    // Training takes the hit points that getEnemyHp() gives for the stage and starts at the full
    // amount.
    EXPECT_EQ(gm()->enemyMaxHp, MVGameManager::getEnemyHp(9));
    EXPECT_EQ(gm()->enemyHp, gm()->enemyMaxHp);
    EXPECT_EQ(gm()->stageNum(), 9u);
    // The signs are moved out of the way at x = -640, since no boss walk lies ahead while training
    // stays on stage 9.
    for (engine::Sprite* sign : layer->nextBossSigns)
        EXPECT_EQ(sign->getPositionX(), -640.f);
    EXPECT_FALSE(layer->ui->timeGauge.frame->isVisible());
    EXPECT_EQ(std::count(popups.begin(), popups.end(), MVPopupType::kTips), 1) << "advice below stage 400";

    // The challenge from the HUD: the boss itself stands under its intro at once.
    for (engine::Node* child : std::vector<engine::Node*>(layer->getChildren()))
        if (dynamic_cast<MVPopupBase*>(child) != nullptr) child->removeFromParent();
    gm()->retryBoss();
    // A single frame is enough: the boss replaces the training vegetable under the intro, not
    // after it.
    frames(1);
    EXPECT_TRUE(gm()->isBossStage);
    EXPECT_TRUE(layer->enemy->isBoss);
    EXPECT_EQ(layer->enemy->enemyId, mapTemplates[0].boss);
    EXPECT_TRUE(introShown());
    EXPECT_EQ(gm()->bossTimeLeft, 20.0);
}

TEST_F(Boss, TheSignStandsBeforeEachBossAndLeavesOnTheWalkToIt) {
    startAt(7);
    for (engine::Sprite* sign : layer->nextBossSigns)
        EXPECT_EQ(sign->getPositionX(), -613.f);
    // Harvest 7 → walk to 8: the signs come in and stop on screen.
    gm()->openEnemy(layer->enemy->enemyId);
    // Writing 0 takes the place of the pulls. The actor notices it on a later frame and starts the
    // harvest.
    gm()->enemyHp = 0.0;
    // The stage number changes before the walk is over, so the test also waits for the walk to end
    // and for the new vegetable to accept pulls.
    ASSERT_TRUE(
        runUntil([this] { return gm()->stageNum() == 8 && !layer->isRunning && !gm()->isSettled; }, 5.f));
    frames(2);  // the walk's last step
    for (engine::Sprite* sign : layer->nextBossSigns) {
        // A walk moves the signs by one screen width of 640: -613 + 640 = 27 here, and 27 + 640 =
        // 667 after the next walk.
        EXPECT_EQ(sign->getPositionX(), 27.f);
        EXPECT_TRUE(sign->isVisible());
        EXPECT_EQ(sign->getOpacity(), 255);
    }
    EXPECT_EQ(layer->nextBossSigns[0]->getPositionY(), 758.f);
    EXPECT_EQ(layer->nextBossSigns[1]->getPositionY(), 465.f);
    // Harvest 8 → walk to the boss: they move on and fade out.
    gm()->openEnemy(layer->enemy->enemyId);
    gm()->enemyHp = 0.0;
    // The boss stage marks the arrival. By then the signs have moved out to the right and faded,
    // so they don't stand beside the boss.
    ASSERT_TRUE(runUntil([] { return gm()->isBossStage; }, 5.f));
    frames(2);  // the walk's last step
    for (engine::Sprite* sign : layer->nextBossSigns) {
        EXPECT_EQ(sign->getPositionX(), 667.f);
        EXPECT_EQ(sign->getOpacity(), 0);
    }
}

TEST_F(Boss, AMiddleBossWinDarkensBehindItsEffectAndWalksOn) {
    startAt(9);
    endIntro();
    gm()->openEnemy(layer->enemy->enemyId);
    gm()->enemyHp = 0.0;
    ASSERT_TRUE(runUntil([this] { return layer->winEffect->isVisible(); }, 5.f));
    EXPECT_EQ(raised[MVEvent::kWinBossBattle], 1);
    EXPECT_EQ(gm()->stageNum(), 10u);
    // The pause spans the win effect and the walk after it, and is lifted once the walk has ended.
    EXPECT_TRUE(gm()->transitionPause);
    EXPECT_TRUE(layer->darkOverlay->isVisible());
    // Far below the 70 used for a field's last boss, which gets no dark overlay.
    EXPECT_EQ(layer->winEffect->getLocalZOrder(), -27);
    ASSERT_TRUE(runUntil([this] { return !layer->winEffect->isVisible(); }, 10.f));
    EXPECT_FALSE(layer->darkOverlay->isVisible());
    // The walk starts when the effect has gone, and a single win must start a single walk.
    EXPECT_EQ(walksStarted(), 1);
    ASSERT_TRUE(runUntil([this] { return !layer->isRunning; }, 3.f));
    EXPECT_FALSE(gm()->transitionPause);
    EXPECT_FALSE(gm()->isBossStage);
    // Stage 10 is still in field 0 (10 / 40), so the sky picture must not change.
    EXPECT_EQ(gm()->mapNum(), 0);
    EXPECT_NE(skyPicture().find("bg/00/sky.png"), std::string::npos) << "the field stays";
}

// The last boss of a field beaten: the stage is now the first of field `map`.
class FieldChange : public Boss, public ::testing::WithParamInterface<int> {};

TEST_P(FieldChange, OddFieldsFlashWhiteAndShowTheNameEvenFieldsTellTheStory) {
    const int map = GetParam();
    const int fields = int(mapTemplates.size());
    // The map number keeps counting while the pictures repeat: with 20 fields, map 21 shows field
    // 1.
    const int field = map % fields;
    // The last stage of the field before: map 2 starts at stage 79, and the win moves on to 80 = 2
    // * 40.
    startAt(unsigned(map * 40 - 1));
    endIntro();
    gm()->openEnemy(layer->enemy->enemyId);
    gm()->enemyHp = 0.0;
    ASSERT_TRUE(runUntil([this] { return layer->winEffect->isVisible(); }, 5.f));
    // The number has moved on while the win effect still plays over the old scenery.
    EXPECT_EQ(gm()->mapNum(), map);
    EXPECT_FALSE(layer->darkOverlay->isVisible()) << "a field's last boss is not darkened";
    EXPECT_EQ(layer->winEffect->getLocalZOrder(), 70);
    // The new field's four backgrounds load while the win effect plays; the change then shows them.
    char sky[32];
    std::snprintf(sky, sizeof sky, "bg/%02d/sky.png", field);
    ASSERT_EQ(layer->nextBackgrounds.size(), 4u);
    // Keeps its own reference, because the list is emptied when the change happens. Comparing
    // pointers later shows that the sprite uses this very texture.
    const engine::RefPtr<engine::Texture2D> nextSky = layer->nextBackgrounds[3];
    EXPECT_NE(nextSky->getPath().find(sky), std::string::npos) << nextSky->getPath();
    ASSERT_TRUE(runUntil([this] { return !layer->winEffect->isVisible(); }, 10.f));
    EXPECT_TRUE(gm()->transitionPause);
    // The choice goes by the map number's parity. With an even number of fields the wrapped field
    // has the same parity.
    if (map % 2 == 1) {
        auto* flash = dynamic_cast<engine::Sprite*>(named("whiteFlash"));
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->getLocalZOrder(), 203);
        EXPECT_EQ(named("storyIntro"), nullptr);
        // By the time the name appears, the new scenery must already be in place and the next
        // vegetable up.
        ASSERT_TRUE(runUntil([this] { return named("stageName") != nullptr; }, 1.f));
        EXPECT_NE(skyPicture().find(sky), std::string::npos) << skyPicture();
        EXPECT_EQ(layer->backgroundSprites[6]->getTexture(), nextSky.get());
        EXPECT_TRUE(layer->nextBackgrounds.empty()) << "the sprites hold them now";
        auto* name = dynamic_cast<engine::Label*>(named("stageName"));
        EXPECT_EQ(name->getString(), gm()->getMapData(field).name);
        EXPECT_EQ(name->getPosition(), engine::Vec2(320.f, 568.f));
        EXPECT_FALSE(gm()->transitionPause) << "the next vegetable is up";
        // Long enough for the flash, the name and its shade to remove themselves. The stack still
        // holds one scene, so no story was opened.
        seconds(3.f);
        EXPECT_EQ(named("whiteFlash"), nullptr);
        EXPECT_EQ(named("stageName"), nullptr);
        EXPECT_EQ(named("stageNameShade"), nullptr);
        EXPECT_EQ(director()->getSceneStack().size(), 1u);
        return;
    }
    EXPECT_EQ(named("whiteFlash"), nullptr);
    ASSERT_NE(named("storyIntro"), nullptr);
    // The story is pushed on top once its intro has played, with the harvest scene waiting beneath
    // it. Two scenes on the stack mean that it is open.
    ASSERT_TRUE(runUntil([] { return director()->getSceneStack().size() == 2; }, 10.f));
    auto* story = dynamic_cast<MVStoryScene*>(director()->getRunningScene());
    ASSERT_NE(story, nullptr);
    MVStorySceneLayer* pages = nullptr;
    for (engine::Node* child : story->getChildren())
        if (auto* l = dynamic_cast<MVStorySceneLayer*>(child)) pages = l;
    ASSERT_NE(pages, nullptr);
    // Field 2 gives chapter 1 and field 4 chapter 2. Field 0, reached at map 20, would give 0 and
    // takes chapter 10 instead.
    const int chapter = field / 2 == 0 ? 10 : field / 2;
    EXPECT_EQ(pages->chapter, chapter) << "field " << field;
    // The field changes beneath the story, so the new scenery is ready when the player returns.
    EXPECT_NE(skyPicture().find(sky), std::string::npos) << skyPicture();
    EXPECT_EQ(layer->backgroundSprites[6]->getTexture(), nextSky.get());
    EXPECT_TRUE(layer->nextBackgrounds.empty()) << "the sprites hold them now";

    // Page through to the end: back in the field, its name shown.
    for (int i = 0; i < 40 && director()->getSceneStack().size() == 2; ++i) {
        engine::Button* forward = pages->buttons[1];
        // Touches are given in world coordinates, so the button's centre is converted from its own
        // space first.
        tapScreen(forward->convertToWorldSpace(
            engine::Vec2(forward->getContentSize().width / 2.f, forward->getContentSize().height / 2.f)));
        frames(2);
    }
    ASSERT_EQ(director()->getSceneStack().size(), 1u);
    EXPECT_FALSE(gm()->transitionPause);
    EXPECT_NE(named("stageName"), nullptr);
    frames(2);
    EXPECT_EQ(named("storyIntro"), nullptr) << "the intro has gone";
}

// Fields 1 and 3 flash; 2 and 4 show chapters 1 and 2; 20 wraps to field 0 and 21 to field 1.
INSTANTIATE_TEST_SUITE_P(Maps, FieldChange, ::testing::Values(1, 2, 3, 4, 20, 21, 22));

}  // namespace

namespace {

// Every field's name, in every language, fits the screen when it is announced.
TEST_F(Boss, EveryFieldNameFitsTheScreenInEveryLanguage) {
    // Stage 40 is an ordinary stage, so no boss intro runs. The loop then changes just the number,
    // from which showStageName() takes the field.
    startAt(40);
    for (eMVLanguage lang : {eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese}) {
        MVUtil::setLang(lang);
        for (int field = 0; field < int(mapTemplates.size()); ++field) {
            gm()->stageNum(unsigned(field * 40));
            layer->showStageName();
            auto* name = dynamic_cast<engine::Label*>(named("stageName"));
            ASSERT_NE(name, nullptr);
            // World corners include the label's position, anchor and scale, which its content size
            // alone would miss.
            const engine::Vec2 left = name->convertToWorldSpace(engine::Vec2(0, 0));
            const engine::Vec2 right = name->convertToWorldSpace(
                engine::Vec2(name->getContentSize().width, name->getContentSize().height));
            // An unmeasured label of width 0 would pass both edge checks below, so a real width is
            // required first.
            EXPECT_GT(right.x - left.x, 50.f) << "the name is measured";
            EXPECT_GE(left.x, 0.f) << "field " << field << " lang " << lang;
            EXPECT_LE(right.x, 640.f) << "field " << field << " lang " << lang;
            EXPECT_EQ(name->getString(), gm()->getMapData(field).name);
            EXPECT_EQ(named("stageNameShade")->getOpacity(), 150);
            // The name must be gone before the next round, where the look-up by name could
            // otherwise return the old label.
            seconds(2.5f);
            EXPECT_EQ(named("stageName"), nullptr) << "gone after its 2 s and fade";
        }
    }
    // The language is set through a static call and not held by the fixture, so English is put
    // back by hand.
    MVUtil::setLang(eMVLanguageEnglish);
}

}  // namespace

namespace {

// The scenery is an endless strip: after any number of walks each layer's two copies stand one
// width apart and together cover the screen.
TEST_F(Boss, EachSceneryLayerKeepsItsTwoCopiesEdgeToEdgeOverTheScreen) {
    startAt(0);
    ASSERT_EQ(layer->backgroundSprites.size(), 8u);
    // Eight walks lead from stage 0 to stage 8, and the boss stands on 9.
    for (int walk = 1; walk <= 8; ++walk) {  // the ordinary stages before the first boss
        gm()->openEnemy(layer->enemy->enemyId);
        gm()->enemyHp = 0.0;
        ASSERT_TRUE(runUntil([this, walk] { return walksStarted() == walk && !layer->isRunning; }, 6.f))
            << "walk " << walk;
        frames(2);
        for (size_t layerIndex = 0; layerIndex < 4; ++layerIndex) {
            // Copies sit side by side in the list: layer 0 uses sprites 0 and 1, layer 3 uses 6
            // and 7.
            engine::Sprite* a = layer->backgroundSprites[layerIndex * 2].get();
            engine::Sprite* b = layer->backgroundSprites[layerIndex * 2 + 1].get();
            const float width = a->getContentSize().width;
            // Which copy stands on the left can change as the strip moves on, so the two are
            // sorted by position first.
            const float left = std::min(a->getPositionX(), b->getPositionX());
            const float right = std::max(a->getPositionX(), b->getPositionX());
            // A larger distance would show a gap and a smaller one an overlap. The tolerance
            // absorbs float rounding over many small moves.
            EXPECT_NEAR(right - left, width, 0.01f) << "walk " << walk << " layer " << layerIndex;
            // The strip runs from the left copy's x to the right copy's x plus one width, and must
            // span the screen from 0 to 640.
            EXPECT_LE(left, 0.01f) << "walk " << walk << " layer " << layerIndex;
            EXPECT_GE(right + width, 639.99f) << "walk " << walk << " layer " << layerIndex;
            EXPECT_EQ(a->getPositionY(), b->getPositionY());
            EXPECT_EQ(a->getLocalZOrder(), b->getLocalZOrder());
        }
    }
}

}  // namespace
