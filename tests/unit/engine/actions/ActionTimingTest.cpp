// Timing of eased, combined and frame-animation actions under fixed 1/60 s frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/nodes/Sprite.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using namespace engine;

class ActionTimingTest : public enginetest::DirectorTest {};

struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float at25, at50, at75;  // the curve at a quarter, half and three quarters of the time
};

// Reference values of the usual easing curves (Penner's), worked out independently of the engine.
TEST_F(ActionTimingTest, EveryEasingKindFollowsItsCurveFrameByFrame) {
    const std::vector<EaseCase> cases = {
        {"in 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 0.0625f, 0.25f, 0.5625f},
        {"out 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 0.4375f, 0.75f, 0.9375f},
        {"in-out 2", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.125f, 0.5f, 0.875f},
        {"in 3", [](ActionInterval* a) { return EaseIn::create(a, 3); }, 0.015625f, 0.125f, 0.421875f},
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }, 0.076120f, 0.292893f, 0.617317f},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.382683f, 0.707107f,
         0.923880f},
        {"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.146447f, 0.5f,
         0.853553f},
        {"expo in", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, 0.005524f, 0.03125f,
         0.176777f},
        {"expo out", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, 0.823223f, 0.96875f,
         0.994476f},
        {"expo in-out", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, 0.015625f, 0.5f,
         0.984375f},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, -0.064137f, -0.087698f,
         0.182590f},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }, 0.817410f, 1.087697f,
         1.064137f},
        {"back in-out", [](ActionInterval* a) { return EaseBackInOut::create(a); }, -0.099682f, 0.5f,
         1.099682f},
        {"bounce in", [](ActionInterval* a) { return EaseBounceIn::create(a); }, 0.027344f, 0.234375f,
         0.527344f},
        {"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.472656f, 0.765625f,
         0.972656f},
        {"bounce in-out", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, 0.117188f, 0.5f,
         0.882812f},
        {"elastic in", [](ActionInterval* a) { return EaseElasticIn::create(a); }, -0.005524f, -0.015625f,
         0.088388f},
        {"elastic out", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 0.911612f, 1.015625f,
         1.005524f},
        {"elastic in-out", [](ActionInterval* a) { return EaseElasticInOut::create(a); }, 0.011969f, 0.5f,
         0.988031f},
    };
    for (const EaseCase& c : cases) {
        Node* n = addNode();
        n->runAction(c.wrap(MoveBy::create(1.f, {1000, 0})));
        const float expected[] = {c.at25, c.at50, c.at75};
        for (float e : expected) {
            frames(15);
            EXPECT_NEAR(n->getPosition().x, 1000.f * e, 0.05f) << c.name;
        }
        frames(15);
        EXPECT_EQ(n->getPosition().x, 1000.f) << c.name << " ends exactly on the plain action's end";
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
        n->removeFromParent();
    }
}

TEST_F(ActionTimingTest, SequenceHandsOverOnTheExactFrame) {
    Node* n = addNode();
    n->runAction(Sequence::create(MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {0, 10}),
                                  ScaleTo::create(0.05f, 2.f), nullptr));
    frames(6);  // 0.1 s: the first move has ended exactly, the second only just begun
    EXPECT_EQ(n->getPosition().x, 10.f);
    EXPECT_NEAR(n->getPosition().y, 0.f, 1e-4);
    frames(3);
    EXPECT_NEAR(n->getPosition().y, 5.f, 1e-3);
    EXPECT_EQ(n->getPosition().x, 10.f);
    frames(3);
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));
    EXPECT_NEAR(n->getScale(), 1.f, 1e-4);
    frames(3);
    EXPECT_EQ(n->getScale(), 2.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // A long frame crossing several steps runs each of them to its end, in order.
    std::vector<std::string> log;
    n->runAction(Sequence::create(CallFunc::create([&] { log.push_back("a"); }), MoveBy::create(0.1f, {5, 0}),
                                  CallFunc::create([&] { log.push_back("b"); }), DelayTime::create(0.1f),
                                  CallFunc::create([&] { log.push_back("c"); }), nullptr));
    director->stepFrames(1, 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(n->getPosition().x, 15.f);
}

TEST_F(ActionTimingTest, SpawnLastsAsLongAsItsLongestPart) {
    Node* n = addNode();
    bool done = false;
    n->runAction(
        Sequence::create(Spawn::create(MoveBy::create(0.1f, {10, 0}), RotateBy::create(0.3f, 90.f), nullptr),
                         CallFunc::create([&] { done = true; }), nullptr));
    frames(6);
    EXPECT_EQ(n->getPosition(), Vec2(10, 0));  // the short part is finished and exact
    EXPECT_NEAR(n->getRotation(), 30.f, 1e-3);
    frames(6);
    EXPECT_EQ(n->getPosition(), Vec2(10, 0));  // and stays put
    EXPECT_FALSE(done);
    frames(6);
    EXPECT_EQ(n->getRotation(), 90.f);
    EXPECT_TRUE(done);
}

TEST_F(ActionTimingTest, RepeatCountsRoundsOnTheirBoundaries) {
    Node* n = addNode();
    int rounds = 0;
    n->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++rounds; }), nullptr), 3));
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        seen.push_back(rounds);
    }
    // Rounds end on frames 6, 12 and 18.
    EXPECT_EQ(seen[4], 0);
    EXPECT_EQ(seen[5], 1);
    EXPECT_EQ(seen[11], 2);
    EXPECT_EQ(seen[16], 2);
    EXPECT_EQ(seen[17], 3);
    EXPECT_EQ(seen[19], 3);
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // Instant actions repeated run all their rounds at once; zero rounds run nothing.
    int calls = 0;
    n->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    n->runAction(Repeat::create(CallFunc::create([&] { calls += 100; }), 0));
    frames(1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // The magic cat's bob: a repeat of eased moves there and back ends where it began.
    n->setPosition(0, 0);
    n->runAction(
        Repeat::create(Sequence::create(EaseInOut::create(MoveBy::create(0.3f, {0, 20}), 2),
                                        EaseInOut::create(MoveBy::create(0.3f, {0, -20}), 2), nullptr),
                       5));
    frames(9);  // a quarter round in: half way up
    EXPECT_NEAR(n->getPosition().y, 10.f, 1e-3);
    frames(171);
    EXPECT_NEAR(n->getPosition().y, 0.f, 1e-4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, SpeedScalesTheTimeOfItsAction) {
    Node* n = addNode();
    n->runAction(Speed::create(MoveBy::create(1.f, {60, 0}), 2.f));
    frames(15);
    EXPECT_NEAR(n->getPosition().x, 30.f, 1e-3);
    frames(15);
    EXPECT_EQ(n->getPosition().x, 60.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, BlinkAlternatesAndGivesBackTheNodesVisibility) {
    Node* n = addNode();
    n->runAction(Blink::create(1.f, 2));
    struct Step {
        int frames;
        bool visible;
    };
    // Each of the two blinks: hidden for its first half, shown for its second.
    for (Step st : {Step{6, false}, Step{12, true}, Step{18, false}, Step{12, true}, Step{12, true}}) {
        frames(st.frames);
        EXPECT_EQ(n->isVisible(), st.visible) << director->getTotalFrames();
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // Stopped while hidden, the node comes back as it was.
    n->runAction(Blink::create(1.f, 2))->setTag(7);
    frames(6);
    ASSERT_FALSE(n->isVisible());
    n->stopActionByTag(7);
    EXPECT_TRUE(n->isVisible());
    // A hidden node blinks and ends hidden.
    n->setVisible(false);
    n->runAction(Blink::create(0.5f, 1));
    frames(20);
    EXPECT_TRUE(n->isVisible());
    frames(10);
    EXPECT_FALSE(n->isVisible());
}

class AnimateTest : public ActionTimingTest {
  protected:
    SpriteFrame* frame(int w) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w * 4 * 4), 200);
        return SpriteFrame::createWithTexture(Texture2D::createWithRGBA(rgba.data(), w, 4));
    }
    // Which of `pics` the sprite shows (-1: none of them).
    static int shownOf(const Sprite* s, const std::vector<SpriteFrame*>& pics) {
        for (size_t i = 0; i < pics.size(); ++i)
            if (s->isFrameDisplayed(pics[i])) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(AnimateTest, FramesChangeOnTheirDelaysAndLoop) {
    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    RefPtr<SpriteFrame> own(frame(1));  // frames are autoreleased: the test keeps its own
    sprite->setSpriteFrame(own.get());
    std::vector<RefPtr<SpriteFrame>> kept = {RefPtr<SpriteFrame>(frame(2)), RefPtr<SpriteFrame>(frame(3)),
                                             RefPtr<SpriteFrame>(frame(4))};
    std::vector<SpriteFrame*> pics = {kept[0].get(), kept[1].get(), kept[2].get()};
    Animation* anim = Animation::createWithSpriteFrames(pics, 0.5f, 2);
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(anim));
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        frames(i == 0 ? 1 : 30);  // frame 1, then every half second
        shown.push_back(shownOf(sprite, pics));
    }
    // 1/60 s in: the first picture; then each half second the next, round twice.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    frames(29);  // 3 s in all: the animation ends and the sprite's own frame comes back
    EXPECT_TRUE(sprite->isFrameDisplayed(own.get()));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // Forever, as the tutorial's tap mark: two frames every 0.5 s.
    sprite->runAction(
        RepeatForever::create(Animate::create(Animation::createWithSpriteFrames({pics[0], pics[1]}, 0.5f))));
    frames(1);
    EXPECT_EQ(shownOf(sprite, pics), 0);
    frames(30);
    EXPECT_EQ(shownOf(sprite, pics), 1);
    frames(30);
    EXPECT_EQ(shownOf(sprite, pics), 0);
    frames(600);
    EXPECT_EQ(shownOf(sprite, pics), 0);  // 11 s + 1 frame: an even half second
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
}

TEST_F(AnimateTest, AnimateOnAPlainNodeOrWithoutFramesDoesNothingHarmful) {
    Node* n = addNode();
    n->runAction(Animate::create(Animation::createWithSpriteFrames({frame(2)}, 0.1f)));
    Sprite* s = Sprite::create();
    scene->addChild(s);
    s->runAction(Animate::create(Animation::create()));
    frames(10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

}  // namespace
