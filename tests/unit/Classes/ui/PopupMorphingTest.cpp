// The style change show: its four phases on their clock, the pause it holds until its end, the
// pair's frames and sparkle, the style named in the message (the tutorial's −1 and numbers out of
// range too), and its texts in every language.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include "Classes/shell/MVLang.h"
#include "Classes/ui/MVPopupMorphing.h"
#include "engine/assets/Texture2D.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

// Plays the style change show by stepping frames and checks what stands on its shade at chosen
// moments. The cases request the popup, let a set time pass, then look up nodes by tag and compare
// texts, visibility and pictures. A listener counts the end events in endEvents, which together
// with the manager's popupPause tells whether the show still holds the game. Elapsed time adds up
// from the request, so inserting or changing a wait shifts every later check in that case. The
// parameterised fixture at the end repeats the layout check per language.
class PopupMorphing : public PopupTest {
  protected:
    void SetUp() override {
        PopupTest::SetUp();
        // The callback captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        ends = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kMorphingEnd, [this](engine::EventCustom*) { ++endEvents; });
    }
    void TearDown() override {
        engine::EventDispatcher::getInstance().removeEventListener(ends);
        MVGameManager::destroyInstance();
        PopupTest::TearDown();
    }

    // Gives the picture's path inside the pack, or an empty string when the node is missing, is no
    // sprite or has no texture. Comparisons therefore fail readably instead of crashing on a null.
    static std::string texture(engine::Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (sprite == nullptr || sprite->getTexture() == nullptr) return "";
        // The cache knows a picture by its full path; the show names it inside the pack.
        const std::string& path = sprite->getTexture()->getPath();
        const size_t pack = path.find("morvel/");
        // 7 is the length of "morvel/", so a path ending in "morvel/map/thumb_unopened.png"
        // becomes "map/thumb_unopened.png". A path without that folder comes back whole.
        return pack == std::string::npos ? path : path.substr(pack + 7);
    }
    // Searches only the direct children of the shade and gives nullptr for a tag that is absent,
    // which the cases use to prove that a phase has cleared its nodes.
    static engine::Node* child(MVPopupMorphing* show, int tag) { return show->shade->getChildByTag(tag); }
    // The picture inside node 102 or 103.
    static std::string framePicture(MVPopupMorphing* show, int tag) {
        engine::Node* node = child(show, tag);
        return node != nullptr && !node->getChildren().empty() ? texture(node->getChildren()[0]) : "";
    }
    // Turns seconds into frames at 60 per second. Adding 0.5 rounds to the nearest frame, because
    // the cast alone would drop a frame whenever the float product lands just under a whole
    // number.
    void seconds(float s) { frames(int(s * 60.f + 0.5f)); }

    engine::ListenerId ends = 0;
    int endEvents = 0;
};

TEST_F(PopupMorphing, RunsItsFourPhasesOnTheClockWhileTheGameIsPaused) {
    MVGameManager* gm = MVGameManager::getInstance();
    // Starts at -1 so that a callback that never ran can't be mistaken for one that passed the
    // popup's type.
    int closedWith = -1;
    auto* show = dynamic_cast<MVPopupMorphing*>(
        request(MVPopupType::kMorphing, 2, "", nullptr, [&closedWith](int type) { closedWith = type; }));
    ASSERT_NE(show, nullptr);
    // The pause is already on while the shade is still fully transparent, so the game stands still
    // from the request and not from the first visible frame.
    EXPECT_TRUE(gm->popupPause);
    EXPECT_TRUE(gm->isNowPause());
    EXPECT_EQ(show->shade->getOpacity(), 0);

    seconds(0.6f);  // the shade has faded in: the title
    EXPECT_EQ(show->shade->getOpacity(), 80);
    auto* title = dynamic_cast<engine::Label*>(child(show, MVPopupMorphing::kTagTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), MVLang::lang(361));
    seconds(1.f);
    // Read through the pointer fetched a second earlier: the second line must be added to the same
    // label, not to a replacement. Once the title has gone at 3.1 s, this pointer must not be used
    // again.
    EXPECT_EQ(title->getString(), MVLang::lang(361) + "\n" + MVLang::lang(362));
    EXPECT_EQ(child(show, MVPopupMorphing::kTagSilhouette), nullptr);

    seconds(1.f);  // 2.6 s: the silhouette pulses while the title fades
    engine::Node* silhouette = child(show, MVPopupMorphing::kTagSilhouette);
    ASSERT_NE(silhouette, nullptr);
    EXPECT_EQ(texture(silhouette), "map/thumb_unopened.png");
    EXPECT_EQ(silhouette->getPosition(), engine::Vec2(290.f, 700.f));
    seconds(0.5f);
    EXPECT_EQ(child(show, MVPopupMorphing::kTagTitle), nullptr) << "the title has gone";

    seconds(0.7f);  // 3.8 s: the new style
    EXPECT_EQ(child(show, MVPopupMorphing::kTagSilhouette), nullptr);
    ASSERT_NE(child(show, MVPopupMorphing::kTagFirstFrame), nullptr);
    EXPECT_EQ(framePicture(show, MVPopupMorphing::kTagFirstFrame), "chara/wait/00_2_00.png");
    EXPECT_EQ(framePicture(show, MVPopupMorphing::kTagSecondFrame), "chara/wait/00_2_01.png");
    EXPECT_TRUE(gm->popupPause);
    EXPECT_EQ(endEvents, 0);

    seconds(5.5f);  // 9.3 s: the end
    EXPECT_EQ(endEvents, 1);
    EXPECT_FALSE(gm->popupPause);
    seconds(0.2f);
    EXPECT_EQ(closedWith, MVPopupType::kMorphing);
    EXPECT_EQ(popupCount(), 0u);
    // Removing a show also raises the end event when it happens early, so this extra wait proves
    // that the normal end followed by the closing counts once, not twice.
    seconds(2.f);
    EXPECT_EQ(endEvents, 1);
}

TEST_F(PopupMorphing, ThePairBlinksBetweenItsFramesWithTheSparkleCycling) {
    auto* show = dynamic_cast<MVPopupMorphing*>(request(MVPopupType::kMorphing, 3));
    ASSERT_NE(show, nullptr);
    // The extra 0.1 s puts the half-second samples below between two switches of the pair rather
    // than on one, where a single frame would decide the result.
    seconds(0.5f + 2.f + 1.f + 0.1f);  // phase 2 has just begun
    engine::Node* first = child(show, MVPopupMorphing::kTagFirstFrame);
    engine::Node* second = child(show, MVPopupMorphing::kTagSecondFrame);
    engine::Node* message = show->shade->getChildByName("message");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    engine::Node* sparkle = second->getChildByTag(MVPopupMorphing::kTagSparkle);
    ASSERT_NE(sparkle, nullptr);

    std::vector<std::string> sparkles;
    // The first half-second step reveals the message and leaves the first frame up; after that the
    // frames alternate. The second frame is up on calls 1, 3, 5, 7 and 9, giving five sparkle
    // pictures, enough to see the cycle of three wrap. The last sample is at 8.6 s, before the
    // show ends.
    for (int call = 0; call < 10; ++call) {
        seconds(0.5f);
        EXPECT_TRUE(message->isVisible()) << call;
        EXPECT_EQ(first->isVisible(), call % 2 == 0) << call;
        EXPECT_EQ(second->isVisible(), call % 2 == 1) << call;
        if (second->isVisible()) sparkles.push_back(texture(sparkle));
    }
    EXPECT_EQ(sparkles, (std::vector<std::string>{"ui/popup/morph_00.png", "ui/popup/morph_01.png",
                                                  "ui/popup/morph_02.png", "ui/popup/morph_00.png",
                                                  "ui/popup/morph_01.png"}));
}

TEST_F(PopupMorphing, TheMessageNamesTheStyleAndTheTutorialShowsTheGreyPair) {
    // Style -1 borrows the name of style 1 but shows the grey pair. Other negative numbers get the
    // grey pair without a name, 0 has a picture but no name, and 5 has neither.
    struct Case {
        int style;
        int nameRow;  // 0: no name
        const char* firstFrame;
    } cases[] = {
        {1, 364, "chara/wait/00_1_00.png"},
        {2, 365, "chara/wait/00_2_00.png"},
        {3, 366, "chara/wait/00_3_00.png"},
        {4, 367, "chara/wait/00_4_00.png"},
        {-1, 364, "ui/tutorial/00_1gray_00.png"},
        {0, 0, "chara/wait/00_0_00.png"},
        {5, 0, ""},
        {-7, 0, "ui/tutorial/00_1gray_00.png"},
    };
    for (const Case& c : cases) {
        // Taking down the previous case's show early has raised an end event, so the count starts
        // again for each style.
        endEvents = 0;
        auto* show = dynamic_cast<MVPopupMorphing*>(request(MVPopupType::kMorphing, c.style));
        ASSERT_NE(show, nullptr) << c.style;
        EXPECT_EQ(show->styleNumber, c.style);
        seconds(0.5f + 2.f + 1.f + 0.6f);
        std::string expected = MVLang::lang(534);
        // The placeholder takes several bytes in UTF-8, so its length comes from the string and
        // not from a literal 1. Without a name it is replaced by nothing, and the sentence around
        // it stays.
        expected.replace(expected.find("◯"), std::string("◯").size(),
                         c.nameRow ? MVLang::lang(c.nameRow) : "");
        EXPECT_EQ(labelText(show, "message"), expected) << c.style;
        EXPECT_EQ(framePicture(show, MVPopupMorphing::kTagFirstFrame), c.firstFrame) << c.style;
        if (c.style == 5) {
            // 4.1 s have passed already, so six more lead well beyond the end at about 9.3 s.
            seconds(6.f);
            EXPECT_EQ(popupCount(), 0u) << "a style out of range runs to its end like any other";
            EXPECT_FALSE(MVGameManager::getInstance()->popupPause);
            EXPECT_EQ(endEvents, 1);
        } else {
            show->removeFromParent();
            frames(1);
        }
    }
}

TEST_F(PopupMorphing, TouchesAreSwallowedAndAnOutOfRangePhaseDoesNothing) {
    auto* show = dynamic_cast<MVPopupMorphing*>(request(MVPopupType::kMorphing, 1));
    ASSERT_NE(show, nullptr);
    seconds(1.f);
    for (int i = 0; i < 5; ++i)
        tap(320.f, 200.f + 150.f * float(i));
    // The phases are numbered 0 to 3, so these are the nearest numbers outside on both sides.
    // Neither may end the show or lift its pause.
    show->startAnimation(4);
    show->startAnimation(-1);
    seconds(1.f);
    EXPECT_EQ(popupCount(), 1u);
    EXPECT_EQ(endEvents, 0);
    EXPECT_TRUE(MVGameManager::getInstance()->popupPause);
}

// Two seconds in, the show is far from its own end. Removal must then do what the end would have
// done: lift the pause and send the end event, once.
TEST_F(PopupMorphing, AShowTornDownBeforeItsEndLeavesTheGameUnpausedAndThePairShown) {
    MVPopupBase* show = request(MVPopupType::kMorphing, 1);
    ASSERT_NE(show, nullptr);
    seconds(2.f);
    show->removeFromParent();
    frames(1);
    EXPECT_FALSE(MVGameManager::getInstance()->popupPause);
    EXPECT_EQ(endEvents, 1) << "the pair shows itself again";
}

class PopupMorphingTexts : public PopupMorphing, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    // Replaces the parent's SetUp so that start receives the language under test. No end listener
    // is added, so endEvents stays 0 in these cases.
    void SetUp() override {
        start(GetParam());
        MVGameManager::destroyInstance();
    }
};

TEST_P(PopupMorphingTexts, TitleAndMessageStayOnTheScreen) {
    // These are the styles that put a name into the message. Others leave the placeholder empty
    // and so give a shorter text.
    for (int style : {-1, 1, 2, 3, 4}) {
        MVPopupBase* show = request(MVPopupType::kMorphing, style);
        ASSERT_NE(show, nullptr);
        const engine::Rect screen(0, 0, 640, 1136);
        frames(int(1.6f * 60.f));  // "Style" over "Change"
        auto overflows = TextFit::findOverflows(show, screen);
        EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
        // 1.6 s and 2.5 s add up to 4.1 s, half a second into the new style's phase, when the
        // message has become visible.
        frames(int(2.5f * 60.f));  // the message
        overflows = TextFit::findOverflows(show, screen);
        EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
        show->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupMorphingTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));

}  // namespace
