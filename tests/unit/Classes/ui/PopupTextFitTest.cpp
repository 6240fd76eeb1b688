// Every text of every popup fits its panel, its button and the screen in Japanese, English and
// Chinese; and a screenshot of each popup in each language is written to the build folder.
#include "tests/unit/Classes/ui/PopupTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "Classes/ui/MVPopupEnemy.h"
#include "Classes/ui/MVPopupParty.h"
#include "Classes/ui/MVPopupTutorial.h"
#include "engine/assets/Image.h"
#include "engine/nodes/Scale9Sprite.h"
#include "tests/unit/Classes/ui/TextFit.h"

namespace {

// A rectangle in screen coordinates. Half a point of slack on each side absorbs rounding: against
// a screen starting at 0, a text whose left edge is at -0.4 still fits and one at -0.6 does not.
struct Box {
    float minX, minY, maxX, maxY;
    bool contains(const Box& b) const {
        constexpr float kSlack = 0.5f;
        return b.minX >= minX - kSlack && b.minY >= minY - kSlack && b.maxX <= maxX + kSlack &&
               b.maxY <= maxY + kSlack;
    }
};

// Turns a node's own rectangle into an upright box on the screen. All four corners are mapped,
// because under rotation or mirroring the lower left corner need not stay the lowest or leftmost.
// The box starts inside out at ±1e9, so the first corner replaces every side.
Box worldBox(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(s.width, 0), engine::Vec2(0, s.height),
                                engine::Vec2(s.width, s.height)}) {
        const engine::Vec2 p = node->convertToWorldSpace(corner);
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

std::string describe(const Box& b) {
    std::ostringstream out;
    out << "(" << b.minX << ", " << b.minY << ")–(" << b.maxX << ", " << b.maxY << ")";
    return out.str();
}

// What frames a text: a button, a panel or a picture it is placed on.
bool isFrame(const engine::Node* node) {
    if (dynamic_cast<const engine::Button*>(node) != nullptr) return true;
    if (dynamic_cast<const engine::Scale9Sprite*>(node) != nullptr) return true;
    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    // A sprite of zero size is a mere holder. Counting it as a frame would report every text
    // beneath it.
    return sprite != nullptr && sprite->getContentSize().width > 0.f && sprite->getContentSize().height > 0.f;
}

// Every shown label whose drawn box leaves one of its frames or the screen.
void collectMisfits(engine::Node* node, std::vector<engine::Node*>& frames,
                    std::vector<std::string>& misfits) {
    // A hidden node hides its whole subtree, so nothing below it is judged. Nothing has been
    // pushed yet, so the frame stack stays balanced.
    if (!node->isVisible()) return;
    if (auto* label = dynamic_cast<engine::Label*>(node); label != nullptr && !label->getString().empty()) {
        const Box text = worldBox(label);
        const Box screen{0.f, 0.f, 640.f, 1136.f};
        if (!screen.contains(text))
            misfits.push_back("\"" + label->getString() + "\" leaves the screen: " + describe(text));
        // The label must fit all the frames around it, not just the nearest, so one text can give
        // several entries: one for its button and another for the panel behind.
        for (engine::Node* frame : frames) {
            const Box around = worldBox(frame);
            if (!around.contains(text))
                misfits.push_back("\"" + label->getString() + "\" " + describe(text) + " leaves " +
                                  frame->getName() + " " + describe(around));
        }
    }
    const bool frame = isFrame(node);
    // Pushed after the node's own label check and popped after its children, so a node never
    // frames itself and its siblings never see it.
    if (frame) frames.push_back(node);
    for (engine::Node* child : node->getChildren())
        collectMisfits(child, frames, misfits);
    if (frame) frames.pop_back();
}

// Runs each test once per language. The game manager is dropped at both ends of a test, so an
// instance filled in one language cannot serve the next.
class PopupTexts : public PopupTest, public ::testing::WithParamInterface<eMVLanguage> {
  protected:
    void SetUp() override {
        start(GetParam());
        // Names and descriptions are fetched in the language of the test.
        MVGameManager::destroyInstance();
    }
    void TearDown() override {
        MVGameManager::destroyInstance();
        PopupTest::TearDown();
    }

    // Each popup of this folder in each of its looks, by a short name.
    struct Shown {
        std::string name;
        std::function<MVPopupBase*()> open;
    };
    // Builds the list without opening anything: a popup appears only when its entry's function is
    // called. The loop variables are captured by value because the functions outlive the loops.
    // The list holds 9 + 55 + 55 + 30 + 5 + 1 + 3 + 3 = 161 entries.
    std::vector<Shown> everyPopup() {
        std::vector<Shown> all;
        for (int kind : {0, 1, 2})
            for (int row : {395, 522, 554})
                all.push_back(
                    {"dialog" + std::to_string(kind) + "_" + std::to_string(row), [this, kind, row] {
                         return request(MVPopupType::kDialog, kind, MVLang::lang(row), [](engine::Ref*) {});
                     }});
        for (int id = 0; id < 55; ++id)
            all.push_back({"newenemy" + std::to_string(id),
                           [this, id] { return request(MVPopupType::kNewEnemy, id); }});
        for (int id = 0; id < 55; ++id)
            all.push_back({"enemy" + std::to_string(id), [this, id] {
                               // This card is created directly, so it has to be added to the layer
                               // here. A null card is passed on for the test to report by name.
                               MVPopupEnemy* card = MVPopupEnemy::create(id);
                               if (card != nullptr) layer->addChild(card, MVPopupType::kZDefault);
                               return card;
                           }});
        // Starts at 1 because the pair entries below open id 0, once for each style.
        for (int id = 1; id < 31; ++id)
            all.push_back(
                {"party" + std::to_string(id), [this, id] { return request(MVPopupType::kParty, id); }});
        for (int style = 0; style < 5; ++style)
            all.push_back({"pair_style" + std::to_string(style), [this, style] {
                               auto* card = dynamic_cast<MVPopupParty*>(request(MVPopupType::kParty, 0));
                               if (card != nullptr) {
                                   // The style is changed on a card that is already open, so its
                                   // views have to be refreshed before anything is measured.
                                   card->shownStyle = style;
                                   card->updateViews();
                               }
                               return card;
                           }});
        all.push_back({"review", [this] { return request(MVPopupType::kReview); }});
        for (int t = 0; t < 3; ++t)
            all.push_back({"tips" + std::to_string(t), [this, t] {
                               // The request carries no tip number, so the stored one has to be
                               // set before the popup opens.
                               engine::Store::getInstance().setInt("ud_mv_tips_num", t);
                               return request(MVPopupType::kTips);
                           }});
        for (int page = 0; page < 3; ++page)
            all.push_back({"guide" + std::to_string(page), [this, page] {
                               auto* guide = dynamic_cast<MVPopupTutorial*>(request(MVPopupType::kTutorial));
                               // Page 2 is reached by two calls to next(), page 0 by none. A
                               // failed cast ends the loop at once and returns null.
                               for (int i = 0; i < page && guide != nullptr; ++i)
                                   guide->next();
                               return guide;
                           }});
        return all;
    }
};

TEST_P(PopupTexts, EveryTextStaysInsideItsPanelItsButtonAndTheScreen) {
    std::vector<std::string> misfits;
    size_t labels = 0;
    for (const Shown& shown : everyPopup()) {
        MVPopupBase* popup = shown.open();
        // A popup that does not open ends the test here, and the misfits gathered so far go
        // unprinted.
        ASSERT_NE(popup, nullptr) << shown.name;
        std::vector<engine::Node*> frames;
        std::vector<std::string> found;
        // The first walk covers frames and screen, so only the word gap and ruled line findings
        // are taken from the second. That keeps one fault from being listed twice.
        collectMisfits(popup, frames, found);
        // The shared walker's drawn checks too: word gaps, and letters clear of the ruled lines.
        for (const TextFit::Overflow& o :
             TextFit::findOverflows(popup, engine::Rect(0.f, 0.f, 640.f, 1136.f)))
            if (o.where == "word gap" || o.where == "line") found.push_back(TextFit::describe({o}));
        for (const std::string& m : found)
            misfits.push_back(shown.name + ": " + m);
        // A std::function, because the lambda has to call itself. It counts hidden and empty
        // labels too, unlike the walk above.
        std::function<void(engine::Node*)> count = [&](engine::Node* n) {
            labels += dynamic_cast<engine::Label*>(n) != nullptr;
            for (engine::Node* c : n->getChildren())
                count(c);
        };
        count(popup);
        popup->removeFromParent();
    }
    // Guards against an empty success: with no labels found there would be no misfits either. Over
    // 161 popups this asks for just under four labels each on average.
    EXPECT_GT(labels, 600u) << "the walk saw the popups' texts";
    std::string all;
    for (const std::string& m : misfits)
        all += m + "\n";
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " texts do not fit in " << langName(GetParam()) << ":\n"
                                 << all;
}

// A new vegetable's name is read at a glance: one line, never set below 40 points, however long.
TEST_P(PopupTexts, NewVegetableNamesStayOnOneReadableLine) {
    for (int id = 0; id < 55; ++id) {
        MVPopupBase* popup = request(MVPopupType::kNewEnemy, id);
        ASSERT_NE(popup, nullptr) << id;
        auto* name = popup->getChildByName<engine::Label*>("name");
        ASSERT_NE(name, nullptr) << id;
        EXPECT_EQ(name->getStringNumLines(), 1) << name->getString();
        // The size seen is the font size times the label's own scale: 56 points at 0.75 gives 42
        // and passes, at 0.7 it gives 39.2 and fails. Together with the line count, this stops a
        // long name from passing by wrapping or by shrinking.
        EXPECT_GE(name->getFontSize() * name->getScale(), 40.f) << name->getString();
        popup->removeFromParent();
    }
}

// The share caption sits above the share buttons with air between: its letters touch none of them.
TEST_P(PopupTexts, ShareCaptionClearsTheShareButtons) {
    MVPopupBase* popup = request(MVPopupType::kParty, 7);
    ASSERT_NE(popup, nullptr);
    auto* caption = findAs<engine::Label>(popup, "shareCaption");
    ASSERT_NE(caption, nullptr);
    int buttons = 0;
    for (engine::Node* child : caption->getParent()->getChildren()) {
        if (child->getName() != "share") continue;
        ++buttons;
        const engine::Size s = child->getContentSize();
        // Two opposite corners describe the button fully as long as it is neither rotated nor
        // mirrored.
        const engine::Vec2 a = child->convertToWorldSpace({0.f, 0.f});
        const engine::Vec2 b = child->convertToWorldSpace({s.width, s.height});
        // The rectangle reaches 2 points above the button, so near contact counts as touching:
        // with the button's top at 300, ink at 301 fails.
        EXPECT_FALSE(TextFit::inkTouches(caption, engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y + 2.f)))
            << caption->getString() << " touches share button " << child->getTag();
    }
    // Without this count, renamed buttons would leave the loop with nothing to check and the test
    // would pass.
    EXPECT_EQ(buttons, 3);
    popup->removeFromParent();
}

TEST_P(PopupTexts, ScreenshotsOfEachPopupGoToTheBuildFolder) {
    const std::filesystem::path dir = POPUP_SHOT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::string> wanted = {
        "dialog0_395", "dialog1_554", "dialog0_522", "newenemy3",   "enemy4", "enemy20",
        "party7",      "party30",     "pair_style0", "pair_style3", "review", "tips0",
        "tips1",       "tips2",       "guide0",      "guide1",      "guide2"};
    for (const Shown& shown : everyPopup()) {
        // Filtering by name comes before open(), so the entries not wanted cost nothing.
        if (std::find(wanted.begin(), wanted.end(), shown.name) == wanted.end()) continue;
        MVPopupBase* popup = shown.open();
        ASSERT_NE(popup, nullptr) << shown.name;
        frames(2);
        const Frame f = grab();
        // The language is part of the name, so the three runs of this test do not overwrite each
        // other's pictures.
        const std::string file = (dir / (shown.name + "_" + langName(GetParam()) + ".png")).string();
        EXPECT_TRUE(engine::Image::saveRGBA(file, f.rgba.data(), f.w, f.h)) << file;
        popup->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PopupTexts,
                         ::testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese),
                         [](const ::testing::TestParamInfo<eMVLanguage>& info) {
                             // The name becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores and wants each one unique.
                             return langName(info.param);
                         });

}  // namespace
