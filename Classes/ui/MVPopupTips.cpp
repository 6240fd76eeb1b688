/*
 * Picks an advice from a saved counter, moves the counter on at once, and builds a panel whose
 * height follows from its contents. The parts are stacked upwards by a running top edge; since the
 * panel needs that height when it is made, the parts are measured first and added to the box
 * afterwards. The header comes last because it is placed from the finished height.
 */
#include "Classes/ui/MVPopupTips.h"

#include <cstdio>

#include "Classes/shell/MVSaveKeys.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/store/Store.h"

namespace {

constexpr int kTextFirstAdvice = 377;
constexpr int kTextAdviceHeader = 457;
// Indexed by advice, so it needs kAdviceCount entries, in the order of the texts that start at
// kTextFirstAdvice.
constexpr int kHeadings[] = {552, 380, 553};
constexpr float kTextWidth = 520.f;
constexpr float kTextBottom = 35.f;
constexpr int kAdviceLines = 3;
constexpr float kGap = 20.f;
constexpr float kHeaderRoom = 90.f;  // from the heading's top to the panel's top

}  // namespace

MVPopupTips* MVPopupTips::create() {
    return make<MVPopupTips>();
}

bool MVPopupTips::init() {
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    auto& store = engine::Store::getInstance();
    // The remainder keeps its sign: a stored 5 gives 2, while -4 gives -1, which the next line
    // lifts to 2.
    advice = store.getInt(MVSaveKey::kTipsNum, 0) % kAdviceCount;
    if (advice < 0) advice += kAdviceCount;  // a damaged count still picks an advice
    // After advice 2 the counter returns to 0. Saving before the panel is built moves the turn on
    // even if the popup is closed right away.
    store.setInt(MVSaveKey::kTipsNum, advice == kAdviceCount - 1 ? 0 : advice + 1);
    store.flush();

    // Built bottom-up: the advice text, its picture, the heading; the panel grows to hold them.
    engine::Label* body =
        makeLabel(text(kTextFirstAdvice + advice), 30.f, kBrown, kTextWidth, engine::TextHAlignment::CENTER);
    body->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    fitLines(body, kAdviceLines);
    float top = kTextBottom + body->getBoundingBox().size.height;

    char path[32];
    std::snprintf(path, sizeof path, "ui/advice/%02d.png", advice);
    engine::Sprite* picture = engine::Sprite::create(path);
    if (picture != nullptr) {
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        picture->setPositionY(top + kGap);
        top += kGap + picture->getContentSize().height;
    }

    engine::Label* heading =
        makeLabel(text(kHeadings[advice]), 34.f, kBrown, kTextWidth, engine::TextHAlignment::CENTER);
    heading->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    fitLines(heading, 1);
    heading->setPositionY(top + kGap);
    top += kGap + heading->getBoundingBox().size.height;

    const float w = kPanelWidth;
    const float h = top + kHeaderRoom;
    engine::Scale9Sprite* box = addCard(this, h, 0);

    body->setPosition(w / 2.f, kTextBottom);
    body->setName("advice");
    box->addChild(body);
    if (picture != nullptr) {
        picture->setPositionX(w / 2.f);
        picture->setName("picture");
        box->addChild(picture);
    }
    heading->setPositionX(w / 2.f);
    heading->setName("heading");
    box->addChild(heading);

    // Header: the boss mark and "Advice n", side by side and centred together.
    char header[64];
    std::snprintf(header, sizeof header, "%s %d", text(kTextAdviceHeader).c_str(), advice + 1);
    engine::Label* headerLabel = makeLabel(header, 34.f, kBrown, 0.f, engine::TextHAlignment::CENTER);
    headerLabel->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    headerLabel->setName("header");
    engine::Sprite* icon = engine::Sprite::create("ui/stage/boss_big.png");
    const float iconWidth = icon != nullptr ? icon->getContentSize().width + 8.f : 0.f;
    // Icon and label are centred as one group: with w at 600, iconWidth 60 and a label 140 wide,
    // left is 200 and the label starts at 260. Without the icon, iconWidth is 0 and the label is
    // centred alone.
    const float left = (w - iconWidth - headerLabel->getContentSize().width) / 2.f;
    const float headerY = h - kHeaderRoom / 2.f - 5.f;
    if (icon != nullptr) {
        icon->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        icon->setPosition(left, headerY);
        box->addChild(icon);
    }
    headerLabel->setPosition(left + iconWidth, headerY);
    box->addChild(headerLabel);
    return true;
}
