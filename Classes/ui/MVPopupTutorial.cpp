/*
 * Shows the pages one at a time on a panel that is thrown away and rebuilt at each turn. init
 * draws page 0; the forward button calls next, which either raises page and calls reload or closes
 * the popup. The texts come from the kPages entry of the current page, and panel_ points to the
 * panel on show so that the next reload can remove it.
 */
#include "Classes/ui/MVPopupTutorial.h"

#include <cstdio>

#include "Classes/ui/MVUIHelpers.h"

namespace {

constexpr float kHeight = 900.f;
constexpr float kPictureScale = 0.8f;  // the 520-point page picture leaves room for the text
constexpr float kBodyWidth = 500.f;
constexpr int kBodyLines = 4;
constexpr int kTextForward = 385;
constexpr int kTextStart = 458;

struct Page {
    int heading;       // page 0's big heading, else −1
    int smallHeading;  // "Fun point n:", else −1
    int title;         // else −1
    int body;
};
// Indexed by page, so it needs kPageCount entries.
constexpr Page kPages[] = {
    {402, -1, -1, 403},
    {-1, 404, 405, 406},
    {-1, 407, 408, 409},
};

}  // namespace

MVPopupTutorial* MVPopupTutorial::create() {
    return make<MVPopupTutorial>();
}

bool MVPopupTutorial::init() {
    if (!MVPopupBase::init()) return false;
    reload();
    return true;
}

void MVPopupTutorial::next() {
    // A press during the fade-out must neither turn a page nor close a second time.
    if (isClosing()) return;
    if (page + 1 >= kPageCount) {
        closePopup();
        return;
    }
    ++page;
    reload();
}

void MVPopupTutorial::reload() {
    using namespace MVUIHelpers;
    if (panel_ != nullptr) {
        // The page's own button turns the page: the old panel lives until the frame is over.
        panel_->retain();
        // Removal drops the parent's hold; without the retain before it, the panel could be
        // destroyed together with the button whose callback is still running. autorelease gives
        // that extra hold back later.
        panel_->removeFromParent();
        panel_->autorelease();
    }
    const Page& content = kPages[page];
    const float w = kPanelWidth;
    const float h = kHeight;
    engine::Scale9Sprite* box = addCard(this, h, 0);
    panel_ = box;

    auto addText = [&](int row, float size, float y, const char* name) {
        engine::Label* line = makeLabel(text(row), size, kBrown, kBodyWidth, engine::TextHAlignment::CENTER);
        line->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        line->setPosition(w / 2.f, y);
        fitLines(line, 1);
        line->setName(name);
        box->addChild(line);
    };
    // A page has either the big heading or the pair of small heading and title. The else branch
    // needs both rows set, since addText does not check for -1.
    if (content.heading >= 0) {
        addText(content.heading, 44.f, h - 80.f, "heading");
    } else {
        addText(content.smallHeading, 28.f, h - 60.f, "smallHeading");
        addText(content.title, 40.f, h - 105.f, "title");
    }

    char path[40];
    std::snprintf(path, sizeof path, "ui/tutorial/00_%02d.png", page);
    float pictureBottom = h - 140.f;
    if (auto* picture = engine::Sprite::create(path)) {
        picture->setScale(kPictureScale);
        picture->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        picture->setPosition(w / 2.f, h - 140.f);
        picture->setName("picture");
        box->addChild(picture);
        // getContentSize ignores the scale, so it is applied here: a picture 520 high takes 416
        // and ends at 900 - 140 - 416 = 344, and the body starts at 328. Without a picture,
        // pictureBottom stays at 760 and the body moves up to 744.
        pictureBottom -= picture->getContentSize().height * kPictureScale;
        char number[16];
        std::snprintf(number, sizeof number, "%d/%d", page + 1, kPageCount);
        engine::Label* pageNumber = makeLabel(number, 26.f, kBrown, 0.f, engine::TextHAlignment::CENTER);
        pageNumber->setAnchorPoint(engine::Vec2(1.f, 0.f));
        pageNumber->setPosition(w / 2.f + picture->getContentSize().width * kPictureScale / 2.f - 8.f,
                                pictureBottom + 8.f);
        pageNumber->setName("pageNumber");
        box->addChild(pageNumber);
    }

    engine::Label* body =
        makeLabel(text(content.body), 28.f, kBrown, kBodyWidth, engine::TextHAlignment::CENTER);
    body->setLineHeight(36.f);
    body->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    body->setPosition(w / 2.f, pictureBottom - 16.f);
    fitLines(body, kBodyLines);
    body->setName("body");
    box->addChild(body);

    engine::Button* forward =
        makeButton("ui/btn/red_long.png", text(page + 1 < kPageCount ? kTextForward : kTextStart), 36.f,
                   [this](engine::Ref*) { next(); });
    forward->setPosition(w / 2.f, 75.f);
    forward->setName("forward");
    box->addChild(forward);
}
