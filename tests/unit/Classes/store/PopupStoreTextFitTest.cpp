// Every text of the store's popups and of the seed menu stays inside its panel, button and the
// screen in Japanese, English and Chinese; a screenshot of each goes to the build folder.
#include <filesystem>
#include <functional>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/ui/MVUIMenuGold.h"
#include "engine/assets/Image.h"
#include "engine/time/Clock.h"
#include "engine/ui/TableView.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

// Each test below runs once per language, with the language as its parameter. The fixture opens
// every screen from a known state, so that a text that does not fit can be traced to one screen
// and one language.
class StoreTexts : public PopupTest, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    void SetUp() override {
        start(GetParam());
        // With the old manager gone, the next getInstance call builds one after the language has
        // been set.
        MVGameManager::destroyInstance();
        host->shareAnswer = true;
        // Seven products fill every store row, and "¥12,000" is the longest price a button has to
        // hold.
        glimmora::bridge::onIapCallback({"a", "b", "c", "d", "e", "f", "g"},
                                        {"¥120", "¥360", "¥720", "¥1,400", "¥2,400", "¥3,600", "¥12,000"});
    }
    void TearDown() override {
        // The manager goes before the base teardown, so no balance or level set here reaches the
        // next test.
        MVGameManager::destroyInstance();
        PopupTest::TearDown();
    }

    // A screen is kept as a function and not as a node: the state it needs is set only when its
    // turn comes, just before it is built.
    struct Shown {
        std::string name;
        std::function<engine::Node*()> open;
    };
    std::vector<Shown> everyScreen() {
        std::vector<Shown> all;
        all.push_back({"shop", [this] { return request(MVPopupType::kShop); }});
        // Items 2 to 15 give fourteen popups. The item is captured by value because the loop is
        // over when the function runs.
        for (int item = 2; item < 16; ++item)
            all.push_back({"gold" + std::to_string(item), [this, item] {
                               MVGameManager::getInstance()->gold = 12345;
                               return request(MVPopupType::kGold, item);
                           }});
        // Items 9 and 12 open a second time with their levels at 5. Nothing in the list lowers
        // these again, so the entries must follow the plain ones; the "_max" suffix keeps the
        // screenshots apart.
        for (int item : {9, 12})
            all.push_back({"gold" + std::to_string(item) + "_max", [this, item] {
                               engine::Store::getInstance().setInt("ud_mv_get_coin_scale", 5);
                               MVGameManager::getInstance()->waitCutLevels.assign(6, 5);
                               return request(MVPopupType::kGold, item);
                           }});
        // The two reward entries write the same two keys with opposite states, so neither depends
        // on what the other left behind.
        all.push_back({"reward", [this] {
                           engine::Store::getInstance().setString("ud_mv_reward_share", "0");
                           engine::Store::getInstance().setDouble("ud_mv_reward_moviead", 0);
                           return request(MVPopupType::kReward);
                       }});
        all.push_back({"reward_used", [this] {
                           // The time is read when the screen opens, not when the list is made, so
                           // the screens before it cannot use up the wait.
                           const auto now = engine::Clock::now();
                           engine::Store::getInstance().setString("ud_mv_reward_share", std::to_string(now));
                           engine::Store::getInstance().setDouble("ud_mv_reward_moviead",
                                                                  double(now + 10800));
                           return request(MVPopupType::kReward);
                       }});
        all.push_back({"witchad", [this] { return request(MVPopupType::kWitchAd); }});
        for (int page = 0; page < 4; ++page)
            all.push_back({"seedmenu" + std::to_string(page), [this, page] {
                               MVUIMenuGold* menu = MVUIMenuGold::create();
                               menu->setPosition(0.f, 220.f);
                               layer->addChild(menu, 100);
                               menu->initWithSize(engine::Size(640.f, 216.f));
                               // The state changes before onRefresh, so the refreshed menu can
                               // show a recovering skill.
                               MVGameManager::getInstance()->skills[0].state = MVSkillData::kRecovering;
                               menu->onRefresh();
                               // Pages are 640 wide and lie to the right, so page 3 needs an
                               // offset of -1920. Without animation the page is in place before
                               // the picture is taken.
                               menu->tableView->setContentOffset(engine::Vec2(-640.f * float(page), 0.f),
                                                                 false);
                               return menu;
                           }});
        return all;
    }
};

TEST_P(StoreTexts, EveryTextFitsAndEachScreenIsPhotographed) {
    const std::filesystem::path dir = POPUP_SHOT_DIR;
    std::filesystem::create_directories(dir);
    // Misfits are gathered over all screens and checked once at the end, so a single run reports
    // every screen that needs work.
    std::string misfits;
    for (const Shown& shown : everyScreen()) {
        engine::Node* screen = shown.open();
        ASSERT_NE(screen, nullptr) << shown.name;
        // The frames run before both the measuring and the grab, so the report and the screenshot
        // describe the same state.
        frames(2);
        const auto found = TextFit::findOverflows(screen, engine::Rect(0.f, 0.f, 640.f, 1136.f));
        if (!found.empty()) misfits += shown.name + ":\n" + TextFit::describe(found);
        const Frame f = grab();
        // Screen and language are both in the name, so the runs for the three languages do not
        // overwrite each other's pictures.
        const std::string file =
            (dir / ("store_" + shown.name + "_" + langName(GetParam()) + ".png")).string();
        EXPECT_TRUE(engine::Image::saveRGBA(file, f.rgba.data(), f.w, f.h)) << file;
        // Each screen is taken off before the next one opens; otherwise popups would pile up in
        // the later screenshots.
        screen->removeFromParent();
    }
    EXPECT_TRUE(misfits.empty()) << "in " << langName(GetParam()) << ":\n" << misfits;
}

// Each store row's seed count stays off the row's seed pile, at the top of the list and at its end.
TEST_P(StoreTexts, SeedCountsLeaveTheirPilesUncovered) {
    engine::Node* shop = request(MVPopupType::kShop);
    ASSERT_NE(shop, nullptr);
    auto* table = findAs<engine::TableView>(shop, "tableView");
    ASSERT_NE(table, nullptr);
    for (bool end : {false, true}) {
        // In this table the minimum offset is the top of the list and the maximum its end. Both
        // are checked because different rows are in view.
        table->setContentOffset(end ? table->maxContainerOffset() : table->minContainerOffset());
        frames(1);
        const auto covered = TextFit::findCoveredPictures(shop);
        const Frame f = grab();
        const std::string file =
            (std::filesystem::path(POPUP_SHOT_DIR) /
             ("store_shop_" + std::string(end ? "end" : "top") + "_" + langName(GetParam()) + ".png"))
                .string();
        EXPECT_TRUE(engine::Image::saveRGBA(file, f.rgba.data(), f.w, f.h)) << file;
        EXPECT_TRUE(covered.empty()) << (end ? "end" : "top") << " in " << langName(GetParam()) << ":\n"
                                     << TextFit::describe(covered);
    }
    shop->removeFromParent();
}

// The magic cat's "for a limited time" banner reads as one phrase: its closing mark never wraps alone.
TEST_P(StoreTexts, LimitedTimeBannerStaysOnOneLineInsideThePanel) {
    engine::Node* popup = request(MVPopupType::kWitchAd);
    ASSERT_NE(popup, nullptr);
    auto* limited = findAs<engine::Label>(popup, "limited");
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->getStringNumLines(), 1) << limited->getString();
    // The content size leaves out the label's own scale, so it is multiplied in: a text 560 wide
    // at scale 0.8 counts as 448 and fits.
    EXPECT_LE(limited->getContentSize().width * limited->getScaleX(), 490.f) << limited->getString();
    // This keeps the width check from being met by shrinking the text too far: a size of 30 may go
    // down to scale 0.8, which gives exactly 24.
    EXPECT_GE(limited->getFontSize() * limited->getScale(), 24.f) << limited->getString();
    popup->removeFromParent();
}

INSTANTIATE_TEST_SUITE_P(Languages, StoreTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese),
                         [](const ::testing::TestParamInfo<eMVLanguage>& info) {
                             // The language name becomes the end of the test's name, so it must be
                             // unique and made of letters, digits or underscores, as GoogleTest
                             // demands.
                             return langName(info.param);
                         });

}  // namespace
