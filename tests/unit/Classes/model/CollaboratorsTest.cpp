// The singletons the model calls out to: the tutorial's flags, steps and harvest counter (the
// particle manager has its own tests with the scene).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ModelTestSupport.h"

namespace {

// Exercises the tutorial manager through open, next, skip and close, while a listener turns each
// announced step into a (type, page) pair that the tests can compare. The harvest counter is
// driven separately, by custom events and a target number. Read flags outlive a restart.
class Tutorial : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        engine::EventDispatcher::getInstance().addCustomEventListener(
            "pz_event_tutorial_next", [this](engine::EventCustom* event) {
                // The payload is an untyped pointer to a string-keyed map, so the cast must match
                // what the manager sends. Both numbers are copied out here, and at() throws if a
                // key is missing.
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
    // next() announces the page already set and does not advance it: page 1 gives (5, 1).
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
    // A page other than 0 makes the reset by skip() visible.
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
    // The target of 2 stays at 2 here, then goes 2, 1, 0 once the counter is up. The harvest after
    // that hides the counter instead of taking the number to -1.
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
    // With a target of 0 the counter refuses to appear.
    tutorial->showCounter();
    EXPECT_FALSE(tutorial->isCounterShown());
}

}  // namespace
