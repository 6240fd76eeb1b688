// The singletons the model calls out to: the tutorial's flags, steps and harvest counter, and the
// particle manager's pool of damage numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Classes/shell/pz_utils.h"
#include "ModelTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"

namespace {

class Tutorial : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        engine::EventDispatcher::getInstance().addCustomEventListener(
            "pz_event_tutorial_next", [this](engine::EventCustom* event) {
                const auto& step = *static_cast<std::map<std::string, int>*>(event->getUserData());
                steps.emplace_back(step.at("type"), step.at("page"));
            });
    }
    std::vector<std::pair<int, int>> steps;
};

TEST_F(Tutorial, OpenShowsTheFirstStepAndCloseMarksItRead) {
    auto* tutorial = MVTutorialManager::getInstance();
    int closedWith = -1;
    tutorial->open(5, [&closedWith](int k) { closedWith = k; });
    EXPECT_TRUE(tutorial->isReading(5));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{5, 0}}));
    tutorial->page = 1;
    tutorial->next();
    EXPECT_EQ(steps.back(), std::make_pair(5, 1));

    tutorial->close();
    EXPECT_EQ(closedWith, 5);
    EXPECT_EQ(tutorial->type, -1);
    EXPECT_TRUE(tutorial->isRead(5));
    tutorial->close();  // nothing open: nothing happens
    EXPECT_EQ(closedWith, 5);
    restart();
    EXPECT_TRUE(MVTutorialManager::getInstance()->isRead(5));
}

TEST_F(Tutorial, SkipMarksTheFirstReadAndGoesOnWithTheSecond) {
    auto* tutorial = MVTutorialManager::getInstance();
    tutorial->open(8, nullptr);
    tutorial->page = 3;
    tutorial->skip(8, 9);
    EXPECT_TRUE(tutorial->isRead(8));
    EXPECT_TRUE(tutorial->isReading(9));
    EXPECT_EQ(tutorial->page, 0);
    EXPECT_EQ(steps.back(), std::make_pair(9, 0));
}

TEST_F(Tutorial, CounterCountsHarvestsOnlyWhileShown) {
    auto* tutorial = MVTutorialManager::getInstance();
    MVTutorialManager::setTargetNum(2);
    auto harvest = [] {
        engine::EventDispatcher::getInstance().dispatchCustomEvent("MV_EVENT_TUTORIAL_MOB_NEXT");
    };
    harvest();  // not shown yet
    EXPECT_EQ(MVTutorialManager::getTargetNum(), 2);

    tutorial->showCounter();
    EXPECT_TRUE(tutorial->isCounterShown());
    harvest();
    harvest();
    EXPECT_EQ(MVTutorialManager::getTargetNum(), 0);
    EXPECT_TRUE(tutorial->isCounterShown());
    harvest();  // nothing left: the counter goes away
    EXPECT_FALSE(tutorial->isCounterShown());
    EXPECT_EQ(MVTutorialManager::getTargetNum(), 0);
    tutorial->showCounter();
    EXPECT_FALSE(tutorial->isCounterShown());
}

class Particles : public ModelTest {
  protected:
    static engine::Label* label(int i) {
        return MVParticleManager::getInstance()->labelPool[static_cast<size_t>(i)];
    }
};

TEST_F(Particles, DamageNumbersRiseFromAPoolOfTwenty) {
    auto* particles = MVParticleManager::getInstance();
    ASSERT_EQ(particles->labelPool.size(), 20u);
    engine::Scene* layer = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(layer);
    layer->addChild(particles, 70);
    particles->makeParticle(0, {{"value", 1234}, {"x", 100}, {"y", 850}});
    EXPECT_EQ(label(0)->getString(), pz_utils::formatText(1234));
    EXPECT_EQ(label(0)->getPosition(), engine::Vec2(100, 850));
    EXPECT_EQ(label(0)->getOpacity(), 255);
    EXPECT_FLOAT_EQ(label(0)->getFontSize(), 40);
    EXPECT_EQ(label(0)->getTextColor(), engine::Color4B(63, 28, 26, 255));

    particles->makeParticle(0, {{"value", 5}, {"x", 200}, {"y", 800}, {"isCritical", 1}, {"isParty", 1}});
    EXPECT_FLOAT_EQ(label(1)->getFontSize(), 50);
    EXPECT_EQ(label(1)->getTextColor(), engine::Color4B(243, 172, 81, 255));

    engine::Director::getInstance()->stepFrames(30, 1.0f / 60.0f);
    EXPECT_GT(label(0)->getPosition().y, 850);
    EXPECT_LT(label(0)->getOpacity(), 255);
    for (int i = 2; i < 21; ++i)
        particles->makeParticle(0, {{"value", i}, {"x", 10 * i}, {"y", 300}});
    // The twenty-first number takes over the first label, which starts again from its new place.
    EXPECT_EQ(label(0)->getString(), pz_utils::formatText(20));
    EXPECT_EQ(label(0)->getPosition(), engine::Vec2(200, 300));
    EXPECT_EQ(label(0)->getOpacity(), 255);
    engine::Director::getInstance()->stepFrames(70, 1.0f / 60.0f);
    EXPECT_EQ(label(0)->getOpacity(), 0);
    EXPECT_EQ(particles->nextLabel, 1);
}

TEST_F(Particles, RainAndCheerComeAndGo) {
    auto* particles = MVParticleManager::getInstance();
    particles->makeParticle(1);
    particles->makeParticle(2);
    EXPECT_NE(particles->getChildByName("skill_rain"), nullptr);
    EXPECT_NE(particles->getChildByName("skill_cheer"), nullptr);
    particles->removeParticle(1);
    EXPECT_EQ(particles->getChildByName("skill_rain"), nullptr);
    EXPECT_NE(particles->getChildByName("skill_cheer"), nullptr);
    particles->removeParticle(2);
    particles->removeParticle(7);
    EXPECT_EQ(particles->getChildByName("skill_cheer"), nullptr);
    EXPECT_EQ(particles->history().size(), 2u);
}

}  // namespace
