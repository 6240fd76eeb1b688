// The pair: its z-order and rope picture by style, and the rope's part of the walk.
#include "tests/unit/Classes/scene/SceneTestSupport.h"

TEST_F(SceneTest, AtStyleThreeThePairStandsInFrontOfTheRopeAndKeepsThePulledPicture) {
    startScene();
    MVPlayer* pair = layer->player;
    EXPECT_EQ(pair->getLocalZOrder(), 6);
    EXPECT_EQ(pair->charaSprite->getLocalZOrder(), 1);
    EXPECT_EQ(pair->ropeNode->getLocalZOrder(), 2);
    auto* rope = pair->ropeNode->getChildByName<engine::Sprite*>("rope");
    ASSERT_NE(rope, nullptr);

    tap();
    // The tap shows the pulled rope, pairo00; at rest it is pairo_down.
    EXPECT_NE(rope->getTexture()->getPath().find("pairo00.png"), std::string::npos);
    seconds(0.6f);
    EXPECT_NE(rope->getTexture()->getPath().find("pairo_down.png"), std::string::npos) << "back after 0.5 s";

    // Sets the level directly; changeCharaAnimation then applies it, swapping the z-orders of the
    // pair and the rope.
    pair->visualLv = 3;
    pair->changeCharaAnimation(1);
    EXPECT_EQ(pair->charaSprite->getLocalZOrder(), 2);
    EXPECT_EQ(pair->ropeNode->getLocalZOrder(), 1);
    // The same wait as after the tap above, but at this style the pulled picture stays.
    seconds(0.6f);
    EXPECT_NE(rope->getTexture()->getPath().find("pairo00.png"), std::string::npos);
}

TEST_F(SceneTest, TheRopeLeavesRightAndComesBackToItsPlace) {
    startScene();
    MVPlayer* pair = layer->player;
    pair->moveRope(0.5f);
    // Halfway through the move the rope must be away from 194, or a rope that never moved would
    // pass the last check.
    seconds(0.25f);
    EXPECT_GT(pair->ropeNode->getPositionX(), 194.f);
    seconds(0.25f);
    EXPECT_NEAR(pair->ropeNode->getPositionX(), 194.f, 0.01f);
}

TEST_F(SceneTest, TheAwakeningEffectEntersThenLoops) {
    startScene();
    activate(0);
    // The event names skill 0, the awakening, which was made active just before.
    engine::Value awakening(0);
    engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_skill_on", &awakening);
    ss::Player* effect = layer->player->magicalEffect;
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->getCurrentPackName(), "in");
    // Long enough for the entry to end; still playing then means that "main" repeats.
    seconds(3.f);
    EXPECT_EQ(effect->getCurrentPackName(), "main");
    EXPECT_TRUE(effect->isPlaying());
    engine::EventDispatcher::getInstance().dispatchCustomEvent("pz_event_skill_end", &awakening);
    EXPECT_FALSE(effect->isVisible());
}

TEST_F(SceneTest, EveryPullShowsTheFramesOfTheStyleWornAtThatTap) {
    startScene();
    MVPlayer* pair = layer->player;
    auto showing = [&](const std::string& path) {
        return pair->charaSprite->getTexture()->getPath().find(path) != std::string::npos;
    };
    // Style 1 comes back after 4, so frames kept from an earlier style would be noticed.
    for (int style : {1, 4, 1, 0}) {
        SCOPED_TRACE("style " + std::to_string(style));
        gm()->setPlayerVisualLv(style);
        pair->updateVisualLv();
        // For style 4 this is "chara/attack/00_4_0", and the pull's two pictures add "0.png" and
        // "1.png".
        const std::string frame = "chara/attack/00_" + std::to_string(style) + "_0";
        tap();
        frames(1);
        EXPECT_TRUE(showing(frame + "0.png"));
        // Style 4 pulls at half the pace.
        seconds(style == 4 ? 0.25f : 0.15f);
        EXPECT_TRUE(showing(frame + "1.png"));
        seconds(0.5f);
        // Checks only the start of the name, as the waiting pair may be on any of its frames.
        EXPECT_TRUE(showing("chara/wait/00_" + std::to_string(style) + "_0"));
    }
}
