// The player's operations as the game uses them: loops and the end-of-play callback, set loop,
// start frames, stop, releases, and what happens with missing data or animations.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nodes/Sprite.h"
#include "tests/unit/Classes/ss/SsTestSupport.h"

namespace {

using sstest::LogRecorder;
using sstest::PlayerTest;

// One play of "move/anime_1" is 10 frames at 30 fps: 20 steps of 1/60 s.
constexpr int kStepsPerPlay = 20;

TEST_F(PlayerTest, FreshPlayerShowsNothingAndHasNoNames) {
    ss::Player* p = ss::Player::create();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getCurrentPackName(), "");
    EXPECT_EQ(p->getCurrentAnimationName(), "");
    EXPECT_EQ(p->getDataName(), "");
    EXPECT_EQ(p->getPartCount(), 0u);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(PlayerTest, PlaySplitsPackAndAnimationNamesAndShowsTheFirstFrameAtOnce) {
    ss::Player* p = makePlayer();
    p->play("move/anime_1");
    EXPECT_EQ(p->getCurrentPackName(), "move");
    EXPECT_EQ(p->getCurrentAnimationName(), "anime_1");
    ASSERT_EQ(p->getPartCount(), 1u);
    engine::Sprite* dot = p->getPart(0);
    EXPECT_TRUE(dot->isVisible());
    EXPECT_FLOAT_EQ(dot->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(dot->getPositionY(), 5.f);
    EXPECT_FLOAT_EQ(dot->getContentSize().width, 4.f);
}

TEST_F(PlayerTest, PartsFollowTheirKeysBetweenFrames) {
    ss::Player* p = makePlayer();
    p->play("move/anime_1");
    frames(7);  // 3.5 frames in: x = 10 × 3.5
    EXPECT_NEAR(p->getPart(0)->getPositionX(), 35.f, 0.01f);
    frames(10);  // frame 8.5
    EXPECT_NEAR(p->getPart(0)->getPositionX(), 85.f, 0.01f);
}

TEST_F(PlayerTest, NonFiniteTimeStepsAreIgnoredWithOneLogLineAndHugeOnesWrap) {
    ss::Player* p = makePlayer();
    p->play("move/anime_1");
    frames(7);
    sstest::LogRecorder log;
    for (float dt : {HUGE_VALF, -HUGE_VALF, std::nanf("")})
        p->update(dt);
    EXPECT_NEAR(p->getFrame(), 3.5f, 0.01f);
    EXPECT_EQ(log.lines.size(), 1u);
    p->update(3.0e38f);  // a finite but absurd step still lands inside the animation
    EXPECT_GE(p->getFrame(), 0.f);
    EXPECT_LT(p->getFrame(), 10.f);
    EXPECT_TRUE(std::isfinite(p->getPart(0)->getPositionX()));
}

TEST_F(PlayerTest, LoopZeroPlaysForeverWithoutCallback) {
    ss::Player* p = makePlayer();
    int calls = 0;
    p->setEndOfPlayCallback([&](ss::Player*) { ++calls; });
    p->play("move/anime_1", 0);
    frames(kStepsPerPlay * 5 + 3);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->getLoopsDone(), 5);
    EXPECT_NEAR(p->getFrame(), 1.5f, 0.01f);  // back at the start of the sixth play
}

TEST_F(PlayerTest, FiniteLoopCallsBackExactlyOnceAtTheEndAndHoldsTheLastFrame) {
    struct Case {
        int loop;
        int startFrame;
        int stepsBeforeEnd;  // steps after which the callback has not run yet
    };
    const Case cases[] = {
        {1, 0, kStepsPerPlay - 1},
        {3, 0, kStepsPerPlay * 3 - 1},
        {1, 5, 9},                  // the first play starts at frame 5: 5 frames left
        {2, 5, 9 + kStepsPerPlay},  // later plays start from frame 0
        {1, 50, 1},                 // a start past the end is clamped to the last frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loop) + " start " + std::to_string(c.startFrame));
        ss::Player* p = makePlayer();
        int calls = 0;
        ss::Player* seen = nullptr;
        p->setEndOfPlayCallback([&](ss::Player* who) {
            ++calls;
            seen = who;
        });
        p->play("move/anime_1", c.loop, c.startFrame);
        frames(c.stepsBeforeEnd);
        EXPECT_EQ(calls, 0);
        frames(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, p);
        frames(kStepsPerPlay * 4);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(p->isPlaying());
        EXPECT_EQ(p->getCurrentAnimationName(), "anime_1");  // finished, not released
        EXPECT_FLOAT_EQ(p->getPart(0)->getPositionX(), 90.f);
        p->removeFromParent();
    }
}

TEST_F(PlayerTest, OneLongFrameStillEndsAFiniteLoopOnce) {
    ss::Player* p = makePlayer();
    int calls = 0;
    p->setEndOfPlayCallback([&](ss::Player*) { ++calls; });
    p->play("move/anime_1", 2);
    director->stepFrames(1, 10.f);  // thirty plays' worth in one frame
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->getLoopsDone(), 2);
}

TEST_F(PlayerTest, SetLoopAfterPlayTurnsAnEndlessPlayIntoAFiniteOne) {
    // The game's usual call: play with loop 0 and start frame 0, then set the loop.
    ss::Player* p = makePlayer();
    int calls = 0;
    p->setEndOfPlayCallback([&](ss::Player*) { ++calls; });
    p->play("move/anime_1", 0, 0);
    p->setLoop(2);
    EXPECT_EQ(p->getLoop(), 2);
    frames(kStepsPerPlay * 2 - 1);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);

    // Plays already finished count: set loop 1 during the second play of an endless one ends it there.
    p->play("move/anime_1", 0);
    frames(kStepsPerPlay + 4);
    p->setLoop(1);
    frames(kStepsPerPlay);
    EXPECT_EQ(calls, 2);
}

TEST_F(PlayerTest, CallbackMayPlayAgainReleaseOrRemoveThePlayer) {
    // Damage then wait, as the vegetable does.
    {
        ss::Player* p = makePlayer();
        p->setEndOfPlayCallback([](ss::Player* self) {
            if (self->getCurrentPackName() + "/" + self->getCurrentAnimationName() == "blink/anime_1")
                self->play("move/anime_1", 0);
        });
        p->play("blink/anime_1", 1);
        frames(8);
        EXPECT_EQ(p->getCurrentPackName(), "move");
        EXPECT_TRUE(p->isPlaying());
        frames(kStepsPerPlay * 3);
        EXPECT_TRUE(p->isPlaying());
        p->removeFromParent();
    }
    // Stop and release, as the tap effects do to return to their pool.
    {
        ss::Player* p = makePlayer();
        p->setEndOfPlayCallback([](ss::Player* self) {
            self->stop();
            self->releaseAnimation();
        });
        p->play("blink/anime_1", 1);
        frames(8);
        EXPECT_EQ(p->getCurrentAnimationName(), "");
        EXPECT_EQ(p->getPartCount(), 0u);
        p->removeFromParent();
    }
    // Remove itself from the scene, as the rain's exit does; nothing may run on a dead player.
    {
        ss::Player* p = makePlayer();
        int calls = 0;
        p->setEndOfPlayCallback([&](ss::Player* self) {
            ++calls;
            self->stop();
            self->releaseAnimation();
            self->releaseData();
            self->removeFromParent();
        });
        p->play("blink/anime_1", 1);
        frames(8);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        frames(kStepsPerPlay);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(PlayerTest, StopHoldsTheFrameWithoutCallbackAndResumeContinues) {
    ss::Player* p = makePlayer();
    int calls = 0;
    p->setEndOfPlayCallback([&](ss::Player*) { ++calls; });
    p->play("move/anime_1", 1);
    frames(6);
    p->stop();
    float held = p->getPart(0)->getPositionX();
    frames(kStepsPerPlay * 2);
    EXPECT_FLOAT_EQ(p->getPart(0)->getPositionX(), held);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->getCurrentAnimationName(), "anime_1");
    p->resumeAnimation();
    frames(kStepsPerPlay - 6);
    EXPECT_EQ(calls, 1);
}

TEST_F(PlayerTest, ReleaseAnimationEmptiesTheNamesAndReleaseDataForgetsTheData) {
    ss::Player* p = makePlayer();
    p->play("move/anime_1");
    p->releaseAnimation();
    EXPECT_EQ(p->getCurrentPackName(), "");
    EXPECT_EQ(p->getCurrentAnimationName(), "");
    EXPECT_EQ(p->getPartCount(), 0u);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->getDataName(), "simple");  // the data stays: play again at once
    p->play("blink/anime_1");
    EXPECT_EQ(p->getCurrentPackName(), "blink");

    p->releaseData();
    EXPECT_EQ(p->getDataName(), "");
    EXPECT_EQ(p->getCurrentAnimationName(), "");
    LogRecorder log;
    p->play("move/anime_1");
    EXPECT_EQ(p->getCurrentAnimationName(), "");
    EXPECT_EQ(p->getPartCount(), 0u);
    EXPECT_EQ(log.count("without data"), 1);
}

TEST_F(PlayerTest, MissingAnimationLogsOncePlaysNothingAndNeverCallsBack) {
    ss::Player* p = makePlayer();
    int calls = 0;
    p->setEndOfPlayCallback([&](ss::Player*) { ++calls; });
    p->play("move/anime_1", 0);
    LogRecorder log;
    for (int i = 0; i < 3; ++i)
        p->play("jump/anime_1", 1);
    frames(kStepsPerPlay * 2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->getCurrentPackName(), "");
    EXPECT_EQ(p->getCurrentAnimationName(), "");
    EXPECT_EQ(p->getPartCount(), 0u);  // the previous animation is gone too
    EXPECT_EQ(log.count("jump/anime_1"), 1);
}

TEST_F(PlayerTest, UnknownDataNameLogsOnceAndPlaysNothing) {
    ss::Player* p = makePlayer();
    LogRecorder log;
    int calls = 0;
    p->setEndOfPlayCallback([&](ss::Player*) { ++calls; });
    p->setData("enemy_99");
    p->setData("enemy_99");
    EXPECT_EQ(p->getDataName(), "");
    p->play("wait/anime_1", 1);
    frames(kStepsPerPlay * 2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->getCurrentAnimationName(), "");
    EXPECT_EQ(log.count("enemy_99"), 1);
}

TEST_F(PlayerTest, NodePropertiesOfThePlayerApplyToItsParts) {
    ss::Player* p = makePlayer();
    p->play("move/anime_1");
    p->setPosition(100, 200);
    p->setScale(2.f);
    p->setOpacity(128);
    frames(2);  // frame 1: x = 10
    engine::Sprite* dot = p->getPart(0);
    engine::Vec2 world = dot->convertToWorldSpaceAR(engine::Vec2::ZERO);
    EXPECT_NEAR(world.x, 100.f + 2.f * 10.f, 0.01f);
    EXPECT_NEAR(world.y, 200.f + 2.f * 5.f, 0.01f);
    EXPECT_EQ(dot->getDisplayedOpacity(), 128);
}

TEST_F(PlayerTest, KeepsPlayingAfterBeingMovedToAnotherParent) {
    ss::Player* p = makePlayer();
    engine::RefPtr<ss::Player> keep(p);
    p->play("move/anime_1", 0);
    frames(2);
    p->removeFromParent();  // with cleanup: the per-frame update is dropped
    engine::Node* holder = engine::Node::create();
    scene->addChild(holder);
    holder->addChild(p);
    float before = p->getFrame();
    frames(4);
    EXPECT_NEAR(p->getFrame(), before + 2.f, 0.01f);
}

TEST_F(PlayerTest, ChildrenTheGameAddsSurviveReleaseAndReplay) {
    // The boss intro hangs its banner on the player.
    ss::Player* p = makePlayer();
    p->play("move/anime_1", 1);
    engine::Sprite* banner = engine::Sprite::create();
    p->addChild(banner, 500, 100);
    p->releaseAnimation();
    p->play("blink/anime_1", 1);
    EXPECT_EQ(p->getChildByTag(100), banner);
    EXPECT_EQ(p->getPartCount(), 2u);
    // Even a game that clears every child of the player gets its parts back on the next play.
    p->removeAllChildren();
    p->play("move/anime_1", 1);
    ASSERT_EQ(p->getPartCount(), 1u);
    EXPECT_NE(p->getPart(0)->getParent(), nullptr);
    EXPECT_EQ(p->getPart(0)->getParent()->getParent(), p);
}

TEST_F(PlayerTest, MissingPartPictureHidesThatPartOnly) {
    sstest::writeText("anim/holes.ssbp", R"({"format": "glimmora-animation", "version": 1,
      "images": ["parts/dot.png", "parts/none.png"],
      "animations": [{"pack": "main", "name": "anime_1", "fps": 30, "frames": 4,
        "parts": [{"name": "a", "image": 0}, {"name": "b", "image": 1}, {"name": "c", "image": -1}]}]})");
    ASSERT_EQ(ss::DataRegistry::getInstance().addData("anim/holes.ssbp"), "holes");
    ss::Player* p = ss::Player::create();
    scene->addChild(p);
    p->setData("holes");
    p->play("main/anime_1");
    ASSERT_EQ(p->getPartCount(), 3u);
    EXPECT_TRUE(p->getPart(0)->isVisible());
    EXPECT_FALSE(p->getPart(1)->isVisible());
    EXPECT_FALSE(p->getPart(2)->isVisible());
    frames(10);
}

}  // namespace

namespace {

// Switching animations takes the part sprites of the last play again: every part must then look
// exactly as on a player that never played anything else.
TEST_F(PlayerTest, PartsTakenAgainByTheNextPlayLookAsOnAFreshPlayer) {
    auto expectSameLook = [](ss::Player* reused, ss::Player* fresh) {
        ASSERT_EQ(reused->getPartCount(), fresh->getPartCount());
        for (size_t i = 0; i < fresh->getPartCount(); ++i) {
            SCOPED_TRACE(i);
            const engine::Sprite* a = reused->getPart(i);
            const engine::Sprite* b = fresh->getPart(i);
            EXPECT_EQ(a->getName(), b->getName());
            EXPECT_EQ(a->isVisible(), b->isVisible());
            EXPECT_EQ(a->getTexture(), b->getTexture());
            EXPECT_EQ(a->getAnchorPoint(), b->getAnchorPoint());
            EXPECT_EQ(a->getPosition(), b->getPosition());
            EXPECT_FLOAT_EQ(a->getScaleX(), b->getScaleX());
            EXPECT_FLOAT_EQ(a->getScaleY(), b->getScaleY());
            EXPECT_FLOAT_EQ(a->getRotation(), b->getRotation());
            EXPECT_EQ(a->getOpacity(), b->getOpacity());
            EXPECT_EQ(a->getLocalZOrder(), b->getLocalZOrder());
        }
    };
    ss::Player* p = makePlayer();
    p->play("move/anime_1");
    frames(7);  // the dot moved away from its start
    p->play("blink/anime_1");
    frames(3);
    engine::Sprite* dot = p->getPart(0);
    engine::Sprite* halo = p->getPart(1);

    // Back to one part, then two again: the same sprites, nothing left over in the picture.
    p->play("move/anime_1");
    ss::Player* freshMove = makePlayer();
    freshMove->play("move/anime_1");
    expectSameLook(p, freshMove);
    EXPECT_EQ(p->getPart(0), dot);
    p->play("blink/anime_1");
    ss::Player* freshBlink = makePlayer();
    freshBlink->play("blink/anime_1");
    expectSameLook(p, freshBlink);
    EXPECT_EQ(p->getPart(0), dot);
    EXPECT_EQ(p->getPart(1), halo);
    frames(3);  // both players step alike
    expectSameLook(p, freshBlink);

    // A part someone took away is not ours any more: the next play makes a new one.
    halo->retain();
    halo->removeFromParent();
    p->play("move/anime_1");
    p->play("blink/anime_1");
    ASSERT_EQ(p->getPartCount(), 2u);
    EXPECT_NE(p->getPart(1), halo);
    EXPECT_EQ(halo->getParent(), nullptr);
    EXPECT_EQ(p->getPart(1)->getParent(), p->getPart(0)->getParent());
    halo->release();
}

}  // namespace
