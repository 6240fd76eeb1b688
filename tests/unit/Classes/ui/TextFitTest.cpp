// Every text of the HUD and the tab menu's panels stays inside its panel or button and on the
// screen, in Japanese, English and Chinese; each screen is also drawn and saved as a picture in the
// build folder (ui-shots/) for a look. The walker itself is checked first on small fixtures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Classes/model/MVSaveFormat.h"
#include "Classes/ui/MVUIMenuParty.h"
#include "Classes/ui/MVUIMiniMap.h"
#include "engine/nodes/Label.h"
#include "engine/ui/ScrollView.h"
#include "tests/unit/Classes/ui/TextFit.h"
#include "tests/unit/Classes/ui/UiTestSupport.h"

namespace {

// The same 640 × 1136 as the design resolution set in `UiTest::SetUp` and the offscreen renderer,
// so a bound reported against it can be looked up directly in the saved picture.
const engine::Rect kScreen(0.f, 0.f, 640.f, 1136.f);

// These tests build bare node trees and hand the root to the walker; no scene runs and no frame is
// stepped, so each position stays as written.
class TextFitWalker : public UiTest {};

// Five labels, of which two must be reported. The indices below rely on tree order: the plate
// joins the root before the "edge" label, so its finding comes first.
TEST_F(TextFitWalker, ReportsTextsLeavingTheirPanelOrTheScreenOnly) {
    auto* root = engine::Node::create();
    auto* plate = engine::Sprite::create("ui/status/bg.png");  // 164 × 46
    ASSERT_NE(plate, nullptr);
    plate->setPosition(300.f, 500.f);
    root->addChild(plate);
    auto* fits = engine::Label::createWithTTF("12.3k", "MiuraLiner-Midashi.ttf", 20.f);
    // (82, 23) is half of the plate's 164 × 46, its centre. The three labels placed there differ
    // only in width, so width alone decides which of them is reported.
    fits->setPosition(82.f, 23.f);
    plate->addChild(fits);
    auto* tooWide =
        engine::Label::createWithTTF("far too long for this little plate", "MiuraLiner-Midashi.ttf", 20.f);
    tooWide->setPosition(82.f, 23.f);
    plate->addChild(tooWide);
    auto* offScreen = engine::Label::createWithTTF("edge", "MiuraLiner-Midashi.ttf", 20.f);
    // One point short of the right edge at 640, so the word runs past it. The root draws no panel,
    // hence there is no container to leave and the finding must be "screen".
    offScreen->setPosition(639.f, 100.f);
    root->addChild(offScreen);
    auto* hidden = engine::Node::create();
    // Only the parent is hidden; the label's own flag stays on. The walker has to drop the whole
    // branch, or this 40-point text would be a third finding.
    hidden->setVisible(false);
    hidden->addChild(engine::Label::createWithTTF("hidden and far too long", "MiuraLiner-Midashi.ttf", 40.f));
    plate->addChild(hidden);
    auto* shrunk =
        engine::Label::createWithTTF("far too long for this little plate", "MiuraLiner-Midashi.ttf", 20.f);
    shrunk->setPosition(82.f, 23.f);
    // Brings the drawn width to 150 whatever the font measures: a 300-point text gets scale 0.5.
    // That is below the plate's 164, while the same words unscaled are reported, so the walker
    // must count the label's scale.
    shrunk->setScale(150.f / shrunk->getContentSize().width);
    plate->addChild(shrunk);

    const auto found = TextFit::findOverflows(root, kScreen);
    // Fatal, because the lines below index `found[0]` and `found[1]`.
    ASSERT_EQ(found.size(), 2u) << TextFit::describe(found);
    EXPECT_EQ(found[0].text, "far too long for this little plate");
    EXPECT_EQ(found[0].where, "container");
    EXPECT_EQ(found[1].text, "edge");
    EXPECT_EQ(found[1].where, "screen");
}

// Places titles far left of the view, near its left edge and in its middle; none may be reported.
// The loose label then repeats x = -60 without a scroll view and must be, which shows that the
// view makes the difference and not the position.
TEST_F(TextFitWalker, OnlyThePartInsideAScrollViewMustBeOnScreen) {
    auto* view = engine::ScrollView::create(engine::Size(640.f, 200.f));
    auto* row = engine::Node::create();
    view->getContainer()->addChild(row);
    for (float x : {-300.f, -60.f, 320.f}) {
        auto* label = engine::Label::createWithTTF("a card title", "MiuraLiner-Midashi.ttf", 20.f);
        label->setPosition(x, 100.f);
        row->addChild(label);
    }
    EXPECT_TRUE(TextFit::findOverflows(view, kScreen).empty());
    auto* loose = engine::Label::createWithTTF("a card title", "MiuraLiner-Midashi.ttf", 20.f);
    loose->setPosition(-60.f, 100.f);
    auto* root = engine::Node::create();
    root->addChild(loose);
    EXPECT_EQ(TextFit::findOverflows(root, kScreen).size(), 1u);
}

// English words stay apart however tight the letters are set and however wide the outline: the
// walker measures the drawn gap, which stays what the font's own space leaves.
TEST_F(TextFitWalker, WordsStayApartUnderTightLettersAndWideOutlines) {
    // The empty label only lends its font, size, spacing and outline; the measured words are
    // passed in. At 33 points the least allowed gap is 0.11 × 33 = 3.63 columns.
    auto* plain = engine::Label::createWithTTF("", "MiuraLiner-Midashi.ttf", 33.f);
    const float natural = TextFit::renderedWordGap(plain, "can", "receive");
    ASSERT_GE(natural, TextFit::kMinWordGap * 33.f);
    struct Case {
        float kerning;
        int outline;
    };
    // Tighter letters, a wide outline, both at once (-8 with 12, the hardest case), and looser
    // letters, which must not narrow the gap either.
    for (const Case& c : {Case{-3.f, 0}, Case{-6.f, 0}, Case{0.f, 3}, Case{-8.f, 12}, Case{2.f, 0}}) {
        SCOPED_TRACE("kerning " + std::to_string(c.kerning) + ", outline " + std::to_string(c.outline));
        auto* root = engine::Node::create();
        auto* label = engine::Label::createWithTTF("By harvesting vegetables, you can receive acorns",
                                                   "MiuraLiner-Midashi.ttf", 33.f);
        label->setWidth(420.f);  // two lines, as in a tutorial box
        label->setAdditionalKerning(c.kerning);
        if (c.outline > 0) label->enableOutline(engine::Color4B::WHITE, c.outline);
        label->setPosition(320.f, 500.f);
        root->addChild(label);
        const auto found = TextFit::findOverflows(root, kScreen);
        EXPECT_TRUE(found.empty()) << TextFit::describe(found);
        // One column of slack against the plain gap: if that is 8, a styled label may show 7 but
        // not 6. This is stricter than the walker's own limit whenever the font's space is well
        // above the minimum.
        EXPECT_GE(TextFit::renderedWordGap(label, "can", "receive"), natural - 1.f);
    }
}

// `code` ends up in both the test name and the picture's file name, so it must be unique per
// language and hold only characters that both accept.
struct LangCase {
    eMVLanguage lang;
    const char* code;
};

class ScreensInEveryLanguage : public UiTest, public testing::WithParamInterface<LangCase> {
  protected:
    void SetUp() override {
        // The base sets English, so the case's language has to be set after it.
        UiTest::SetUp();
        setLanguage(GetParam().lang);
        readTutorialUpTo(13);
        // A game well under way: big balances, a boss fight, skills in every state, many friends.
        std::vector<int> levels(31, 0);
        levels[0] = 388;
        for (int k = 1; k <= 12; ++k)
            levels[size_t(k)] = 120 + k;
        // The old manager goes before the keys are written, so that the next one starts from these
        // values. The boss and skill fields further down are set on the live manager and must come
        // after this.
        MVGameManager::destroyInstance();
        store().setString("ud_mv_user_party_lv", MVSaveFormat::joinIntegers(levels));
        store().setInt("ud_mv_user_lv", levels[0]);
        // 40 × 7 + 19 = 299.
        store().setInt("ud_mv_stage_num", 40 * 7 + 19);
        store().setDouble("ud_mv_coin_count", 987654321987.0);
        store().setDouble("ud_mv_gold_count", 12345.0);
        store().flush();
        gm()->isBossStage = true;
        gm()->bossTimeLimit = 20.0;
        gm()->bossTimeLeft = 14.2;
        gm()->enemyMaxHp = gm()->enemyHp = 8.76e12;
        gm()->skills[0].level = 1;
        gm()->skills[0].state = MVSkillData::kActive;
        gm()->skills[0].time = 18.0;
        gm()->skills[1].level = 1;
        gm()->skills[1].state = MVSkillData::kRecovering;
        // 754 seconds are 12 minutes 34 seconds, a long remaining time next to the active skill's
        // 18.
        gm()->skills[1].time = 754.0;
        gm()->skills[2].level = 1;
        // Must precede `buildScreen`, which already steps a frame: label texts are only made when
        // drawn.
        drawOffscreen();
        buildScreen(true, true);
        hud->reloadStageUI();
    }

    void checkAndShoot(const std::string& screen) {
        // Lets changes made just before the call, such as an opened menu or a moved list, be laid
        // out and drawn before anything is measured.
        frames(1);
        const auto found = TextFit::findOverflows(scene, kScreen);
        EXPECT_TRUE(found.empty()) << screen << " in " << GetParam().code << ":\n"
                                   << TextFit::describe(found);
        const std::filesystem::path dir = GLIMMORA_UI_SHOT_DIR;
        std::error_code ignored;  // another test process may be making it at the same time
        // A real failure to make the folder still shows, as the screenshot below cannot be written
        // then.
        std::filesystem::create_directories(dir, ignored);
        // For example "hud_ja.png"; the language suffix keeps the parameter runs from overwriting
        // each other's pictures.
        const std::string file = (dir / (screen + "_" + GetParam().code + ".png")).string();
        EXPECT_TRUE(renderer->saveScreenshot(file)) << file;
        listShrunkTexts(scene, screen);
    }

    // Texts the layout had to shrink, for the record (the test log).
    void listShrunkTexts(const engine::Node* node, const std::string& screen) {
        if (!node->isVisible()) return;
        // Looks at the label's own scale only, so a text made smaller by a scaled parent is not
        // listed. The 0.999 keeps rounding noise around 1 out of the log.
        if (const auto* label = dynamic_cast<const engine::Label*>(node); label && label->getScale() < 0.999f)
            std::printf("[shrunk] %s %s: \"%s\" to %.2f\n", screen.c_str(), GetParam().code,
                        label->getString().c_str(), label->getScale());
        for (const engine::Node* child : node->getChildren())
            listShrunkTexts(child, screen);
    }
};

TEST_P(ScreensInEveryLanguage, HudTextsFit) {
    checkAndShoot("hud");
    // The "Open" caption of a skill that can be learned sits under the lock, not on it.
    ASSERT_TRUE(hud->skillButtons[3]->getChildByName("addOkLabel")->isVisible());
    const auto covered = TextFit::findCoveredPictures(hud->skillMenu);
    EXPECT_TRUE(covered.empty()) << GetParam().code << ":\n" << TextFit::describe(covered);
    // The second shot reuses the same HUD after switching it to training, so it follows the checks
    // that need the normal skill bar.
    hud->setTrainingMode(true);
    hud->miniMap->showTrainingLayer(true);
    checkAndShoot("hud_training");
}

TEST_P(ScreensInEveryLanguage, PlayerMenuTextsFit) {
    menu->openMenu(0);
    hud->show(false);
    checkAndShoot("menu_player");
}

TEST_P(ScreensInEveryLanguage, FriendsMenuTextsFitAtBothEnds) {
    menu->openMenu(1);
    hud->show(false);
    // Besides fitting, a card's texts leave its portrait uncovered (a long attack per second).
    const auto checkCovers = [this](const std::string& screen) {
        // Steps no frame itself, so it has to follow `checkAndShoot`, which draws the state it
        // measures.
        const auto covered = TextFit::findCoveredPictures(menu->panel);
        EXPECT_TRUE(covered.empty()) << screen << " in " << GetParam().code << ":\n"
                                     << TextFit::describe(covered);
    };
    checkAndShoot("menu_friends");
    checkCovers("menu_friends");
    auto* party = dynamic_cast<MVUIMenuParty*>(menu->panel);
    ASSERT_NE(party, nullptr);
    // The first shot takes the list where it opens, this one at offset zero, so cards from both
    // positions are measured.
    party->tableView->setContentOffset(engine::Vec2(0.f, 0.f));
    checkAndShoot("menu_friends_start");
    checkCovers("menu_friends_start");
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensInEveryLanguage,
                         testing::Values(LangCase{eMVLanguageJapanese, "ja"},
                                         LangCase{eMVLanguageEnglish, "en"},
                                         LangCase{eMVLanguageChinese, "zh"}),
                         [](const testing::TestParamInfo<LangCase>& info) {
                             // gtest accepts only letters, digits and underscores here and needs
                             // each name to differ; a failure then reads "HudTextsFit/en".
                             return std::string(info.param.code);
                         });

}  // namespace
