/*
 * Drives a slider through its setters and through touches sent to the dispatcher, then compares
 * its value, thumb position, fill width and reported events. The fixture builds the slider from
 * three solid pictures and attaches two listeners that append to vectors in call order. Tests read
 * these vectors to tell a change made by code, which reports nothing, from one made by a finger.
 * The expected numbers follow from the picture sizes and the position set in the fixture, so they
 * have to change together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/Slider.h"
#include "tests/unit/engine/ui/WidgetTestSupport.h"

namespace {

using namespace engine;

// A 200 × 20 track centred at (320, 500): x 220…420; the thumb is 30 × 30.
class SliderTest : public enginetest::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        addPicture("slider/track.png", 200, 20);
        addPicture("slider/progress.png", 200, 20);
        addPicture("slider/thumb.png", 30, 30);
        slider = Slider::create("slider/track.png", "slider/progress.png", "slider/thumb.png");
        slider->setPosition(320, 500);
        slider->setValueChangedCallback([this](Slider*, float v) { values.push_back(v); });
        slider->addEventListener([this](Ref*, Slider::EventType t) { types.push_back(t); });
        scene->addChild(slider);
    }
    // Measured from the track's left edge, not in scene space: at value 0.5 this is 100 while the
    // thumb stands at x 320.
    float thumbX() const { return slider->getSlidBallRenderer()->getPosition().x; }
    float progressWidth() const { return slider->getProgressBarRenderer()->getTextureRect().size.width; }
    Slider* slider = nullptr;
    std::vector<float> values;
    std::vector<Slider::EventType> types;
};

TEST_F(SliderTest, ValueFromCodeMovesTheThumbSilently) {
    EXPECT_EQ(slider->getContentSize(), Size(200, 20));
    slider->setValue(0.25f);
    EXPECT_FLOAT_EQ(thumbX(), 50.f);
    EXPECT_FLOAT_EQ(progressWidth(), 50.f);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(types.empty());

    struct Case {
        float value;
        float expected;
    };
    for (Case c : {Case{-1.f, 0.f}, Case{2.f, 1.f}, Case{1.f, 1.f}, Case{0.f, 0.f}}) {
        slider->setValue(c.value);
        EXPECT_FLOAT_EQ(slider->getValue(), c.expected) << c.value;
    }
    EXPECT_FALSE(slider->getProgressBarRenderer()->isVisible());  // nothing to fill at 0
    slider->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->getValue(), 0.f);

    // The value 0 lies under the new minimum and is raised to 10. Percent counts from the minimum,
    // so 50 gives 10 + 0.5 × 10 = 15.
    slider->setRange(10.f, 20.f);
    EXPECT_FLOAT_EQ(slider->getValue(), 10.f);
    slider->setPercent(50);
    EXPECT_FLOAT_EQ(slider->getValue(), 15.f);
    EXPECT_EQ(slider->getPercent(), 50);
    EXPECT_FLOAT_EQ(thumbX(), 100.f);
    slider->setPercent(250);
    EXPECT_FLOAT_EQ(slider->getValue(), 20.f);
}

// The thumb never hangs past the track's ends (it would cover the frame around it); between them
// it follows the value.
TEST_F(SliderTest, TheThumbStaysInsideTheTrackAtBothEnds) {
    struct Case {
        float value;
        float thumbX;
    };
    // Half the thumb is 15, so its centre keeps to 15…185: 0.05 would put it at 10 and shows at
    // 15, while 0.9 gives 180 as it is. Only the drawing is clamped; the value stays 0.05.
    for (Case c :
         {Case{0.f, 15.f}, Case{0.05f, 15.f}, Case{0.5f, 100.f}, Case{0.9f, 180.f}, Case{1.f, 185.f}}) {
        slider->setValue(c.value);
        EXPECT_FLOAT_EQ(thumbX(), c.thumbX) << c.value;
        EXPECT_FLOAT_EQ(slider->getValue(), c.value);
    }
    down(420, 500);  // the track's right end: full, thumb still inside
    EXPECT_FLOAT_EQ(slider->getValue(), 1.f);
    EXPECT_FLOAT_EQ(thumbX(), 185.f);
    up(420, 500);
}

TEST_F(SliderTest, TouchAndDragSetTheValueAndReportEachChange) {
    down(320, 500);  // the middle of the track
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    move(370, 505);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    move(370, 560);  // straying above the track keeps following along x
    move(600, 560);  // past the end: clamped
    EXPECT_FLOAT_EQ(slider->getValue(), 1.f);
    move(700, 560);  // no change: no report
    move(100, 500);
    up(100, 500);
    // Seven touch calls give four reports: a repeated x, or one further past the same end, leaves
    // the value as it was.
    EXPECT_EQ(values, (std::vector<float>{0.5f, 0.75f, 1.f, 0.f}));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.f);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), Slider::EventType::ON_SLIDEBALL_DOWN);
    EXPECT_EQ(types.back(), Slider::EventType::ON_SLIDEBALL_UP);
    EXPECT_EQ(std::count(types.begin(), types.end(), Slider::EventType::ON_PERCENTAGE_CHANGED), 4);
}

TEST_F(SliderTest, OnlyTouchesOnTheTrackOrThumbAreTaken) {
    int* behind = addBackstop(scene);
    struct Case {
        Vec2 at;
        bool taken;
    };
    // Half the thumb is 15, so x 210 lies within 220 − 15 = 205 and y 514 within 500 + 15 = 515,
    // while 180, 530 and 470 lie beyond that margin.
    const std::vector<Case> cases = {
        {{320, 500}, true},  {{222, 490}, true},   // on the track
        {{210, 500}, true},  {{320, 514}, true},   // on the thumb's reach past the ends / above
        {{320, 530}, false}, {{180, 500}, false},  // off it
        {{320, 470}, false},
    };
    for (const Case& c : cases) {
        int before = *behind;
        values.clear();
        tap(c.at.x, c.at.y);
        EXPECT_EQ(*behind == before, c.taken) << c.at.x << "," << c.at.y;
    }
    slider->setEnabled(false);
    int before = *behind;
    values.clear();
    tap(320, 500);
    EXPECT_EQ(*behind, before + 1);
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, CallbackMayRemoveTheSlider) {
    frames(1);
    // The slider leaves the scene in the middle of its own touch handling, so the move and release
    // that follow belong to a touch whose target is gone.
    slider->setValueChangedCallback([](Slider* s, float) { s->removeFromParent(); });
    down(300, 500);
    move(350, 500);
    up(350, 500);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
