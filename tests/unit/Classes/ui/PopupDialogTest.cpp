// The dialog popup: its kinds and buttons, what its action receives, and the game manager's two
// questions shown as dialogs whose answers reach the manager.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include "Classes/shell/MVLang.h"
#include "Classes/ui/MVPopupDialog.h"

namespace {

// Fixture for the dialog tests. The later tests let the game manager raise the dialog itself, then
// press its buttons and read the manager's state to see that the answer arrived.
class PopupDialog : public PopupTest {
  protected:
    void TearDown() override {
        MVGameManager::destroyInstance();
        PopupTest::TearDown();
    }
    // Counts over the whole recording, not since the last call, so a caller has to compare running
    // totals.
    int effectsPlayed(const std::string& file) {
        int n = 0;
        for (const auto& call : engine::AudioEngine::getInstance().getRecordedCalls())
            if (call.kind == engine::AudioCall::Kind::PlayEffect && call.path.find(file) != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(PopupDialog, EachKindShowsItsButtonsAndEveryButtonAnswersOnceThenCloses) {
    // tagSeen is the tag of the node handed to the action: 1 for yes, 0 for no and -1 for both ok
    // and close. Code that reads the answer must therefore test for the exact tag, since -1 also
    // counts as true.
    struct Case {
        int kind;
        const char* button;  // the one pressed
        int tagSeen;
        std::vector<const char*> shown, absent;
    } cases[] = {
        {0, "yes", 1, {"yes", "no", "close"}, {"ok"}},
        {0, "no", 0, {"yes", "no"}, {"ok"}},
        {1, "ok", -1, {"ok", "close"}, {"yes", "no"}},
        {7, "close", -1, {"close"}, {"yes", "no", "ok"}},
        {0, "close", -1, {"close"}, {}},  // closing is no "yes"
    };
    for (const Case& c : cases) {
        // Both callbacks hold references to this pass's locals, so the dialog must be gone before
        // the pass ends, which the popup count at the end checks.
        std::vector<int> tags;
        int closed = -1;
        MVPopupBase* dialog = request(
            MVPopupType::kDialog, c.kind, "A question?",
            [&tags](engine::Ref* b) { tags.push_back(dynamic_cast<engine::Node*>(b)->getTag()); },
            [&closed](int type) { closed = type; });
        ASSERT_NE(dialog, nullptr) << c.kind;
        for (const char* name : c.shown)
            EXPECT_NE(find(dialog, name), nullptr) << c.kind << " " << name;
        for (const char* name : c.absent)
            EXPECT_EQ(find(dialog, name), nullptr) << c.kind << " " << name;
        EXPECT_EQ(labelText(dialog, "message"), "A question?");

        engine::Node* pressed = find(dialog, c.button);
        tapNode(pressed);
        tapNode(pressed);  // a second tap during the closing fade
        frames(10);
        // This stops the test when no answer came, so tags[0] is not read from an empty vector.
        ASSERT_EQ(tags.size(), 1u) << "kind " << c.kind << " " << c.button << ": one answer only";
        EXPECT_EQ(tags[0], c.tagSeen) << c.kind << " " << c.button;
        EXPECT_EQ(closed, MVPopupType::kDialog);
        EXPECT_EQ(popupCount(), 0u);
    }
}

TEST_F(PopupDialog, OnlyTheOneButtonDialogClicks) {
    tapNode(find(request(MVPopupType::kDialog, 1, "Done.", [](engine::Ref*) {}), "ok"));
    frames(10);
    EXPECT_EQ(effectsPlayed("click"), 1);
    tapNode(find(request(MVPopupType::kDialog, 0, "Sure?", [](engine::Ref*) {}), "yes"));
    frames(10);
    // The count is a running total: still 1 here means that the yes button added no click.
    EXPECT_EQ(effectsPlayed("click"), 1);
}

// The request carries neither an action nor a close callback, so pressing yes has to cope with
// both being empty.
TEST_F(PopupDialog, WithoutAnActionOrTextItStillShowsAndCloses) {
    MVPopupBase* dialog = request(MVPopupType::kDialog, 0, "");
    ASSERT_NE(dialog, nullptr);
    tapNode(find(dialog, "yes"));
    frames(10);
    EXPECT_EQ(popupCount(), 0u);
}

TEST_F(PopupDialog, TheMessageGrowsThePanelAndKeepsTheButtonsBelowIt) {
    MVPopupBase* shortDialog = request(MVPopupType::kDialog, 0, "Short.");
    MVPopupBase* longDialog = request(MVPopupType::kDialog, 0,
                                      "A long message " + std::string(30, 'x') +
                                          " that wraps over several lines of the dialog "
                                          "panel, longer than one line can hold.");
    // Both dialogs stay open together; they are measured rather than tapped, so it does not matter
    // that one covers the other.
    ASSERT_TRUE(shortDialog && longDialog);
    auto* shortPanel = find(shortDialog, "panel");
    auto* longPanel = find(longDialog, "panel");
    EXPECT_GT(longPanel->getContentSize().height, shortPanel->getContentSize().height);
    for (engine::Node* panel : {shortPanel, longPanel}) {
        auto* message = findAs<engine::Label>(panel, "message");
        auto* yes = find(panel, "yes");
        // The message's position is its top edge, so its bottom lies one text height lower. In a
        // panel of height H the top is at H - 90, and a message 120 high would end at H - 210,
        // which must still be above the top edge of the yes button.
        const float messageBottom = message->getPositionY() - message->getContentSize().height;
        EXPECT_FLOAT_EQ(panel->getContentSize().height - message->getPositionY(), 90.f);
        EXPECT_GT(messageBottom, yes->getPositionY() + yes->getContentSize().height / 2.f);
    }
}

// Giving up a boss and harvesting 50 vegetables asks whether to challenge it again; "Yes" does.
TEST_F(PopupDialog, TheBossChallengeQuestionAfterFiftyTrainingVegetables) {
    auto* game = MVGameManager::getInstance();
    game->stageNum(9);
    game->isTrainingMode = true;
    game->trainingCount = 0;
    // Each stage load in training mode counts one vegetable. From 0, 49 loads stay silent and the
    // 50th raises the question.
    for (int i = 0; i < 49; ++i)
        game->loadStageData();
    EXPECT_EQ(popupCount(), 0u);
    game->loadStageData();
    ASSERT_EQ(popupCount(), 1u);
    // The manager opened this dialog itself, so there is no returned pointer; it is taken as the
    // last child of the layer.
    auto* dialog = dynamic_cast<MVPopupDialog*>(layer->getChildren().back());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, "message"), MVLang::lang(395));
    EXPECT_TRUE(game->dialogPause);

    // One yes has to do three things: end the training mode, load the boss stage and release
    // dialogPause, which was set while the question was open.
    tapNode(find(dialog, "yes"));
    frames(10);
    EXPECT_FALSE(game->isTrainingMode) << "yes challenges the boss again";
    EXPECT_TRUE(game->isBossStage);
    EXPECT_FALSE(game->dialogPause);
    EXPECT_EQ(popupCount(), 0u);
}

TEST_F(PopupDialog, DecliningTheChallengeStartsANewCount) {
    auto* game = MVGameManager::getInstance();
    game->stageNum(9);
    game->isTrainingMode = true;
    // Starting at 49 makes the single load below the 50th vegetable.
    game->trainingCount = 49;
    game->loadStageData();
    auto* dialog = dynamic_cast<MVPopupDialog*>(layer->getChildren().back());
    ASSERT_NE(dialog, nullptr);
    tapNode(find(dialog, "no"));
    frames(10);
    EXPECT_TRUE(game->isTrainingMode);
    // With the count back at 0, the question is another fifty vegetables away.
    EXPECT_EQ(game->trainingCount, 0);
    EXPECT_FALSE(game->dialogPause);
}

TEST_F(PopupDialog, NotEnoughGoldenSeedsOffersTheStore) {
    auto* game = MVGameManager::getInstance();
    // The amount is always one seed more than the player owns: with 40 seeds it is -41. addGold
    // refuses by returning false and opens the question.
    ASSERT_FALSE(game->addGold(-1.0 - game->gold));
    ASSERT_EQ(popupCount(), 1u);
    auto* dialog = dynamic_cast<MVPopupDialog*>(layer->getChildren().back());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, "message"), MVLang::lang(522));
    // Earlier requests are cleared so that the exact comparison below sees just what the button
    // press asks for.
    requested.clear();
    tapNode(find(dialog, "yes"));
    frames(10);
    EXPECT_EQ(requested, std::vector<int>{MVPopupType::kShop}) << "yes asks for the seed store";

    // The amount is worked out anew from the current seeds, so this call is refused like the
    // first.
    ASSERT_FALSE(game->addGold(-1.0 - game->gold));
    requested.clear();
    tapNode(find(layer->getChildren().back(), "no"));
    frames(10);
    EXPECT_TRUE(requested.empty());
}

}  // namespace
