// The particle manager: damage numbers from a pool of twenty, and the rain and cheer of skills.
#include "Classes/shell/pz_utils.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "DropsTestSupport.h"
#include "engine/nodes/Label.h"

namespace {

using scenetest::HarvestTest;

// Puts the particle manager on the layer of the harvest fixture at z-order 70, so that stepping
// the director's frames also moves the numbers and effects.
class Particles : public HarvestTest {
  protected:
    void SetUp() override {
        HarvestTest::SetUp();
        particles = MVParticleManager::getInstance();
        layer->addChild(particles, 70);
    }
    engine::Label* label(int i) const { return particles->labelPool[static_cast<size_t>(i)]; }
    // Gives null when no child has the name or when it is not an animation player; the tests read
    // null as "the effect is gone".
    ss::Player* child(const char* name) const {
        return dynamic_cast<ss::Player*>(particles->getChildByName(name));
    }

    MVParticleManager* particles = nullptr;
};

TEST_F(Particles, DamageNumbersRiseAndFadeFromAPoolOfTwenty) {
    ASSERT_EQ(particles->labelPool.size(), 20u);
    // Counted before the first number, to show later that numbers reuse the pool's labels and add
    // no node.
    const size_t nodes = particles->getChildrenCount();
    particles->makeParticle(0, {{"value", 1234}, {"x", 100}, {"y", 850}});
    EXPECT_EQ(label(0)->getString(), pz_utils::formatText(1234));
    EXPECT_EQ(label(0)->getPosition(), engine::Vec2(100, 850));
    EXPECT_EQ(label(0)->getOpacity(), 255);
    // Without the optional keys: a dark brown number of size 40.
    EXPECT_FLOAT_EQ(label(0)->getFontSize(), 40);
    EXPECT_EQ(label(0)->getTextColor(), engine::Color4B(63, 28, 26, 255));

    particles->makeParticle(0, {{"value", 5}, {"x", 200}, {"y", 800}, {"isCritical", 1}, {"isParty", 1}});
    EXPECT_FLOAT_EQ(label(1)->getFontSize(), 50);
    EXPECT_EQ(label(1)->getTextColor(), engine::Color4B(243, 172, 81, 255));

    seconds(0.5f);
    // A number climbs 150 points in one second while it fades from 255 to 0, so at half time it is
    // 75 higher with an opacity near 128.
    EXPECT_NEAR(label(0)->getPositionY(), 850 + 75, 3);
    EXPECT_NEAR(label(0)->getOpacity(), 128, 5);
    // These 19 numbers follow the two above, making 21. The last, with i = 20, wraps round to
    // label 0 and puts it at x 200.
    for (int i = 2; i < 21; ++i)
        particles->makeParticle(0, {{"value", i}, {"x", 10 * i}, {"y", 300}});
    // The twenty-first number takes over the first label, which starts again from its new place.
    EXPECT_EQ(label(0)->getString(), pz_utils::formatText(20));
    EXPECT_EQ(label(0)->getPosition(), engine::Vec2(200, 300));
    EXPECT_EQ(label(0)->getOpacity(), 255);
    // 21 numbers over 20 labels leave the next turn at index 1.
    EXPECT_EQ(particles->nextLabel, 1);
    EXPECT_EQ(particles->getChildrenCount(), nodes);  // no node made for a number
    // Label 0 started again 0.6 s ago and is still rising, though 1.1 s have passed since its
    // first number.
    seconds(0.6f);
    EXPECT_TRUE(particles->isRising(0));
    EXPECT_FALSE(particles->isRising(1));  // started 1.1 s ago: done
    EXPECT_EQ(label(1)->getOpacity(), 0);
    EXPECT_FLOAT_EQ(label(1)->getPositionY(), 800 + 150);
    seconds(0.5f);
    EXPECT_EQ(label(0)->getOpacity(), 0);
    // Its second start was at 300, so the full climb ends at 450.
    EXPECT_FLOAT_EQ(label(0)->getPositionY(), 450);
}

TEST_F(Particles, ANumberIsToldToTheRequestListener) {
    std::vector<std::pair<int, int>> heard;
    particles->setRequestListener([&heard](int type, const std::map<std::string, int>& request) {
        // Notes -1 when a request carries no value, as the cheer's does below.
        heard.emplace_back(type, request.count("value") != 0 ? request.at("value") : -1);
    });
    particles->makeParticle(0, {{"value", 2147483647}});
    particles->makeParticle(2);
    // The listener hears of effects as well as numbers, in the order asked. The value is the
    // largest int, which must arrive and be written out unchanged.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 2147483647}, {2, -1}}));
    EXPECT_EQ(label(0)->getString(), pz_utils::formatText(2147483647));
}

TEST_F(Particles, TheRainEntersRainsAndLeavesThroughItsExit) {
    particles->makeParticle(1);
    ss::Player* rain = child("skill_rain");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->getCurrentPackName(), "in");
    EXPECT_EQ(rain->getPosition(), engine::Vec2(320, 568));
    particles->makeParticle(1);  // asked again: still one rain
    int rains = 0;
    for (engine::Node* node : particles->getChildren())
        rains += node->getName() == "skill_rain" ? 1 : 0;
    EXPECT_EQ(rains, 1);

    seconds(1);
    EXPECT_EQ(rain->getCurrentPackName(), "main");
    // The tag follows the rain's phase: 1 while it rains, 2 once it leaves.
    EXPECT_EQ(rain->getTag(), 1);
    seconds(2);
    EXPECT_TRUE(rain->isPlaying());  // it rains on

    particles->removeParticle(1);
    EXPECT_EQ(rain->getCurrentPackName(), "out");
    // The same node plays the exit, so removal is not immediate: it goes only when "out" has
    // ended.
    EXPECT_EQ(child("skill_rain"), rain);  // still there while it leaves
    seconds(1);
    EXPECT_EQ(child("skill_rain"), nullptr);
}

TEST_F(Particles, TheRainRemovedAtAnyMomentLeavesThroughItsExit) {
    // Removal with no frame run yet, shortly after the start, and when the rain has long settled.
    // Each must switch to "out" at once, without waiting for the entry to finish.
    for (float after : {0.f, 0.2f, 1.5f}) {
        SCOPED_TRACE(after);
        particles->makeParticle(1);
        seconds(after);
        particles->removeParticle(1);
        ss::Player* rain = child("skill_rain");
        ASSERT_NE(rain, nullptr);
        EXPECT_EQ(rain->getCurrentPackName(), "out");
        EXPECT_EQ(rain->getTag(), 2);
        seconds(1);
        EXPECT_EQ(child("skill_rain"), nullptr);
    }
}

TEST_F(Particles, RainAskedForAgainWhileLeavingRainsOn) {
    particles->makeParticle(1);
    seconds(1);
    particles->removeParticle(1);
    // Asked for during the exit. The end of that exit must no longer remove the rain, which is why
    // the test waits two more seconds.
    particles->makeParticle(1);
    ss::Player* rain = child("skill_rain");
    ASSERT_NE(rain, nullptr);
    seconds(2);
    EXPECT_EQ(child("skill_rain"), rain);
    EXPECT_EQ(rain->getCurrentPackName(), "main");
}

TEST_F(Particles, TheCheerGoesAtOnceAndUnknownTypesDoNothing) {
    particles->makeParticle(2);
    ss::Player* cheer = child("skill_cheer");
    ASSERT_NE(cheer, nullptr);
    // The cheer has no entry: it starts in "main", and below it is gone as soon as it is removed,
    // with no frame in between.
    EXPECT_EQ(cheer->getCurrentPackName(), "main");
    seconds(3);
    EXPECT_TRUE(cheer->isPlaying());
    const size_t nodes = particles->getChildrenCount();
    // Type 7 names no effect, so neither removing nor making it may change the number of children.
    particles->removeParticle(7);
    particles->makeParticle(7);
    EXPECT_EQ(particles->getChildrenCount(), nodes);
    particles->removeParticle(2);
    EXPECT_EQ(child("skill_cheer"), nullptr);
    particles->removeParticle(1);  // no rain: nothing
}

TEST_F(Particles, WithoutItsAnimationFileTheRainStillGoesWhenRemoved) {
    engine::FileUtils::getInstance().setSearchPaths({});
    // Animation data already loaded has to go too, or the rain could still play from it despite
    // the empty search path.
    ss::DataRegistry::getInstance().removeAllData();
    particles->makeParticle(1);
    ASSERT_NE(child("skill_rain"), nullptr);
    particles->removeParticle(1);
    // No exit can play without data, so waiting for its end would keep the node for ever; it has
    // to go at once.
    EXPECT_EQ(child("skill_rain"), nullptr);
}

TEST_F(Particles, ARestartInTheSameProcessClearsTheEffects) {
    particles->makeParticle(1);
    particles->makeParticle(2);
    particles->makeParticle(0, {{"value", 3}});
    director->reset();  // the old game's scenes and schedules are gone
    // The director's reset has ended the schedules that moved the numbers. This call removes the
    // effects, hides the labels and sets the next turn back to 0.
    MVHarvestDrops::reset();
    EXPECT_EQ(child("skill_rain"), nullptr);
    EXPECT_EQ(child("skill_cheer"), nullptr);
    EXPECT_EQ(particles->nextLabel, 0);
    EXPECT_EQ(label(0)->getOpacity(), 0);

    // The new game's layer takes the same manager, and its numbers rise again.
    engine::Scene* next = engine::Scene::create();
    director->runWithScene(next);
    // The manager may still hang on its old parent, and a node must leave one parent before it
    // joins another.
    particles->removeFromParent();
    next->addChild(particles, 70);
    particles->makeParticle(0, {{"value", 4}, {"x", 0}, {"y", 100}});
    seconds(0.5f);
    // Half a second lifts the number by about 75, from 100 to 175. Staying at 100 would mean that
    // the rising was not scheduled again after the reset.
    EXPECT_GT(label(0)->getPositionY(), 150);
}

}  // namespace
