// The HUD, the tab menu and the popups inside the real harvest layer: taps arrive through the touch
// dispatcher as the player's do, and frames are drawn so that label texts are really made.
#include <functional>
#include <vector>

#include "Classes/model/MVPopupTypes.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/ui/MVPopupBase.h"
#include "Classes/ui/MVUIGame.h"
#include "Classes/ui/MVUIMenu.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/ui/Button.h"
#include "tests/support/NodeSearch.h"
#include "tests/unit/Classes/scene/SceneTestSupport.h"
#include "tests/unit/Classes/ui/PopupRequests.h"

namespace {

class HarvestLayerUi : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Every tutorial read: tabs and skill bar shown, nothing opens over the harvest.
        store().setString("ud_mv_tutorial_now_index", "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0");
        store().flush();
    }
    void TearDown() override {
        engine::TouchDispatcher::getInstance().cancelAllTouches();
        SceneTest::TearDown();
    }

    void drawOffscreen() {
        renderer_ = engine::createOffscreenRenderer(640, 1136);
        director()->setRenderer(renderer_.get());
    }

    static void touchAt(const engine::Vec2& p) {
        auto& touches = engine::TouchDispatcher::getInstance();
        touches.touchBegan(0, p);
        touches.touchEnded(0, p);
    }
    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f));
    }
    static engine::Node* find(engine::Node* root, const std::string& name) {
        return testsupport::findNamed(root, name);
    }

    // Asks for a dialog as the game manager does; returns what the layer added.
    MVPopupBase* requestDialog(const std::string& message, std::function<void(engine::Ref*)> onButton) {
        MVPopupData request;
        request.type = MVPopupType::kDialog;
        request.value = 0;
        request.text = message;
        request.buttonCallback = std::move(onButton);
        return PopupRequests::raise(layer, request);
    }
    size_t popupsOnLayer() const { return PopupRequests::countOn(layer); }

    static void collectLabels(engine::Node* node, std::vector<engine::Label*>& out) {
        if (auto* label = dynamic_cast<engine::Label*>(node)) out.push_back(label);
        for (engine::Node* child : node->getChildren())
            collectLabels(child, out);
    }
};

// Two questions stacked over the harvest: a tap meets only the newer one. The same spot on the older
// dialog's button, the vegetable and the open tab menu beneath never hear it.
TEST_F(HarvestLayerUi, ATapOnStackedPopupsReachesOnlyTheNewest) {
    startScene();
    layer->menu->openMenu(1);
    int older = 0, newer = 0;
    MVPopupBase* first = requestDialog("first", [&](engine::Ref*) { ++older; });
    MVPopupBase* second = requestDialog("second", [&](engine::Ref*) { ++newer; });
    ASSERT_TRUE(first != nullptr && second != nullptr);
    frames(1);
    const double hp = gm()->enemyHp;

    // Both dialogs are the same size in the same place: their "yes" buttons overlap exactly.
    ASSERT_EQ(centreOf(find(first, "yes")), centreOf(find(second, "yes")));
    touchAt(centreOf(find(second, "yes")));
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(older, 0);
    frames(10);
    EXPECT_EQ(popupsOnLayer(), 1u) << "the newer dialog closed, the older stays";

    // Taps on the play area and on the banner strip now meet the older dialog's blocker only.
    touchAt(engine::Vec2(320.f, 600.f));
    touchAt(engine::Vec2(320.f, 50.f));
    frames(1);
    EXPECT_EQ(older, 0);
    EXPECT_DOUBLE_EQ(gm()->enemyHp, hp) << "no pull went through a popup";
    EXPECT_NE(find(layer->menu, "panelRoot"), nullptr) << "the tab menu stayed open under the popups";

    touchAt(centreOf(find(first, "no")));
    EXPECT_EQ(older, 1);
    frames(10);
    EXPECT_EQ(popupsOnLayer(), 0u);
    touchAt(engine::Vec2(320.f, 600.f));
    EXPECT_LT(gm()->enemyHp, hp) << "with the popups gone the tap pulls again";
}

// A steady harvest screen with the friends row open: the HUD's per-frame update and the tab menu's
// once-a-second refresh leave every label's text as it was, so no label is made again.
TEST_F(HarvestLayerUi, SteadyFramesWithTheFriendsRowOpenRemakeNoLabel) {
    store().setDouble("ud_mv_coin_count", 5000.0);
    store().setString("ud_mv_user_skill_lv", "1,1,0,0,0,0");
    store().setString("ud_mv_skill_wait_time", "0,0,0,0,0,0");
    store().setInt("ud_mv_stage_num", 12);  // past stage 5 the row shows more than one card
    store().flush();
    drawOffscreen();
    startScene();
    ASSERT_NE(layer->ui, nullptr);
    ASSERT_NE(layer->menu, nullptr);
    touchAt(centreOf(layer->menu->tabButtons[1].get()));
    frames(2);
    ASSERT_NE(find(layer->menu, "MVUIMenuParty"), nullptr);

    std::vector<engine::Label*> found;
    collectLabels(scene, found);
    // Held, so that a label the refresh threw away and replaced can still be asked.
    std::vector<engine::RefPtr<engine::Label>> labels(found.begin(), found.end());
    std::vector<uint64_t> before;
    for (const auto& label : labels)
        before.push_back(label->getRenderCount());
    frames(150);  // two and a half seconds: the per-second refresh runs twice
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->getRenderCount(), before[i]) << "\"" << labels[i]->getString() << "\"";
        EXPECT_NE(labels[i]->getParent(), nullptr) << "\"" << labels[i]->getString() << "\" was replaced";
    }
    std::vector<engine::Label*> after;
    collectLabels(scene, after);
    EXPECT_EQ(after, found) << "the same labels, in the same places";

    // A real change is still drawn, once.
    engine::Label* coin = layer->ui->statusLabels[1].get();
    const uint64_t coinRenders = coin->getRenderCount();
    EXPECT_GT(coinRenders, 0u) << "the frames were really drawn";
    gm()->setNowCoin(6000.0);
    frames(3);
    EXPECT_EQ(coin->getRenderCount(), coinRenders + 1);
}

}  // namespace
