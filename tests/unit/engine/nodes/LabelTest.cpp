// Text layout of labels: wrapping (words and CJK), spacing, line height, alignment and the cached
// texture. Pixels are read straight from the label's texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace {

using engine::Label;
using engine::Size;
using engine::TextHAlignment;

constexpr const char* kFont = "MiuraLiner-Midashi.ttf";

class LabelTest : public enginetest::DirectorTest {};

// Columns of the label's texture that hold any ink, as [first, last]; {-1, -1} when blank.
std::pair<int, int> inkColumns(Label* label) {
    engine::Texture2D* t = label->getTexture();
    if (!t) return {-1, -1};
    const engine::Image& img = t->getImage();
    int first = -1, last = -1;
    for (int x = 0; x < img.getWidth(); ++x)
        for (int y = 0; y < img.getHeight(); ++y)
            if ((img.pixelAt(x, y) & 0xFF) > 64) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(LabelTest, ContentSizeFollowsTheText) {
    Label* one = Label::createWithTTF("Acorn", kFont, 24);
    Label* two = Label::createWithTTF("Acorn Acorn", kFont, 24);
    Label* big = Label::createWithTTF("Acorn", kFont, 48);
    ASSERT_NE(one, nullptr);
    EXPECT_GT(two->getContentSize().width, 1.8f * one->getContentSize().width);
    EXPECT_EQ(two->getContentSize().height, one->getContentSize().height);
    EXPECT_NEAR(big->getContentSize().width, 2.f * one->getContentSize().width, 4.f);
    EXPECT_GT(big->getContentSize().height, 1.8f * one->getContentSize().height);

    Label* empty = Label::createWithTTF("", kFont, 24);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_EQ(empty->getTexture(), nullptr);

    // Fixed dimensions win over the text's size.
    Label* boxed = Label::createWithTTF("Acorn", kFont, 24, Size(300, 80));
    EXPECT_EQ(boxed->getContentSize(), Size(300, 80));
}

TEST_F(LabelTest, WrapsAtTheMaximumWidthBetweenWordsAndCjkCharacters) {
    struct Case {
        const char* text;
        float maxWidth;
    };
    const Case cases[] = {
        {"Pull the giant turnip out of the ground", 160},
        {"おおきなかぶをひっぱってぬきましょう", 120},  // no spaces: breaks between any kana
        {"把巨大的萝卜从地里拔出来吧", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithTTF(c.text, kFont, 20);
        float oneLine = label->getContentSize().width;
        float lineHeight = label->getContentSize().height;
        ASSERT_GT(oneLine, c.maxWidth * 1.5f) << "the fixture must need wrapping";
        label->setMaxLineWidth(c.maxWidth);
        EXPECT_GE(label->getStringNumLines(), 2);
        EXPECT_LE(label->getContentSize().width, c.maxWidth);
        EXPECT_GT(label->getContentSize().height, 1.5f * lineHeight);
        label->setMaxLineWidth(0);
        EXPECT_EQ(label->getStringNumLines(), 1);
        EXPECT_EQ(label->getContentSize().width, oneLine);
    }
    // A word longer than the line is cut rather than overflowing.
    Label* longWord = Label::createWithTTF("Supercalifragilistic", kFont, 20);
    longWord->setMaxLineWidth(60);
    EXPECT_GE(longWord->getStringNumLines(), 2);
    EXPECT_LE(longWord->getContentSize().width, 60.f);
}

TEST_F(LabelTest, ClosingMarksNeverStartALine) {
    // At a width that would leave "。" alone at the start of the second line, the mark takes the
    // character before it along.
    Label* probe = Label::createWithTTF("かぶかぶかぶ", kFont, 20);
    float sixChars = probe->getContentSize().width;
    Label* label = Label::createWithTTF("かぶかぶかぶ。", kFont, 20);
    label->setMaxLineWidth(sixChars + 1.f);
    ASSERT_EQ(label->getStringNumLines(), 2);
    // The first line is five characters wide: "ぶ" went down with the mark.
    float fiveChars = Label::createWithTTF("かぶかぶか", kFont, 20)->getContentSize().width;
    EXPECT_NEAR(label->getContentSize().width, fiveChars, 1.f);
}

TEST_F(LabelTest, ExplicitNewlinesLineHeightAndLetterSpacing) {
    Label* label = Label::createWithTTF("one\ntwo\nthree", kFont, 20);
    EXPECT_EQ(label->getStringNumLines(), 3);
    float natural = label->getContentSize().height;
    label->setLineHeight(50);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 50.f);
    EXPECT_GT(label->getContentSize().height, natural);
    Label* single = Label::createWithTTF("one", kFont, 20);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * 50.f + single->getContentSize().height);

    Label* tight = Label::createWithTTF("abcde", kFont, 20);
    float w = tight->getContentSize().width;
    tight->setAdditionalKerning(3);
    EXPECT_NEAR(tight->getContentSize().width, w + 4 * 3.f, 1.f);  // four gaps between five letters
}

TEST_F(LabelTest, HorizontalAlignmentPlacesTheInk) {
    struct Case {
        TextHAlignment align;
        int minFirst, maxFirst;  // where the ink may start in a 200-point box
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, 0, 10}, {TextHAlignment::CENTER, 60, 100}, {TextHAlignment::RIGHT, 120, 190}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        Label* label = Label::createWithTTF("Hi!", kFont, 24, Size(200, 40), c.align);
        auto [first, last] = inkColumns(label);
        EXPECT_GE(first, c.minFirst);
        EXPECT_LE(first, c.maxFirst);
        EXPECT_LT(last, 200);
        if (c.align == TextHAlignment::RIGHT) {
            EXPECT_GE(last, 185);
        }
    }
}

// The letters' rows: one run per line with blank rows between, a blank line giving none, in
// points from the label's top whatever the texture's density, and inside the font's taller box.
TEST_F(LabelTest, InkRunsAreTheLinesLettersInPoints) {
    Label* blank = Label::createWithTTF("", kFont, 24);
    EXPECT_TRUE(blank->getInkRuns().empty());
    Label* spaces = Label::createWithTTF("   ", kFont, 24);
    EXPECT_TRUE(spaces->getInkRuns().empty()) << "spaces draw nothing";

    Label* one = Label::createWithTTF("Acorn", kFont, 24);
    const std::vector<Label::InkRun> single = one->getInkRuns();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_GT(single[0].top, 0.f) << "the box reaches above the capitals";
    EXPECT_LT(single[0].bottom, one->getContentSize().height) << "and below the baseline";
    EXPECT_GT(single[0].bottom - single[0].top, 10.f);

    Label* lines = Label::createWithTTF("Acorn\n \nAcorn", kFont, 24);
    lines->setLineHeight(40.f);
    const std::vector<Label::InkRun> runs = lines->getInkRuns();
    ASSERT_EQ(runs.size(), 2u) << "the blank middle line has no ink";
    EXPECT_NEAR(runs[0].top, single[0].top, 1.f);
    EXPECT_NEAR(runs[1].top - runs[0].top, 80.f, 1.f) << "the third line starts two line heights down";
    EXPECT_NEAR(runs[1].bottom - runs[1].top, single[0].bottom - single[0].top, 1.f);

    // Drawn at twice the density the rows are twice as many; the points stay where they were.
    one->setTextureScale(2.f);
    const std::vector<Label::InkRun> dense = one->getInkRuns();
    ASSERT_EQ(dense.size(), 1u);
    EXPECT_NEAR(dense[0].top, single[0].top, 1.f);
    EXPECT_NEAR(dense[0].bottom, single[0].bottom, 1.f);
}

TEST_F(LabelTest, TextureIsRemadeOnlyAfterAChange) {
    Label* label = Label::createWithTTF("100", kFont, 24);
    label->getTexture();
    label->getTexture();
    EXPECT_EQ(label->getRenderCount(), 1u);
    label->setString("100");  // same text: nothing to do
    label->getTexture();
    EXPECT_EQ(label->getRenderCount(), 1u);
    label->setString("200");
    label->setTextColor({255, 0, 0, 255});
    label->getTexture();
    EXPECT_EQ(label->getRenderCount(), 2u);
}

TEST_F(LabelTest, UnknownFontFallsBackWithOneLogLine) {
    int lines = 0;
    engine::setLogSink([&](engine::LogLevel, const std::string& line) {
        if (line.find("nosuchfont.ttf") != std::string::npos) ++lines;
    });
    Label* a = Label::createWithTTF("text", "nosuchfont.ttf", 20);
    Label* b = Label::createWithTTF("text", "nosuchfont.ttf", 20);
    engine::setLogSink(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->getFontFace().isValid());
    EXPECT_GT(b->getContentSize().width, 0.f);
    EXPECT_EQ(lines, 1);
}

// Every size and outline of one font file is drawn with a few open faces: a face is megabytes, and
// a fitting loop tries a size per point. Sizes used in between must not leak into a label's pixels.
TEST_F(LabelTest, AFewOpenFacesPerFontFileWhateverTheSizesAndOutlines) {
    auto pixels = [](Label* label) {
        const engine::Image& img = label->getTexture()->getImage();
        std::vector<uint32_t> out;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                out.push_back(img.pixelAt(x, y));
        return out;
    };
    Label* plain = Label::createWithTTF("Acorn 42", kFont, 24);
    Label* outlined = Label::createWithTTF("Acorn 42", kFont, 24);
    outlined->enableOutline(engine::Color4B::BLACK, 3);
    const std::vector<uint32_t> plainBefore = pixels(plain), outlinedBefore = pixels(outlined);
    const size_t facesBefore = Label::getOpenFontFaceCount();

    auto trySizes = [] {
        for (float size = 60.f; size >= 8.f; size -= 1.f) {
            Label* step = Label::createWithTTF("Acorn 42", kFont, size);
            if (int(size) % 3 == 0) step->enableOutline(engine::Color4B::BLACK, 2);
            step->getTexture();
        }
    };
    trySizes();
    const size_t facesAfter = Label::getOpenFontFaceCount();
    EXPECT_LE(facesAfter - facesBefore, Label::kFontFacesPerFile);
    trySizes();
    EXPECT_EQ(Label::getOpenFontFaceCount(), facesAfter) << "a bounded set, reused";

    plain->setString("x");
    plain->setString("Acorn 42");
    outlined->setString("x");
    outlined->setString("Acorn 42");
    EXPECT_EQ(pixels(plain), plainBefore);
    EXPECT_EQ(pixels(outlined), outlinedBefore);
}

// Texts re-made over and over (counters, damage numbers, some outlined) keep their faces as they
// are: changing a face's size or outline throws its glyph cache away.
TEST_F(LabelTest, OutlinedAndPlainTextsRemadeEveryFrameKeepTheirFacesGlyphCaches) {
    struct Text {
        float size;
        int outline;
    };
    struct Case {
        const char* name;
        std::vector<Text> texts;
    };
    const Case cases[] = {
        {"an outlined counter", {{24.f, 3}}},
        {"an outlined counter and a plain text of its size", {{24.f, 3}, {24.f, 0}}},
        {"an outlined counter and a plain text of another size", {{24.f, 2}, {18.f, 0}}},
        {"the harvest's texts", {{20.f, 0}, {40.f, 0}, {50.f, 0}, {40.f, 4}, {50.f, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Label*> labels;
        for (const Text& t : c.texts) {
            labels.push_back(Label::createWithTTF("0", kFont, t.size));
            if (t.outline > 0) labels.back()->enableOutline(engine::Color4B::BLACK, t.outline);
        }
        auto remake = [&](int i) {
            for (Label* l : labels) {
                l->setString(std::to_string(i++));
                l->getTexture();
            }
        };
        remake(1);
        remake(2);  // the faces are set for these texts now
        const uint64_t before = Label::getFontFaceChangeCount();
        for (int i = 3; i < 20; ++i)
            remake(i);
        EXPECT_EQ(Label::getFontFaceChangeCount(), before);
    }
}

}  // namespace
