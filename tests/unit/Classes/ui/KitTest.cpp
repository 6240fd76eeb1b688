// The screens' kit: shrinking a text into the sides its layout limits, and placing and sizing a
// text by its drawn letters rather than by the font's taller box.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/ui/MVUIHelpers.h"
#include "engine/nodes/Label.h"
#include "tests/unit/Classes/ui/UiTestSupport.h"

namespace {

// Measures labels made by makeLabel, hands them to the shrinking, centring and font-fitting
// helpers, and measures them again. The shrinking and fitting limits come mostly from the label's
// own first measurement, such as half its width, so the expected results are ratios that don't
// depend on the font's exact metrics. Ink positions come from getInkRuns, whose tops and bottoms
// count down from the label's upper edge, while positions in the parent count up.
class Kit : public UiTest {};

TEST_F(Kit, ShrinkToBoxLimitsOnlyTheSidesGivenAndNeverGrows) {
    engine::Label* label = MVUIHelpers::makeLabel("Golden seeds for the witch", 30.f);
    const engine::Size size = label->getContentSize();
    // A side of 0 means no limit to the helper, so a label without size would turn the narrow and
    // low cases into unlimited ones.
    ASSERT_GT(size.width, 100.f);
    ASSERT_GT(size.height, 10.f);
    struct Case {
        const char* what;
        float width, height, scale;
    } cases[] = {
        {"roomy", size.width * 2.f, size.height * 2.f, 1.f},
        {"narrow", size.width / 2.f, 0.f, 0.5f},
        {"low", 0.f, size.height / 4.f, 0.25f},
        {"both: the tighter side wins", size.width / 2.f, size.height / 4.f, 0.25f},
        {"no limit at all", 0.f, 0.f, 1.f},
        {"a side with no room left is no limit either", -20.f, 0.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label->setScale(0.1f);  // a scale left from before never sticks
        MVUIHelpers::shrinkToBox(label, c.width, c.height);
        EXPECT_NEAR(label->getScaleX(), c.scale, 1e-4f);
        EXPECT_NEAR(label->getScaleY(), c.scale, 1e-4f);
    }
    MVUIHelpers::shrinkToWidth(label, 0.f);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.f) << "a width of 0 must not make the text vanish";
    MVUIHelpers::shrinkToWidth(label, size.width / 3.f);
    EXPECT_NEAR(label->getScaleX(), 1.f / 3.f, 1e-4f);
}

// Middle of the drawn letters in the parent's coordinates, for a label anchored at its middle.
float inkMiddle(engine::Label* label) {
    // Needs a label with at least one run, since front() and back() of an empty vector are
    // undefined; the blank label below is therefore checked by its position instead.
    const std::vector<engine::Label::InkRun> runs = label->getInkRuns();
    const float height = label->getContentSize().height;
    const float fromTop = (runs.front().top + runs.back().bottom) * 0.5f;
    // With height 40 and ink from 10 to 34, the ink's middle is 22 down, 2 below the box's middle;
    // at scale 0.6 that puts it 1.2 below the label's position.
    return label->getPositionY() + (height * 0.5f - fromTop) * label->getScaleY();
}

TEST_F(Kit, CentreInkAtPutsTheLettersMiddleOnTheLineWhateverTheScale) {
    for (const char* words : {"Acorns", "gypsy", "Two lines\nof text", "おおきなかぶ"}) {
        for (float scale : {1.f, 0.6f}) {
            SCOPED_TRACE(words);
            engine::Label* label = MVUIHelpers::makeLabel(words, 33.f);
            label->setScale(scale);
            label->setPositionY(500.f);
            MVUIHelpers::centreInkAt(label, 120.f);
            EXPECT_NEAR(inkMiddle(label), 120.f, 0.01f) << "scale " << scale;
        }
    }
    engine::Label* blank = MVUIHelpers::makeLabel("", 33.f);
    blank->setPositionY(77.f);
    MVUIHelpers::centreInkAt(blank, 120.f);
    EXPECT_FLOAT_EQ(blank->getPositionY(), 77.f) << "nothing drawn, nothing to centre";
}

TEST_F(Kit, FitInkStepsTheFontDownUntilTheLettersFitButNotBelowTheFloor) {
    auto inkHeight = [](engine::Label* label) {
        const std::vector<engine::Label::InkRun> runs = label->getInkRuns();
        return runs.back().bottom - runs.front().top;
    };
    engine::Label* label = MVUIHelpers::makeLabel("Harvest\nthe giant\nturnip", 40.f);
    const float tall = inkHeight(label);
    const float original = label->getFontSize();

    MVUIHelpers::fitInk(label, tall + 10.f, 20.f);
    EXPECT_FLOAT_EQ(label->getFontSize(), original) << "letters that fit keep their size";

    MVUIHelpers::fitInk(label, tall * 0.75f, 20.f);
    EXPECT_LT(label->getFontSize(), original);
    EXPECT_LE(inkHeight(label), tall * 0.75f);
    label->setFontSize(label->getFontSize() + 1.f);
    EXPECT_GT(inkHeight(label), tall * 0.75f)
        << "one point larger would not fit: it stopped at the first fit";

    label->setFontSize(original);
    // Three lines can't fit into a height of 5, so the descent ends at the smallest size allowed,
    // the last argument.
    MVUIHelpers::fitInk(label, 5.f, 30.f);
    EXPECT_FLOAT_EQ(label->getFontSize(), 30.f) << "the floor holds even when nothing fits";
}

}  // namespace
