// `glimmora --engine-demo [--headless --screenshot PATH] [--scale F] [--frames N]`: one scene that
// shows what the engine draws — sprites with actions, a nine-slice panel, labels in Japanese,
// English and Chinese, a button and a table view — in a window, or offscreen into a PNG. The
// pictures are painted here in code, so the demo needs no asset pack.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "app/Commands.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/TableView.h"

namespace {

using namespace engine;

constexpr const char* kTitleFont = "MiuraLiner-Midashi.ttf";
constexpr const char* kChineseFont = "LiHei Pro.ttf";

// --- pictures painted in code ---------------------------------------------------------------

class Canvas {
  public:
    // All bytes start at zero, a fully transparent picture. Pixels are stored row by row from the
    // top, four bytes each, with colours not multiplied by alpha. Widening before the
    // multiplication keeps the size from being computed in int.
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h) * 4, 0) {}

    // Fills every pixel for which `inside(x, y)` gives a coverage in [0, 1] (pixel centres, y down).
    void paint(const Color4B& c, const std::function<float(float, float)>& inside) {
        // The coverage is clamped here, so a shape may return any number: large values deep
        // inside, negative ones outside.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                float cover = std::clamp(inside(float(x) + 0.5f, float(y) + 0.5f), 0.f, 1.f);
                if (cover > 0.f) blend(x, y, c, cover);
            }
    }
    // The edge fades over one pixel. With r = 10, a pixel centre 9.5 away is fully covered, one at
    // 10 is half covered and one at 10.5 is left alone.
    void disc(float cx, float cy, float r, const Color4B& c) {
        paint(c, [=](float x, float y) { return r + 0.5f - std::hypot(x - cx, y - cy); });
    }
    // d is 1 exactly on the outline. Multiplying by the smaller radius turns it into roughly a
    // distance in pixels, exact along the short axis and softer along the long one: with radii 14
    // and 30 the tip fades over about two pixels. Both radii must be above zero, as they are
    // divisors.
    void ellipse(float cx, float cy, float rx, float ry, const Color4B& c) {
        paint(c, [=](float x, float y) {
            float d = std::hypot((x - cx) / rx, (y - cy) / ry);
            return (1.f - d) * std::min(rx, ry) + 0.5f;
        });
    }
    // A rounded rectangle inset by `inset` from the edges, corner radius `r`.
    void roundRect(float inset, float r, const Color4B& c) {
        float x0 = inset, y0 = inset, x1 = float(w_) - inset, y1 = float(h_) - inset;
        paint(c, [=](float x, float y) {
            // qx and qy tell how far the point lies beyond the inner rectangle that joins the
            // corner centres, and are 0 within it. Their length minus r is the distance outside
            // the rounded outline. On a 48 pixel canvas with r = 16, the corner pixel has 15.5 for
            // both, so it is 21.9 - 16 = 5.9 outside and stays empty.
            float qx = std::max({x0 + r - x, x - (x1 - r), 0.f}),
                  qy = std::max({y0 + r - y, y - (y1 - r), 0.f});
            float outside = std::hypot(qx, qy) - r;
            if (x < x0 || x > x1 || y < y0 || y > y1) return 0.f;
            return 0.5f - outside;
        });
    }
    Texture2D* texture() const { return Texture2D::createWithRGBA(px_.data(), w_, h_); }

  private:
    // Lays the colour over what is already there. Coverage scales the colour's own alpha, and the
    // mixed colour is divided by the resulting alpha because the stored colours are not
    // premultiplied. White at alpha 120 over an opaque 245 gives 120 + 129.7, rounded to 250.
    void blend(int x, int y, const Color4B& c, float cover) {
        uint8_t* d = &px_[(size_t(y) * w_ + x) * 4];
        float sa = cover * float(c.a) / 255.f, da = float(d[3]) / 255.f;
        float oa = sa + da * (1.f - sa);
        // Nothing visible results, and the division below would be by zero.
        if (oa <= 0.f) return;
        const uint8_t s[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k)
            d[k] = uint8_t((float(s[k]) * sa + float(d[k]) * da * (1.f - sa)) / oa + 0.5f);
        d[3] = uint8_t(oa * 255.f + 0.5f);
    }
    int w_, h_;
    std::vector<uint8_t> px_;
};

// Later shapes cover earlier ones, so the order matters: the leaves reach down to y = 66 and the
// body, whose top is at 54, hides their lower ends. The shine comes last because it is translucent
// and must tint what lies under it.
Texture2D* turnipPicture() {
    Canvas c(120, 150);
    const Color4B leaf{70, 160, 60, 255}, leafDark{40, 120, 40, 255};
    c.ellipse(40, 36, 14, 30, leafDark);
    c.ellipse(80, 36, 14, 30, leafDark);
    c.ellipse(60, 30, 15, 28, leaf);
    c.ellipse(60, 100, 52, 46, Color4B{245, 245, 240, 255});
    c.paint(Color4B{170, 80, 170, 255}, [](float x, float y) {  // the purple shoulders
        // The same ellipse as the body, cut off flat at y = 86. The factor 40 makes the colour
        // full from d = 0.975 inwards, so only a thin rim fades.
        float d = std::hypot((x - 60.f) / 52.f, (y - 100.f) / 46.f);
        return (y < 86.f && d < 1.f) ? std::min(1.f, (1.f - d) * 40.f) : 0.f;
    });
    c.ellipse(60, 147, 4, 5, Color4B{230, 225, 210, 255});  // the root tip
    c.ellipse(42, 96, 8, 12, Color4B{255, 255, 255, 120});  // shine
    return c.texture();
}

Texture2D* acornPicture() {
    Canvas c(40, 48);
    c.ellipse(20, 30, 14, 16, Color4B{180, 110, 50, 255});
    c.ellipse(20, 16, 17, 9, Color4B{110, 70, 35, 255});
    c.ellipse(20, 5, 2.5f, 5, Color4B{90, 55, 25, 255});
    c.ellipse(15, 30, 3, 6, Color4B{255, 220, 170, 140});
    return c.texture();
}

Texture2D* starPicture() {
    Canvas c(40, 40);
    c.paint(Color4B{255, 215, 60, 255}, [](float x, float y) {
        // Five points: the edge runs straight-ish from an outer radius of 19 to an inner one of 8.
        float a = std::atan2(y - 21.f, x - 20.f) + 1.5708f, r = std::hypot(x - 20.f, y - 21.f);
        // Each fifth of the turn runs t from 0 to 1. Adding 10 keeps the argument of fmod positive
        // for angles left of the top, where a is negative.
        float t = std::fmod(a / 6.28319f * 5.f + 10.f, 1.f);
        // t = 0 is a tip, with 8 + 11 = 19, and t = 0.5 is a notch, with 8.
        float edge = 8.f + 11.f * std::fabs(t - 0.5f) * 2.f;
        return (edge - r) * 0.6f + 0.5f;
    });
    return c.texture();
}

// A 48 × 48 panel: cream face, brown border, rounded corners; stretched as a nine-slice.
Texture2D* panelPicture(const Color4B& border, const Color4B& face) {
    Canvas c(48, 48);
    c.roundRect(0, 16, border);
    // The face is inset by 5 and its radius is 16 - 5 = 11, so both curves share a centre and the
    // border keeps its thickness round the corners. The corners end at 16 pixels, where the slices
    // cut with Rect(16, 16, 16, 16) begin; a larger radius would be stretched with the sides.
    c.roundRect(5, 11, face);
    return c.texture();
}

// Both states of the button have the same outline and differ only in colours, so pressing it does
// not shift its shape. The lighter band is all or nothing, without a soft edge.
Texture2D* buttonPicture(const Color4B& top, const Color4B& bottom) {
    Canvas c(200, 80);
    c.roundRect(0, 24, Color4B{40, 80, 30, 255});
    c.roundRect(4, 20, bottom);
    c.paint(top, [](float x, float y) { return (y < 38.f && x > 14.f && x < 186.f && y > 8.f) ? 1.f : 0.f; });
    return c.texture();
}

// Registers a painted picture under a name, as a sprite sheet's frame would be.
void addFrame(const std::string& name, Texture2D* tex) {
    // A picture that could not be made leaves its name unregistered, and buildScene then leaves
    // out the nodes that come back null.
    if (tex) SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::createWithTexture(tex), name);
}

Label* textLabel(const std::string& text, float size, const Color4B& color, bool chinese = false) {
    // Chinese texts use their own font at 0.8 times the size, as the game's labels do.
    Label* l = Label::createWithTTF(text, chinese ? kChineseFont : kTitleFont, chinese ? size * 0.8f : size);
    if (l) l->setTextColor(color);
    return l;
}

// --- the friends list -------------------------------------------------------------------------

class FriendList : public TableViewDataSource, public TableViewDelegate {
  public:
    static constexpr int kCount = 24;
    static constexpr float kCellHeight = 64.f;

    // The width is that of the whole table, and the cells are laid out from it.
    explicit FriendList(float width) : width_(width) {}

    Size cellSizeForTable(TableView*) override { return Size(width_, kCellHeight); }
    ptrdiff_t numberOfCellsInTableView(TableView*) override { return kCount; }

    // A cell that scrolled out is taken back from the table and reused; only when there is none is
    // a new one built. Its children are added once and found again by name, while the texts are
    // set on every call, because a reused cell still shows the row it had before.
    TableViewCell* tableCellAtIndex(TableView* table, ptrdiff_t idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            Scale9Sprite* back =
                Scale9Sprite::createWithSpriteFrameName("demo/cell.png", Rect(16, 16, 16, 16));
            if (back) {
                back->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
                back->setPosition(4, 3);
                // With the offset of (4, 3) this leaves 4 points at each side and 3 above and
                // below, so neighbouring rows show a gap of 6.
                back->setPreferredSize(Size(width_ - 8, kCellHeight - 6));
                cell->addChild(back, 0, "back");
            }
            if (Sprite* icon = Sprite::createWithSpriteFrameName("demo/acorn.png")) {
                icon->setPosition(36, kCellHeight / 2);
                icon->setScale(0.9f);
                cell->addChild(icon, 1, "icon");
            }
            if (Label* name = textLabel("", 24, Color4B{90, 55, 25, 255})) {
                name->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
                name->setPosition(70, kCellHeight / 2);
                cell->addChild(name, 1, "name");
            }
            if (Label* level = textLabel("", 22, Color4B{60, 120, 50, 255})) {
                // Anchored at its right edge, so the levels line up on the right however many
                // digits they have.
                level->setAnchorPoint(Vec2::ANCHOR_MIDDLE_RIGHT);
                level->setPosition(width_ - 24, kCellHeight / 2);
                cell->addChild(level, 1, "level");
            }
        }
        static const char* const kNames[] = {"Squirrel", "Hedgehog", "Rabbit", "Mole", "Sparrow", "Frog"};
        int i = int(idx);
        // Rows count from 0 but are shown from 1, and the names repeat every six: index 7 becomes
        // "Hedgehog #8". A label that could not be made is simply missing.
        if (auto* name = cell->getChildByName<Label*>("name"))
            name->setString(std::string(kNames[i % 6]) + " #" + std::to_string(i + 1));
        // The product is taken modulo 40 before 3 is added, so levels stay within 3 and 42: index
        // 7 gives 49 % 40 + 3 = 12.
        if (auto* level = cell->getChildByName<Label*>("level"))
            level->setString("Lv " + std::to_string(3 + i * 7 % 40));
        return cell;
    }

    void tableCellTouched(TableView*, TableViewCell* cell) override {
        // Adds one so that the log shows the same number as the row.
        logInfo("engine demo: friend %td touched", cell->getIdx() + 1);
    }

  private:
    float width_;
};

// --- the scene ------------------------------------------------------------------------------

struct Demo {
    // The table gets plain pointers to this list and the button's listener a plain pointer to the
    // Demo, so a Demo has to outlive the scene built from it and must not move meanwhile.
    std::unique_ptr<FriendList> friends;
    // Borrowed from the scene; null when the label could not be made.
    Label* pulls = nullptr;
    int pullCount = 0;
};

// Coordinates are design points, 640 by 1136, from the bottom left with y upwards. Nodes added
// later are drawn over earlier ones, so the background comes first.
Scene* buildScene(Demo& demo) {
    Scene* scene = Scene::create();
    const float W = 640.f, H = 1136.f;

    scene->addChild(LayerColor::create(Color4B{150, 210, 240, 255}, W, H));
    LayerColor* hills = LayerColor::create(Color4B{120, 190, 90, 255}, W, 340);
    scene->addChild(hills);
    LayerColor* soil = LayerColor::create(Color4B{150, 100, 60, 255}, W, 200);
    // Covers y from 100 to 300, which leaves the top 40 points of the hills visible above it and
    // the bottom 100 to the banner.
    soil->setPosition(0, 100);
    scene->addChild(soil);
    // The banner strip at the bottom stays clear of the game.
    LayerColor* banner = LayerColor::create(Color4B{40, 40, 48, 255}, W, 100);
    scene->addChild(banner);
    if (Label* ad = textLabel("banner area", 22, Color4B{150, 150, 160, 255})) {
        ad->setPosition(W / 2, 50);
        banner->addChild(ad);
    }

    // Title with an outline.
    if (Label* title = textLabel("グリモラ エンジン", 52, Color4B{255, 250, 235, 255})) {
        title->enableOutline(Color4B{120, 70, 30, 255}, 4);
        title->setPosition(W / 2, 1070);
        scene->addChild(title);
    }

    // The nine-slice panel with the three languages; the labels are stacked by their heights.
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName("demo/panel.png", Rect(16, 16, 16, 16));
    if (panel) {
        panel->setPreferredSize(Size(580, 290));
        panel->setPosition(W / 2, 862);
        scene->addChild(panel);
        const Color4B ink{90, 55, 25, 255};
        Label* lines[] = {textLabel("おおきなかぶを ひっぱろう！", 34, ink),
                          textLabel("Pull the giant turnip out of the ground!", 28, ink),
                          textLabel("一起把巨大的蘿蔔拔出來吧！", 40, ink, true)};
        // Positions inside the panel count from its own lower left corner, so this starts 28
        // points below its top edge at 290. Every label hangs from its top, and y then drops by
        // its height plus 14: one that is 40 high puts the next at 208.
        float y = 262;
        for (Label* l : lines) {
            // A missing label takes no room; the next one moves up.
            if (!l) continue;
            l->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
            l->setPosition(290, y);
            panel->addChild(l);
            y -= l->getContentSize().height + 14;
        }
        // A wrapped line: words in English, any character in Japanese.
        if (Label* wrap =
                textLabel("ともだちは いちびょうごとに ひとりで ひっぱります。Friends pull once a second.",
                          20, Color4B{140, 100, 60, 255})) {
            // Within a panel 580 wide this leaves 30 points free on either side.
            wrap->setMaxLineWidth(520);
            wrap->setAlignment(TextHAlignment::CENTER);
            wrap->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
            wrap->setPosition(290, y);
            panel->addChild(wrap);
        }
    }

    // The friends list.
    const Size listSize(560, 250);
    // Made before the table, which takes it as data source and delegate. It is kept in demo so
    // that it lasts beyond this function.
    demo.friends = std::make_unique<FriendList>(listSize.width);
    Scale9Sprite* listFrame = Scale9Sprite::createWithSpriteFrameName("demo/panel.png", Rect(16, 16, 16, 16));
    if (listFrame) {
        // 20 points larger than the list in both directions and around the same centre, so 10
        // points of frame show on every side.
        listFrame->setPreferredSize(Size(listSize.width + 20, listSize.height + 20));
        listFrame->setPosition(W / 2, 560);
        scene->addChild(listFrame);
    }
    if (TableView* table = TableView::create(demo.friends.get(), listSize)) {
        table->setDirection(ScrollView::Direction::Vertical);
        table->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
        table->setDelegate(demo.friends.get());
        // The table is placed by its lower left corner, unlike the centred frame: (640 - 560) / 2
        // = 40 and 560 - 125 = 435.
        table->setPosition((W - listSize.width) / 2, 560 - listSize.height / 2);
        scene->addChild(table);
        // Comes after the direction, fill order and delegate are set, so the rows are laid out by
        // them.
        table->reloadData();
    }

    // The field: the turnip bobs, acorns hop, a star spins.
    if (Sprite* turnip = Sprite::createWithSpriteFrameName("demo/turnip.png")) {
        turnip->setPosition(190, 270);
        // The pivot lies near the foot of the picture, so the turnip rocks on its root instead of
        // turning about its middle.
        turnip->setAnchorPoint(Vec2(0.5f, 0.1f));
        scene->addChild(turnip);
        auto* lean = RotateTo::create(0.6f, 6.f);
        // Both turns go to absolute angles, so the swing between 6 and -6 degrees does not drift
        // however often it repeats. The null ends the argument list of the sequence.
        turnip->runAction(RepeatForever::create(Sequence::create(
            EaseSineInOut::create(lean), EaseSineInOut::create(RotateTo::create(0.6f, -6.f)), nullptr)));
    }
    for (int i = 0; i < 5; ++i) {
        Sprite* acorn = Sprite::createWithSpriteFrameName("demo/acorn.png");
        // All five use the same picture, so if one cannot be made the others cannot either.
        if (!acorn) break;
        acorn->setPosition(60.f + 40.f * float(i), 150.f + 14.f * float(i % 2));
        acorn->setRotation(-20.f + 10.f * float(i));
        acorn->setFlippedX(i % 2 == 1);
        // Each acorn is fainter than the one before, from 255 down to 135.
        acorn->setOpacity(uint8_t(255 - 30 * i));
        scene->addChild(acorn);
        // A jump with no displacement lands where it began, so repeating it keeps the acorn in
        // place. The durations run from 0.8 to 1.2 seconds, which puts the acorns out of step.
        auto* hop = JumpBy::create(0.8f + 0.1f * float(i), Vec2::ZERO, 24.f, 1);
        acorn->runAction(RepeatForever::create(Sequence::create(hop, DelayTime::create(0.3f), nullptr)));
    }
    if (Sprite* star = Sprite::createWithSpriteFrameName("demo/star.png")) {
        star->setPosition(575, 380);
        star->setScale(1.4f);
        star->setRotation(15.f);
        scene->addChild(star);
        // A relative full turn ends at the angle it started from, so the repeat shows no jump.
        star->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
    }

    // The button counts pulls.
    Button* pull = Button::create("demo/button.png", "demo/button_pressed.png");
    if (pull) {
        pull->setTitleText("Pull!");
        pull->setTitleFontName(kTitleFont);
        pull->setTitleFontSize(34);
        pull->setTitleColor(Color3B::WHITE);
        // The headless run taps at this very point; if the button moves, the tap in runEngineDemo
        // has to move with it.
        pull->setPosition(Vec2(470, 250));
        scene->addChild(pull);
    }
    demo.pulls = textLabel("Pulls: 0", 28, Color4B{255, 255, 255, 255});
    if (demo.pulls) {
        demo.pulls->enableOutline(Color4B{60, 40, 20, 255}, 2);
        demo.pulls->setPosition(470, 175);
        scene->addChild(demo.pulls);
    }
    // The listener writes to the label without testing it, so it is attached only when both exist.
    if (pull && demo.pulls) {
        Demo* d = &demo;
        pull->addClickEventListener([d](Ref*) {
            ++d->pullCount;
            d->pulls->setString("Pulls: " + std::to_string(d->pullCount));
        });
    }
    return scene;
}

// Has to run before buildScene, which looks the pictures up by these names.
void paintPictures() {
    addFrame("demo/turnip.png", turnipPicture());
    addFrame("demo/acorn.png", acornPicture());
    addFrame("demo/star.png", starPicture());
    addFrame("demo/panel.png", panelPicture(Color4B{150, 95, 45, 255}, Color4B{255, 246, 220, 255}));
    addFrame("demo/cell.png", panelPicture(Color4B{215, 180, 130, 255}, Color4B{255, 252, 240, 255}));
    addFrame("demo/button.png", buttonPicture(Color4B{140, 220, 100, 255}, Color4B{90, 180, 60, 255}));
    addFrame("demo/button_pressed.png", buttonPicture(Color4B{110, 190, 80, 255}, Color4B{70, 150, 45, 255}));
}

struct Options {
    bool headless = false;
    std::string screenshot;
    float scale = 0.f;  // 0: 0.5 in a window, 1 offscreen
    // Counts the frames of a headless run; a window runs until it is ended.
    int frames = 30;
};

// On failure it returns false with the reason in error, and o may already hold the options read so
// far. When an option is repeated, the last one counts.
bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. At the end of the line it sets error and returns null.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = a + " wants " + what;
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--engine-demo") continue;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--screenshot") {
            const char* v = value("a file path");
            if (!v) return false;
            o.screenshot = v;
        } else if (a == "--scale") {
            const char* v = value("a number");
            if (!v) return false;
            char* end = nullptr;
            double s = std::strtod(v, &end);
            // Trailing characters, as in "2x", are refused. The range is written as a negated test
            // so that "nan", for which both comparisons are false, is refused too. An empty value
            // reads as 0 and falls below the range.
            if (!end || *end || !(s >= 0.1 && s <= 4.0)) {
                error = std::string("--scale wants a number from 0.1 to 4, not '") + v + "'";
                return false;
            }
            o.scale = float(s);
        } else if (a == "--frames") {
            const char* v = value("a count");
            if (!v) return false;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!end || *end || n < 1 || n > 100000) {
                error = std::string("--frames wants a count from 1 to 100000, not '") + v + "'";
                return false;
            }
            o.frames = int(n);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (!o.screenshot.empty() && !o.headless) {
        error = "--screenshot needs --headless";
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 for a wrong command line, 1 when there is no renderer or the screenshot cannot be
// written, and 0 otherwise.
int runEngineDemo(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        std::fprintf(stderr, "glimmora --engine-demo: %s\n", error.c_str());
        std::fprintf(
            stderr,
            "usage: glimmora --engine-demo [--headless [--screenshot PATH] [--frames N]] [--scale F]\n");
        return 2;
    }

    Director& director = Director::getInstance();
    // Declared before the renderer, which is created from the window and so must go first.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    // Zero means that no scale was given; parse accepts nothing below 0.1, so the two cannot be
    // confused.
    const float s = options.scale > 0.f ? options.scale : (options.headless ? 1.f : 0.5f);
    const int width = int(std::lround(640 * s)), height = int(std::lround(1136 * s));
    if (options.headless) {
        renderer = createOffscreenRenderer(width, height);
    } else {
        WindowOptions w;
        w.title = "Glimmora engine demo";
        w.width = width;
        w.height = height;
        window = createSdlWindow(w);
        if (window) renderer = createWindowRenderer(*window);
        if (!renderer)
            std::fprintf(stderr, "glimmora --engine-demo: no window (no display?); try --headless\n");
    }
    if (!renderer) return 1;
    // The scene keeps its 640 by 1136 points at any scale; only the number of pixels changes, 320
    // by 568 at a scale of 0.5.
    director.setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    director.setWindow(window.get());
    director.setRenderer(renderer.get());
    director.setClearColor(Color4B::BLACK);

    // The demo draws with the game's fonts.
    glimmora::registerGameIdentity();
    paintPictures();
    Demo demo;
    director.runWithScene(buildScene(demo));

    int status = 0;
    if (options.headless) {
        // Half way, a tap on the button, so the picture shows it was pressed and counted.
        int first = options.frames / 2;
        // Time advances by a fixed sixtieth of a second per frame, whatever the speed of the
        // machine. The default of 30 frames is half a second, split 15 and 15 around the tap; with
        // a single frame the split is 0 and 1.
        director.stepFrames(first, 1.f / 60.f);
        // Press and release at the same point make one click, which raises the counter. The point
        // is in design coordinates, so it holds at every scale.
        for (InputEvent::Type type : {InputEvent::Type::TouchBegan, InputEvent::Type::TouchEnded})
            director.dispatchInputEvent(InputEvent{type, 0, Vec2(470, 250), {}});
        director.stepFrames(options.frames - first, 1.f / 60.f);
        if (!options.screenshot.empty()) {
            // On success the path goes to standard output, while failures go to standard error.
            if (renderer->saveScreenshot(options.screenshot)) {
                std::printf("%s\n", options.screenshot.c_str());
            } else {
                std::fprintf(stderr, "glimmora --engine-demo: cannot write %s\n", options.screenshot.c_str());
                status = 1;
            }
        }
    } else {
        director.run();
    }
    // The director is reset while the demo, the window and the renderer still exist, since the
    // scene points into the demo. Its pointers are then cleared before the renderer is destroyed,
    // and the window goes last, when the function returns.
    director.reset();
    director.setWindow(nullptr);
    director.setRenderer(nullptr);
    renderer.reset();
    return status;
}
