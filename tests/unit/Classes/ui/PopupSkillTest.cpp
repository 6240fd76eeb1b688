// The skill card: learning pays the price and saves the level, a card that cannot be paid does
// nothing, a learned skill's card has no button, and the tutorial's skill steps hold the card.
#include <filesystem>

#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/ui/MVPopupSkill.h"
#include "engine/assets/Image.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

// The store, the game manager, the tutorial manager and the recorded sounds are shared by the
// whole process. Each test therefore starts by emptying or destroying them, so that the exact
// coins, level strings and sound counts it expects come from its own steps.
class PopupSkill : public PopupTest {
  protected:
    void SetUp() override {
        // Cleared before any game manager is made for the test: the learning test expects the
        // saved levels to start from all zeros, which levels left over from another test would
        // spoil.
        engine::Store::getInstance().removeAll();
        engine::Store::getInstance().flush();
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        PopupTest::SetUp();
        // effectsPlayed() counts over the whole record, so calls from an earlier test would be
        // added to this test's number.
        engine::AudioEngine::getInstance().clearRecordedCalls();
        // A fresh director's clock: the sound guard must not swallow this test's first effect.
        MVSounds::resetForNewRun();
    }
    void TearDown() override {
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        PopupTest::TearDown();
    }
    static MVGameManager* gm() { return MVGameManager::getInstance(); }
    static engine::Store& store() { return engine::Store::getInstance(); }

    // Counts exact path matches since the last clear; each comparison adds 0 or 1.
    static int effectsPlayed(const std::string& path) {
        int n = 0;
        for (const auto& call : engine::AudioEngine::getInstance().getRecordedCalls())
            n += call.kind == engine::AudioCall::Kind::PlayEffect && call.path == path;
        return n;
    }
    // A null node, a node that is no sprite and a sprite without a texture all give an empty
    // string, so the result of find() can be passed straight in and a missing picture shows up as
    // a failed expectation.
    static std::string textureOf(engine::Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
    }
    // The picture a button shows in its normal state.
    static std::string faceOf(engine::Button* button) {
        // Only direct children are searched, in child order. The first visible one with a texture
        // wins, so a hidden state's picture is passed over.
        for (engine::Node* child : button->getChildren())
            if (child->isVisible() && !textureOf(child).empty()) return textureOf(child);
        return "";
    }
    // Needs a card that has a node named panel.
    static float panelHeight(MVPopupBase* card) { return find(card, "panel")->getContentSize().height; }
};

// The six skills are learned one after another without a reset, so the saved levels build up:
// after skill 2 the store holds 1,1,1,0,0,0.
TEST_F(PopupSkill, LearningEachSkillPaysItsBaseCostSavesTheLevelAndCloses) {
    struct Case {
        int skill;
        double cost;
    };
    for (const Case c :
         {Case{0, 500}, Case{1, 1250}, Case{2, 2500}, Case{3, 5000}, Case{4, 10000}, Case{5, 15000}}) {
        SCOPED_TRACE(c.skill);
        // Seven coins more than the price, because a balance that only equals it does not pay. The
        // rest proves the amount taken: 507 - 500 leaves 7 for skill 0.
        gm()->setNowCoin(c.cost + 7.0);
        int closedWith = -1;
        MVPopupBase* card = request(MVPopupType::kSkill, c.skill, "", nullptr,
                                    [&closedWith](int type) { closedWith = type; });
        ASSERT_NE(card, nullptr);
        EXPECT_FLOAT_EQ(panelHeight(card), MVPopupSkill::kUnlearnedHeight);
        auto* learn = findAs<engine::Button>(card, "learn");
        ASSERT_NE(learn, nullptr);
        EXPECT_NE(faceOf(learn).find("ui/btn/green.png"), std::string::npos) << faceOf(learn);
        EXPECT_EQ(labelText(card, "cost"), pz_utils::formatText(c.cost));
        EXPECT_EQ(labelText(card, "name"), gm()->getSkillData(c.skill).name);
        // The card counts from one with two digits: skill 0 is shown as 01 and skill 5 as 06.
        char number[64];
        std::snprintf(number, sizeof number, "%s %02d", MVLang::lang(456).c_str(), c.skill + 1);
        EXPECT_EQ(labelText(card, "number"), number);
        EXPECT_NE(textureOf(find(card, "picture")).find("skill/0" + std::to_string(c.skill) + "/detail.png"),
                  std::string::npos);

        tapNode(learn);
        // Checked before any frame is stepped, so paying and saving have to happen within the tap
        // itself. Only the closing gets time to run.
        EXPECT_EQ(gm()->getSkillData(c.skill).level, 1);
        EXPECT_DOUBLE_EQ(gm()->coin, 7.0);
        // The default of -1 tells a balance that was never saved from a saved one.
        EXPECT_DOUBLE_EQ(store().getDouble("ud_mv_coin_count", -1.0), 7.0);
        // Every level takes one digit and one comma, so the digit of skill k sits at index 2k;
        // skill 3 is at index 6.
        std::string levels = "0,0,0,0,0,0";
        for (int k = 0; k <= c.skill; ++k)
            levels[size_t(2 * k)] = '1';
        EXPECT_EQ(store().getString("ud_mv_user_skill_lv", ""), levels);
        frames(10);
        EXPECT_EQ(popupCount(), 0u);
        EXPECT_EQ(closedWith, MVPopupType::kSkill);
        frames(3);  // the next learning sound is not within the repeat guard
    }
    EXPECT_EQ(effectsPlayed("sound/se/openmagical.mp3"), 6);
}

// The edge of the price check: skill 2 costs 2500, and the balance must be greater than that, not
// equal to it.
TEST_F(PopupSkill, ABalanceThatOnlyEqualsTheCostShowsAGrayButtonThatDoesNothing) {
    gm()->setNowCoin(2500.0);
    MVPopupBase* card = request(MVPopupType::kSkill, 2);
    ASSERT_NE(card, nullptr);
    auto* learn = findAs<engine::Button>(card, "learn");
    ASSERT_NE(learn, nullptr);
    EXPECT_NE(faceOf(learn).find("ui/btn/gray.png"), std::string::npos) << faceOf(learn);
    tapNode(learn);
    // As many frames as the learning test gives a card to close, so a card that is still there was
    // not closing.
    frames(10);
    EXPECT_EQ(popupCount(), 1u) << "the card stays";
    EXPECT_EQ(gm()->getSkillData(2).level, 0);
    EXPECT_DOUBLE_EQ(gm()->coin, 2500.0);
    EXPECT_EQ(effectsPlayed("sound/se/openmagical.mp3"), 0);
    tapNode(find(card, "close"));
    frames(10);
    EXPECT_EQ(popupCount(), 0u);
}

// The button's look is settled when the card is built, at 600 coins against a price of 500. The
// price must be checked again at the press, when only 100 are left.
TEST_F(PopupSkill, ABalanceThatFellWhileTheCardWasOpenIsNotCharged) {
    gm()->setNowCoin(600.0);
    MVPopupBase* card = request(MVPopupType::kSkill, 0);
    ASSERT_NE(card, nullptr);
    gm()->setNowCoin(100.0);  // spent elsewhere: the green button no longer pays
    tapNode(find(card, "learn"));
    EXPECT_EQ(gm()->getSkillData(0).level, 0);
    EXPECT_DOUBLE_EQ(gm()->coin, 100.0);
    frames(10);
    EXPECT_EQ(popupCount(), 0u) << "the press still closes the card";
}

// Two taps fall in the same frame and a third one frame later, during the fade. After the first
// charge 4500 coins remain, enough to pay 500 again, so a lack of coins cannot be what holds back
// a second charge.
TEST_F(PopupSkill, PressingLearnAgainWhileTheCardFadesOutChargesOnce) {
    gm()->setNowCoin(5000.0);
    MVPopupBase* card = request(MVPopupType::kSkill, 0);
    ASSERT_NE(card, nullptr);
    engine::Node* learn = find(card, "learn");
    tapNode(learn);
    tapNode(learn);
    frames(1);
    tapNode(learn);
    EXPECT_EQ(gm()->getSkillData(0).level, 1);
    EXPECT_DOUBLE_EQ(gm()->coin, 4500.0);
    EXPECT_EQ(store().getString("ud_mv_user_skill_lv", ""), "1,0,0,0,0,0");
}

TEST_F(PopupSkill, ALearnedSkillsCardIsShorterAndHasNoButton) {
    // Raised before the request, since the card takes its height and its button from the level it
    // finds when built. The huge balance rules out the price as the reason for the missing button.
    gm()->skillLvUp(3);
    gm()->setNowCoin(1e9);
    MVPopupBase* card = request(MVPopupType::kSkill, 3);
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(panelHeight(card), MVPopupSkill::kLearnedHeight);
    EXPECT_EQ(find(card, "learn"), nullptr);
    EXPECT_NE(find(card, "close"), nullptr);
    EXPECT_EQ(labelText(card, "description"), gm()->getSkillData(3).description);
}

TEST_F(PopupSkill, DuringTheTutorialsSkillStepsTheButtonOnlyTellsTheTutorial) {
    int told = 0;
    const engine::ListenerId heard = engine::EventDispatcher::getInstance().addCustomEventListener(
        MVEvent::kTutorialNewMagical, [&told](engine::EventCustom*) { ++told; });
    gm()->setNowCoin(5000.0);
    for (int step : {11, 12}) {
        SCOPED_TRACE(step);
        // Counted afresh for each step, so the 1 expected below means one event per press and not
        // a sum over both steps.
        told = 0;
        MVTutorialManager::getInstance()->open(step, nullptr);
        // The layer drops requests during these steps; the tutorial builds the card itself.
        EXPECT_EQ(request(MVPopupType::kSkill, 0), nullptr);
        // Built and added by hand, because the listener in PopupTest adds nothing to the layer
        // while step 11 or 12 is being read.
        MVPopupSkill* card = MVPopupSkill::create(0);
        ASSERT_NE(card, nullptr);
        layer->addChild(card, MVPopupType::kZDefault);
        EXPECT_EQ(find(card, "close") == nullptr, step == 11) << "only step 11 keeps the player on the card";
        tapNode(find(card, "learn"));
        frames(10);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(popupCount(), 1u);
        // 5000 coins would pay for skill 0, so the unchanged level and balance come from the
        // tutorial step and not from the price.
        EXPECT_EQ(gm()->getSkillData(0).level, 0);
        EXPECT_DOUBLE_EQ(gm()->coin, 5000.0);
        // The press leaves the card open in these steps, so it is taken away here before the next
        // step adds its own.
        card->removeFromParent();
        MVTutorialManager::getInstance()->close();  // one tutorial at a time: 12 opens after 11
    }
    engine::EventDispatcher::getInstance().removeEventListener(heard);
}

// Skills run from 0 to 5. The values just outside both ends and one far outside are refused by the
// request and by create() alike.
TEST_F(PopupSkill, AnIndexWithoutASkillShowsNothing) {
    for (int index : {-1, 6, 1000}) {
        EXPECT_EQ(request(MVPopupType::kSkill, index), nullptr) << index;
        EXPECT_EQ(MVPopupSkill::create(index), nullptr) << index;
    }
    EXPECT_EQ(popupCount(), 0u);
}

// ---- texts in every language, and a look at each card ----

class PopupSkillTexts : public PopupSkill, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    void SetUp() override {
        PopupSkill::SetUp();
        // The base SetUp has already started in English. It has to be stopped first, as a second
        // start() would overwrite the listener's id and leave the first listener answering
        // requests too.
        stop();
        start(GetParam());
        MVGameManager::destroyInstance();  // names and descriptions in the test's language
    }
};

// The order of the looks matters: skillLvUp() lasts for the rest of the test, so the learned cards
// come last. Three looks of six skills make the 18 cards counted at the end.
TEST_P(PopupSkillTexts, EveryCardsTextsFitInEachLook) {
    const std::filesystem::path dir = POPUP_SHOT_DIR;
    std::filesystem::create_directories(dir);
    size_t cards = 0;
    for (const char* look : {"learn", "gray", "learned"}) {
        for (int skill = 0; skill < 6; ++skill) {
            SCOPED_TRACE(std::string(look) + " " + std::to_string(skill));
            const std::string kind = look;
            if (kind == "learned") gm()->skillLvUp(skill);
            // Amounts in the millions are the widest costs a card shows.
            gm()->setNowCoin(kind == "learn" ? 9.9e6 : 0.0);
            MVPopupBase* card = request(MVPopupType::kSkill, skill);
            ASSERT_NE(card, nullptr);
            frames(2);  // labels make their texts when drawn
            const auto overflows = TextFit::findOverflows(card, engine::Rect(0.f, 0.f, 640.f, 1136.f));
            EXPECT_TRUE(overflows.empty()) << TextFit::describe(overflows);
            // Two skills in three looks give six pictures per language, with names such as
            // skill0_learn_ja.png.
            if (skill == 0 || skill == 4) {
                const Frame f = grab();
                const std::string file = (dir / ("skill" + std::to_string(skill) + "_" + kind + "_" +
                                                 langName(GetParam()) + ".png"))
                                             .string();
                EXPECT_TRUE(engine::Image::saveRGBA(file, f.rgba.data(), f.w, f.h)) << file;
            }
            card->removeFromParent();
            ++cards;
        }
    }
    EXPECT_EQ(cards, 18u);
}

// The language code becomes the suffix of the test's name; googletest needs these suffixes to be
// unique.
INSTANTIATE_TEST_SUITE_P(Languages, PopupSkillTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese),
                         [](const ::testing::TestParamInfo<eMVLanguage>& info) {
                             return langName(info.param);
                         });

}  // namespace
