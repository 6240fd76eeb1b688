#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "tests/unit/engine/ui/WidgetTestSupport.h"

namespace {

using namespace engine;
using Events = std::vector<std::string>;

class ButtonTest : public enginetest::WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        addPicture("btn/normal.png", 80, 40);
        addPicture("btn/pressed.png", 80, 40);
        addPicture("btn/disabled.png", 80, 40);
    }
    // An 80 × 40 button centred at (100, 100): it covers x 60…140, y 80…120.
    Button* addButton(const std::string& pressed = "", const std::string& disabled = "",
                      Node* parent = nullptr) {
        Button* b = Button::create("btn/normal.png", pressed, disabled);
        b->setPosition(100, 100);
        (parent ? parent : scene)->addChild(b, 1);
        b->addClickEventListener([this](Ref*) { events.push_back("click"); });
        b->addTouchEventListener([this](Ref*, Button::TouchEventType type) {
            static const char* names[] = {"began", "moved", "ended", "canceled"};
            events.push_back(names[static_cast<int>(type)]);
        });
        return b;
    }
    Events events;
};

TEST_F(ButtonTest, ClicksOnlyWhenReleasedInside) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // down, moves…, up
        Events expected;
    };
    const std::vector<Case> cases = {
        {"tap inside", {{100, 100}, {100, 100}}, {"began", "ended", "click"}},
        {"slide within", {{70, 90}, {130, 110}, {130, 110}}, {"began", "moved", "ended", "click"}},
        {"leave and release outside", {{100, 100}, {200, 100}, {200, 100}}, {"began", "moved", "canceled"}},
        {"leave and come back",
         {{100, 100}, {200, 100}, {110, 100}, {110, 100}},
         {"began", "moved", "moved", "ended", "click"}},
        {"begin outside", {{150, 100}, {100, 100}}, {}},
        {"begin on the edge", {{140, 120}, {140, 120}}, {"began", "ended", "click"}},
    };
    Button* b = addButton();
    for (const Case& c : cases) {
        events.clear();
        down(c.path.front().x, c.path.front().y);
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            move(c.path[i].x, c.path[i].y);
        up(c.path.back().x, c.path.back().y);
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_FALSE(b->isHighlighted()) << c.name;
    }
}

TEST_F(ButtonTest, ZoomsWhilePressedWithoutAPressedPicture) {
    Button* plain = addButton();
    down(100, 100);
    EXPECT_TRUE(plain->isHighlighted());
    EXPECT_FLOAT_EQ(plain->getNormalRenderer()->getScale(), 1.f + Button::kDefaultZoomScale);
    EXPECT_TRUE(plain->getNormalRenderer()->isVisible());
    move(300, 300);  // off the button: back to rest while the finger is away
    EXPECT_FLOAT_EQ(plain->getNormalRenderer()->getScale(), 1.f);
    move(100, 100);
    EXPECT_FLOAT_EQ(plain->getNormalRenderer()->getScale(), 1.f + Button::kDefaultZoomScale);
    up(100, 100);
    EXPECT_FLOAT_EQ(plain->getNormalRenderer()->getScale(), 1.f);
    // The node's own scale is never touched, so the game's scale (a map thumbnail at 0.43) stays.
    EXPECT_FLOAT_EQ(plain->getScale(), 1.f);
}

TEST_F(ButtonTest, PressedPictureReplacesTheNormalOneAndZoomIsOptIn) {
    Button* b = addButton("btn/pressed.png");
    down(100, 100);
    EXPECT_FALSE(b->getNormalRenderer()->isVisible());
    EXPECT_TRUE(b->getPressedRenderer()->isVisible());
    EXPECT_FLOAT_EQ(b->getPressedRenderer()->getScale(), 1.f);
    up(100, 100);
    EXPECT_TRUE(b->getNormalRenderer()->isVisible());
    EXPECT_FALSE(b->getPressedRenderer()->isVisible());

    b->setPressedActionEnabled(true);
    down(100, 100);
    EXPECT_FLOAT_EQ(b->getPressedRenderer()->getScale(), 1.f + Button::kDefaultZoomScale);
    up(100, 100);
    b->setPressedActionEnabled(false);
    Button* plain = addButton();
    plain->setPosition(300, 300);
    plain->setPressedActionEnabled(false);
    down(300, 300);
    EXPECT_FLOAT_EQ(plain->getNormalRenderer()->getScale(), 1.f);
    up(300, 300);
}

TEST_F(ButtonTest, DisabledButtonShowsItsLookAndLetsTouchesThrough) {
    int* behind = addBackstop(scene);
    Button* b = addButton("btn/pressed.png", "btn/disabled.png");
    b->setEnabled(false);
    EXPECT_TRUE(b->getDisabledRenderer()->isVisible());
    EXPECT_FALSE(b->getNormalRenderer()->isVisible());
    tap(100, 100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(*behind, 1);

    // Without a disabled picture the normal one is dimmed.
    Button* dim = addButton();
    dim->setPosition(300, 300);
    dim->setEnabled(false);
    EXPECT_TRUE(dim->getNormalRenderer()->isVisible());
    EXPECT_NE(dim->getNormalRenderer()->getColor(), Color3B::WHITE);
    dim->setEnabled(true);
    EXPECT_EQ(dim->getNormalRenderer()->getColor(), Color3B::WHITE);

    // Disabled while pressed: the release is no click.
    b->setEnabled(true);
    down(100, 100);
    b->setEnabled(false);
    up(100, 100);
    EXPECT_EQ(events, (Events{"began", "canceled"}));

    // Not bright: the disabled look, but still a working button (a map entry not yet met).
    events.clear();
    b->setEnabled(true);
    b->setBright(false);
    EXPECT_TRUE(b->getDisabledRenderer()->isVisible());
    tap(100, 100);
    EXPECT_EQ(events, (Events{"began", "ended", "click"}));
}

TEST_F(ButtonTest, SwallowsItsTouchesUnlessTold) {
    int* behind = addBackstop(scene);
    Button* b = addButton();
    tap(100, 100);
    EXPECT_EQ(*behind, 0);
    tap(300, 300);  // not on the button
    EXPECT_EQ(*behind, 1);

    b->setSwallowTouches(false);
    events.clear();
    tap(100, 100);
    EXPECT_EQ(*behind, 2);
    EXPECT_EQ(events, (Events{"began", "ended", "click"}));
}

TEST_F(ButtonTest, FrontButtonWinsWhereTwoOverlap) {
    Button* back = addButton();
    Button* front = addButton();
    front->setPosition(120, 100);  // overlaps x 80…140
    std::vector<std::string> clicks;
    back->addClickEventListener([&](Ref*) { clicks.push_back("back"); });
    front->addClickEventListener([&](Ref*) { clicks.push_back("front"); });
    tap(130, 100);
    tap(65, 100);
    EXPECT_EQ(clicks, (std::vector<std::string>{"front", "back"}));
    front->setLocalZOrder(-1);  // now drawn first: the other one is in front
    tap(130, 100);
    EXPECT_EQ(clicks.back(), "back");
}

TEST_F(ButtonTest, HiddenInvisibleParentOrUntouchableButtonsTakeNothing) {
    Node* panel = Node::create();
    scene->addChild(panel);
    Button* b = addButton("", "", panel);
    int* behind = addBackstop(scene);
    b->setVisible(false);
    tap(100, 100);
    b->setVisible(true);
    panel->setVisible(false);
    tap(100, 100);
    panel->setVisible(true);
    b->setTouchEnabled(false);
    tap(100, 100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(*behind, 3);
    // A fully transparent button still answers (an invisible hot spot over a picture).
    b->setTouchEnabled(true);
    b->setOpacity(0);
    tap(100, 100);
    EXPECT_EQ(events, (Events{"began", "ended", "click"}));
}

TEST_F(ButtonTest, ClickMayRemoveTheButton) {
    Button* b = addButton();
    b->addClickEventListener([&](Ref* sender) {
        events.push_back("click");
        static_cast<Node*>(sender)->removeFromParent();
    });
    frames(1);  // drain the pool: the scene holds the only reference now
    tap(100, 100);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(events, (Events{"began", "ended", "click"}));
    tap(100, 100);  // nothing is left to answer
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(ButtonTest, SizeFollowsThePictureOrTitleUnlessSet) {
    Button* b = addButton();
    EXPECT_EQ(b->getContentSize(), Size(80, 40));
    b->setContentSize(Size(200, 40));  // a wider hot spot
    tap(170, 100);
    EXPECT_EQ(events, (Events{"began", "ended", "click"}));
    b->loadTextureNormal("btn/missing.png");  // a missing picture leaves the size and never crashes
    EXPECT_EQ(b->getContentSize(), Size(200, 40));
    EXPECT_FALSE(b->getNormalRenderer()->isVisible());

    Button* empty = Button::create("nowhere.png");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
}

TEST_F(ButtonTest, DragStartingOnAButtonScrollsTheViewAndCancelsTheClick) {
    ScrollView* view = ScrollView::create(Size(300, 300));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContentSize(Size(300, 900));
    view->setBounceable(false);
    view->setContentOffset({0, -600});  // showing the top third
    scene->addChild(view);
    Button* b = addButton("", "", view->getContainer());
    b->setPosition(100, 700);  // at y 100 of the view
    drag({100, 100}, {100, 160});
    // Ten moves of 6 points: the drag starts at the second (past the threshold), 48 points follow.
    EXPECT_NEAR(view->getContentOffset().y, -600 + 48, 0.5f);
    EXPECT_EQ(events.back(), "canceled");
    EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 0);

    // A plain tap still clicks, and the view stays.
    frames(30);
    events.clear();
    Vec2 before = view->getContentOffset();
    Vec2 onButton = b->convertToWorldSpaceAR(Vec2::ZERO);
    tap(onButton.x, onButton.y);
    EXPECT_EQ(events, (Events{"began", "ended", "click"}));
    EXPECT_EQ(view->getContentOffset(), before);

    // Scrolled out of the view, the button no longer answers where it would lie.
    view->setContentOffset({0, 0});
    Vec2 hidden = b->convertToWorldSpaceAR(Vec2::ZERO);
    ASSERT_GT(hidden.y, 300.f);
    events.clear();
    tap(hidden.x, hidden.y);
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonTest, TextOnlyButtonIsAsLargeAsItsTitle) {
    Button* b = Button::create();
    ASSERT_NE(b, nullptr);
    b->setTitleFontSize(30);
    b->setTitleColor(Color3B(63, 28, 26));
    b->setTitleText("< Back");
    EXPECT_EQ(b->getTitleText(), "< Back");
    EXPECT_EQ(b->getTitleColor(), Color3B(63, 28, 26));
    Size size = b->getContentSize();
    ASSERT_GT(size.width, 0.f) << "the title font did not load";
    EXPECT_EQ(size, b->getTitleRenderer()->getContentSize());
    b->setPosition(320, 300);
    scene->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    tap(320 + size.width / 2 - 1, 300);
    tap(320 + size.width / 2 + 5, 300);  // just past its right edge
    EXPECT_EQ(clicks, 1);
    // A longer title grows the button.
    b->setTitleText("Forward > and more");
    EXPECT_GT(b->getContentSize().width, size.width);
}

}  // namespace
