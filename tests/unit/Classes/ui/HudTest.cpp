// The HUD read from the game manager every frame: gauges, balances, skill buttons and their
// presses, the band that keeps taps off the harvest, and the cost of a steady frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Classes/model/MVPopupTypes.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVUIHelpers.h"
#include "Classes/ui/MVUIMiniMap.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Label.h"
#include "tests/unit/Classes/ui/UiTestSupport.h"

namespace {

// Most tests write the manager's fields directly, let the HUD update and then read its nodes.
// Calling hud->update() alone applies the new values without running a frame; frames() is used
// where actions, touches or drawing matter.
class Hud : public UiTest {
  protected:
    engine::Button* skillButton(int i) { return hud->skillButtons[size_t(i)].get(); }
    static std::string normalPicture(engine::Button* button) {
        return pictureOf(button->getNormalRenderer());
    }
    // Centre of skill button i on the screen: six 90-point buttons 12 apart from x 20, at A + 120.
    static engine::Vec2 skillButtonCentre(int i) {
        // 45 is half a button and 102 is its width plus the gap, so skill 2 has its centre at
        // (269, 265).
        return {20.f + 45.f + 102.f * float(i), 100.f + 120.f + 45.f};
    }
};

// The width is 377 times value/max, held between 0 and 377: 50/100 gives 188.5, -4/10 gives 0 and
// 20/10 stays at 377. A maximum of 0 must give an empty bar, not a division result.
TEST_F(Hud, GaugeWidthsFollowTheManagerInDoublePrecisionAndNeverGoBad) {
    buildScreen(true, false);
    struct Case {
        double value, max;
        float width;
    } cases[] = {
        {1.0, 3.0, float(377.0 * (1.0 / 3.0))},
        {50.0, 100.0, 188.5f},
        {100.0, 100.0, 377.f},
        {1e300, 3e300, float(377.0 / 3.0)},  // a float division would overflow
        {5.0, 0.0, 0.f},                     // no maximum yet
        {-4.0, 10.0, 0.f},
        {20.0, 10.0, 377.f},
    };
    for (const auto& c : cases) {
        gm()->enemyHp = c.value;
        gm()->enemyMaxHp = c.max;
        // Both gauges get the same pair, so one table of cases covers the hit points and the
        // timer.
        gm()->bossTimeLeft = c.value;
        gm()->bossTimeLimit = c.max;
        hud->update();
        EXPECT_FLOAT_EQ(hud->hpGauge.bar->getTextureRect().size.width, c.width) << c.value << "/" << c.max;
        EXPECT_FLOAT_EQ(hud->timeGauge.bar->getTextureRect().size.width, c.width) << c.value << "/" << c.max;
    }
}

TEST_F(Hud, GaugesShowWhileAVegetableStandsAndTheTimerOnlyInABossFight) {
    buildScreen(true, false);
    struct Case {
        // The four rows are all combinations of the two flags. Hit points show unless the fight is
        // settled; the timer also needs a boss stage.
        bool boss, settled, hpShown, timeShown;
    } cases[] = {{false, false, true, false},
                 {true, false, true, true},
                 {true, true, false, false},
                 {false, true, false, false}};
    for (const auto& c : cases) {
        gm()->isBossStage = c.boss;
        gm()->isSettled = c.settled;
        gm()->bossTimeLeft = 12.34;
        gm()->bossTimeLimit = 20.0;
        hud->update();
        // The casts bring members of different node types to one pointer type, which the braced
        // list needs.
        for (engine::Node* n : {(engine::Node*)hud->hpGauge.frame, (engine::Node*)hud->hpGauge.bar,
                                (engine::Node*)hud->hpGauge.back, (engine::Node*)hud->hpGauge.icon})
            EXPECT_EQ(n->isVisible(), c.hpShown)
                << n->getName() << " boss " << c.boss << " settled " << c.settled;
        for (engine::Node* n : {(engine::Node*)hud->timeGauge.frame, (engine::Node*)hud->timeGauge.bar,
                                (engine::Node*)hud->timeGauge.back, (engine::Node*)hud->timeGauge.icon,
                                (engine::Node*)hud->timeGauge.label})
            EXPECT_EQ(n->isVisible(), c.timeShown)
                << n->getName() << " boss " << c.boss << " settled " << c.settled;
    }
    // The last case has hidden the label, but its text can still be read: 12.34 is shown with one
    // decimal.
    EXPECT_EQ(hud->timeGauge.label->getString(), "12.3");
}

TEST_F(Hud, BalancesAndHitPointsAreShownFormatted) {
    buildScreen(true, false);
    gm()->setNowCoin(1234567.0);
    gm()->addGold(42.0);
    gm()->enemyHp = 2500.0;
    frames(1);
    EXPECT_EQ(hud->statusLabels[1]->getString(), pz_utils::formatText(1234567.0));
    // The expected text comes from the manager's balance and not from 42, so the check holds
    // whatever the balance was before.
    EXPECT_EQ(hud->statusLabels[0]->getString(), pz_utils::formatText(gm()->gold));
    EXPECT_EQ(hud->hpGauge.label->getString(), pz_utils::formatText(2500.0));

    // A balance of many digits shrinks rather than running over its icon.
    for (double coin : {1e40, 123.0}) {
        // 1e40 is the balance that has to shrink; 123 then goes through the same label, which must
        // still clear the icon.
        gm()->setNowCoin(coin);
        frames(15);  // past the icon's bounce
        engine::Label* label = hud->statusLabels[1].get();
        // A bounding box includes the node's scale, so the icon must be at rest or its right edge
        // would move with the bounce.
        EXPECT_GE(label->getBoundingBox().getMinX(), hud->statusIcons[1]->getBoundingBox().getMaxX())
            << label->getString();
    }
}

TEST_F(Hud, TimerBlinksBelowFiveSecondsOnceAndStopsWhenTimeReturns) {
    buildScreen(true, false);
    gm()->isBossStage = true;
    gm()->bossTimeLimit = 20.0;
    // The limit itself does not blink: 5.0 starts nothing, while 4.99 below does.
    gm()->bossTimeLeft = 5.0;
    hud->update();
    EXPECT_EQ(hud->timeGauge.bar->getActionByTag(MVUIGame::kBlinkActionTag), nullptr);

    gm()->bossTimeLeft = 4.99;
    hud->update();
    engine::Action* blink = hud->timeGauge.bar->getActionByTag(MVUIGame::kBlinkActionTag);
    ASSERT_NE(blink, nullptr);
    frames(30);  // the HUD is updated every frame; the same blink keeps running
    // Comparing the pointer shows that the action was not replaced. A blink restarted on every
    // update would never get past its first step.
    EXPECT_EQ(hud->timeGauge.bar->getActionByTag(MVUIGame::kBlinkActionTag), blink);
    EXPECT_EQ(hud->timeGauge.bar->getNumberOfRunningActions(), 1u);

    gm()->bossTimeLeft = 20.0;
    hud->update();
    EXPECT_EQ(hud->timeGauge.bar->getNumberOfRunningActions(), 0u);
    // An action stopped halfway leaves the node as it last set it, so the bar's normal colour has
    // to be put back as well.
    EXPECT_TRUE(hud->timeGauge.bar->getColor() == engine::Color3B(34, 172, 134));
}

// The states are set before the HUD is built (a restart mid-recovery) and then changed.
TEST_F(Hud, SkillButtonsShowEachState) {
    // Skills 0 and 1 are not learned and differ only in cost, 2 is ready, 3 active and 4
    // recovering, so one build of the HUD covers every look.
    gm()->skills[0].level = 0;  // cost 500
    gm()->skills[1].level = 0;  // cost 1250
    gm()->skills[2].level = 1;
    gm()->skills[2].state = MVSkillData::kReady;
    gm()->skills[3].level = 1;
    gm()->skills[3].state = MVSkillData::kActive;
    // Times are cut to whole seconds, not rounded: 65.7 reads "01:05" and 599.9 reads "09:59".
    gm()->skills[3].time = 65.7;
    gm()->skills[4].level = 1;
    gm()->skills[4].state = MVSkillData::kRecovering;
    gm()->skills[4].time = 599.9;
    // A balance equal to the cost is enough, so skill 1 must already look affordable.
    gm()->setNowCoin(1250.0);  // exactly skill 1's cost
    buildScreen(true, false);

    struct Case {
        int skill;
        const char* normal;
        const char* icon;
        bool open;
        const char* timer;  // nullptr: hidden
        engine::Color3B timerColor;
        int iconOpacity;
    } cases[] = {
        {0, "ui/magical/btn_ok.png", "ui/magical/unopened.png", true, nullptr, {}, 255},
        {1, "ui/magical/btn_ok.png", "ui/magical/unopened.png", true, nullptr, {}, 255},
        {2, "ui/magical/btn.png", "skill/02/icon.png", false, nullptr, {}, 255},
        {3, "ui/magical/btn_on.png", "skill/03/icon.png", false, "01:05", {34, 172, 134}, 255},
        {4, "ui/magical/btn_wait.png", "skill/04/icon.png", false, "09:59", {63, 28, 26}, 100},
    };
    for (const auto& c : cases) {
        engine::Button* button = skillButton(c.skill);
        EXPECT_TRUE(endsWith(normalPicture(button), c.normal)) << c.skill << ": " << normalPicture(button);
        auto* icon = button->getChildByName("icon");
        EXPECT_TRUE(endsWith(pictureOf(icon), c.icon)) << c.skill << ": " << pictureOf(icon);
        EXPECT_EQ(icon->getOpacity(), c.iconOpacity) << c.skill;
        EXPECT_EQ(button->getChildByName("addOkLabel")->isVisible(), c.open) << c.skill;
        auto* timer = button->getChildByName<engine::Label*>("label");
        EXPECT_EQ(timer->isVisible(), c.timer != nullptr) << c.skill;
        // Text and colour are compared only where a timer is expected; the nullptr rows need only
        // be hidden.
        if (c.timer != nullptr) {
            EXPECT_EQ(timer->getString(), c.timer) << c.skill;
            EXPECT_TRUE(timer->getTextColor() == engine::Color4B(c.timerColor, 255)) << c.skill;
        }
    }

    // One acorn short of skill 1: back to the plain look without the caption.
    gm()->setNowCoin(1249.0);
    // 1249 is below the cost of 1250, so the same button must lose both the picture and the
    // caption it had.
    hud->update();
    EXPECT_TRUE(endsWith(normalPicture(skillButton(1)), "ui/magical/btn.png"));
    EXPECT_FALSE(skillButton(1)->getChildByName("addOkLabel")->isVisible());

    // Skills 2 and 3 swap states on the HUD already built, so a timer has to disappear from one
    // button and appear on the other.
    gm()->skills[3].state = MVSkillData::kReady;
    gm()->skills[2].state = MVSkillData::kActive;
    gm()->skills[2].time = 5.2;
    hud->update();
    EXPECT_FALSE(skillButton(3)->getChildByName("label")->isVisible());
    EXPECT_TRUE(skillButton(2)->getChildByName("label")->isVisible());
    EXPECT_EQ(skillButton(2)->getChildByName<engine::Label*>("label")->getString(), "00:05");
}

TEST_F(Hud, TappingSkillButtonsOpensTheirCardOrSeedItemOrStartsThem) {
    // The tutorial is set before the screen is built because the skill bar stays hidden until step
    // 11, and these taps need it on the screen.
    readTutorialUpTo(11);
    buildScreen(true, false);
    gm()->skills[1].level = 1;
    gm()->skills[1].state = MVSkillData::kRecovering;
    gm()->skills[1].time = 100.0;
    gm()->skills[2].level = 1;
    hud->update();
    frames(1);

    auto tapSkill = [&](int i) {
        // The taps go in by screen position and not through the handler, so a bar that is hidden,
        // covered or misplaced fails the test too.
        const engine::Vec2 p = skillButtonCentre(i);
        tap(p.x, p.y);
    };
    tapSkill(0);  // not learned: its card
    tapSkill(1);  // recovering: the seed item that ends skill 1's wait
    tapSkill(2);  // ready: starts
    const auto requests = popups();
    // Three taps give two requests: the ready skill starts without asking anything.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, MVPopupType::kSkill);
    EXPECT_EQ(requests[0].value, 0);
    EXPECT_EQ(requests[1].type, MVPopupType::kGold);
    // Seed item 4 is the one that belongs to skill 1, so the value is not the skill's own index.
    EXPECT_EQ(requests[1].value, 4);
    EXPECT_EQ(gm()->skills[2].state, MVSkillData::kActive);
}

TEST_F(Hud, RecoveringSkillDuringTheSkillTutorialAndBadSendersDoNothing) {
    buildScreen(true, false);
    gm()->skills[1].level = 1;
    gm()->skills[1].state = MVSkillData::kRecovering;
    gm()->skills[1].time = 100.0;
    // A recovering skill opens its seed item in the test above; during these two steps the same
    // press must ask for nothing.
    for (int step : {11, 12}) {
        MVTutorialManager::getInstance()->type = step;
        // The handler is called directly, so the result does not depend on whether the bar is
        // shown at this step.
        hud->pushSkillButton(skillButton(1));
    }
    auto* stray = engine::Node::create();
    // The six buttons carry the tags 0 to 5, so -1 and 6 are the nearest wrong values on either
    // side.
    for (int tag : {-1, 6, 99}) {
        stray->setTag(tag);
        hud->pushSkillButton(stray);
    }
    hud->pushSkillButton(nullptr);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(gm()->skills[1].state, MVSkillData::kRecovering);
}

// A listener below the HUD stands for the harvest layer's tap handling.
TEST_F(Hud, TheBandAboveTheTabsKeepsTapsOffTheHarvestEvenWhileHidden) {
    buildScreen(true, false);
    auto* ground = engine::Node::create();
    ground->setContentSize(engine::Size(640.f, 1136.f));
    // The ground covers the whole screen at the lowest order, so it hears a tap only when nothing
    // above has taken it.
    scene->addChild(ground, 0);
    int harvestTaps = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&harvestTaps](engine::Touch*, engine::Event*) {
        ++harvestTaps;
        return true;
    };
    // Scene graph priority ties the listener's turn to where the ground is drawn, which puts the
    // HUD's listeners ahead of it.
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener, ground);
    frames(1);

    for (bool shown : {true, false}) {
        hud->show(shown);
        frames(1);
        // The counter is reset in each round, so the two taps on the field from the first round do
        // not count in the second.
        harvestTaps = 0;
        // The band starts at 100 + 110 = 210. The taps at 215 and 455 must be held back, while the
        // one at 465 is already above it.
        tap(320.f, 100.f + 110.f + 5.f);    // just inside the band's bottom
        tap(600.f, 100.f + 110.f + 245.f);  // just inside its top
        EXPECT_EQ(harvestTaps, 0) << "shown " << shown;
        tap(320.f, 700.f);  // the field
        tap(320.f, 100.f + 110.f + 255.f);
        EXPECT_EQ(harvestTaps, 2) << "shown " << shown;
    }
}

TEST_F(Hud, ShowHidesWhatAnOpenPanelCovers) {
    buildScreen(true, false);
    hud->show(false);
    EXPECT_FALSE(hud->skillMenu->isVisible());
    EXPECT_FALSE(hud->miniMap->isVisible());
    EXPECT_FALSE(hud->stageLabel->isVisible());
    // The blocker works the other way round from the rest: it shows while the panel is open and
    // goes when it closes.
    EXPECT_TRUE(hud->touchBlocker->isVisible());
    EXPECT_TRUE(hud->hpGauge.frame->isVisible());

    // Before the skill tutorial the skill bar stays hidden even with the panel closed.
    hud->show(true);
    EXPECT_FALSE(hud->skillMenu->isVisible());
    EXPECT_TRUE(hud->miniMap->isVisible());
    EXPECT_FALSE(hud->touchBlocker->isVisible());
    // The step is changed first and show is called again, so that it can read the new step.
    MVTutorialManager::getInstance()->type = 11;
    hud->show(true);
    EXPECT_TRUE(hud->skillMenu->isVisible());
}

TEST_F(Hud, MissingTextRowsShowNothing) {
    // The row count itself is the first index past the end; it, a negative row and a far one must
    // all give an empty text.
    for (int row : {-1, MVLang::kRowCount, 100000})
        EXPECT_EQ(MVUIHelpers::text(row), "") << row;
}

TEST_F(Hud, FieldNameWrapsPastTheLastField) {
    buildScreen(true, false);
    const int fields = int(gm()->getMapList().size());
    // At least two fields are needed for the indices 0, 1 and the last to be real ones before the
    // wrap is tried.
    ASSERT_GT(fields, 1);
    for (int field : {0, 1, fields - 1, fields, fields + 1}) {
        gm()->map = field;
        hud->reloadStageUI();
        // The index wraps by remainder: the field count itself shows field 0 again, and one more
        // shows field 1.
        std::string oneLine = gm()->getMapData(field % fields).name;
        // A name may hold a line break, which the label shows as a space.
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        EXPECT_EQ(hud->stageLabel->getString(), oneLine) << field << ": the name on one line";
        // Without this, an empty name would match an empty label and the comparison above would
        // pass.
        EXPECT_FALSE(hud->stageLabel->getString().empty()) << field;
    }
}

TEST_F(Hud, BalanceGainsBounceTheirIconAndTrainingShowsTheRechallengeButton) {
    buildScreen(true, false);
    // The gain is added to the current balance, so it is a gain whatever the start. The bounce
    // begins in the call itself, with no frame run, and only on the icon of the balance that grew.
    gm()->setNowCoin(gm()->coin + 10.0);
    EXPECT_EQ(hud->statusIcons[1]->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(hud->statusIcons[0]->getNumberOfRunningActions(), 0u);
    gm()->addGold(1.0);
    EXPECT_EQ(hud->statusIcons[0]->getNumberOfRunningActions(), 1u);
    frames(20);
    // The bounce has to end at scale 1, or repeated gains would leave the icon at a wrong size.
    EXPECT_FLOAT_EQ(hud->statusIcons[1]->getScale(), 1.f);

    hud->setTrainingMode(true);
    EXPECT_TRUE(hud->rebossButton->isVisible());
    hud->setTrainingMode(false);
    EXPECT_FALSE(hud->rebossButton->isVisible());
}

TEST_F(Hud, BossBannerPlaysForTheEntranceAndHidesAfterwards) {
    buildScreen(true, false);
    hud->appearBoss();
    // The entrance marks the fight as settled, the state in which both gauges are hidden.
    EXPECT_TRUE(gm()->isSettled);
    EXPECT_TRUE(hud->fightEffect->isVisible());
    hud->disapearBoss();
    EXPECT_FALSE(hud->fightEffect->isVisible());
}

// Texts are only re-made when they change: a steady frame redraws no label's pixels.
TEST_F(Hud, SteadyFramesRemakeNoLabel) {
    readTutorialUpTo(13);
    // Render counts grow only when labels are really drawn. Without a renderer they would stay
    // still and the steady check would prove nothing, which is why the count is later required to
    // be above 0.
    drawOffscreen();
    gm()->setNowCoin(5000.0);
    gm()->skills[0].level = 1;
    gm()->skills[0].state = MVSkillData::kRecovering;
    gm()->skills[0].time = 100.0;
    gm()->isBossStage = true;
    gm()->bossTimeLeft = gm()->bossTimeLimit = 20.0;
    gm()->tutorialPause = true;  // the manager's own clocks stand still; only the HUD runs
    buildScreen(true, true);
    menu->openMenu(1);  // the friends row open, as while a player levels friends
    // The first drawing of every label happens here, before the counts are taken, so it is not
    // mistaken for a redraw.
    frames(2);

    std::vector<engine::Label*> labels;
    std::vector<uint64_t> before;
    // A lambda cannot name itself through auto, so the recursion goes through a std::function
    // captured by reference.
    std::function<void(engine::Node*)> collect = [&](engine::Node* n) {
        if (auto* label = dynamic_cast<engine::Label*>(n)) labels.push_back(label);
        for (engine::Node* child : n->getChildren())
            collect(child);
    };
    // The walk starts at the scene, so the labels of the HUD and of the open menu are both held to
    // the rule.
    collect(scene);
    for (engine::Label* l : labels)
        before.push_back(l->getRenderCount());
    frames(60);
    // The menu is refreshed by hand as well, so its update is certain to fall inside the measured
    // stretch.
    menu->update();
    frames(1);
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i]->getRenderCount(), before[i]) << "\"" << labels[i]->getString() << "\"";

    const uint64_t coinRenders = hud->statusLabels[1]->getRenderCount();
    EXPECT_GT(coinRenders, 0u);  // the frames were really drawn
    gm()->setNowCoin(6000.0);
    frames(1);
    // Exactly one more: the new balance must be drawn, and a single change must not cost two
    // renders.
    EXPECT_EQ(hud->statusLabels[1]->getRenderCount(), coinRenders + 1);
}

}  // namespace
