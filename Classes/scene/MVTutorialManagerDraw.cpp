// The tutorial's pictures: the message box and balloon, the grey veil with its hole, the arrow,
// the pointing hand, the tap mark and the yellow frame.
#include "Classes/scene/MVTutorialManager.h"

#include <string>

#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace {

// On a scale of 255, so the veil is about 59 % opaque.
constexpr uint8_t kGrayOpacity = 150;
const engine::Color4B kRedColor(247, 104, 74, 255);

// The font size comes from fontForLang(), which may differ by language from the size asked for;
// big raises the request to 50 except in Chinese.
engine::Label* messageLabel(float size, bool big) {
    const bool chinese = MVUtil::getLang() == eMVLanguageChinese;
    const MVUtil::LabelFont font = MVUtil::fontForLang(big && !chinese ? 50.f : size);
    return engine::Label::createWithTTF("", font.file, font.size);
}

// A long text (English above all) would run out of the box: its font steps down, to 70 % at the
// most, until the wrapped lines fit the box; what still does not fit is scaled down.
void fitMessageText(engine::Label* label, float boxHeight) {
    constexpr float kPadding = 14.f;
    constexpr float kMinFontShare = 0.7f;
    // The label is reused from message to message, so a scale left by a longer text must go before
    // the new one is measured.
    label->setScale(1.f);
    // The padding counts above and below: a box 200 high leaves 172 for the lines, and a font of
    // 33 may shrink to 23.1.
    MVUIHelpers::fitWrappedText(label, boxHeight - 2.f * kPadding, label->getFontSize() * kMinFontShare);
}

// The blinking next-arrow at the foot of the box keeps its band: the letters take the room above
// it, a little smaller when they need to, their middle at the middle of the room.
void keepClearOfArrow(engine::Label* label, float boxHeight) {
    // With a box 200 high the room is 200 - 12 - 46 = 142, and the letters are centred at 46 + 71
    // = 117. The smallest share is taken of the size the label has now, which fitMessageText() may
    // already have lowered.
    constexpr float kArrowBandTop = 46.f, kPadding = 12.f, kMinFontShare = 0.7f;
    const float room = boxHeight - kPadding - kArrowBandTop;
    MVUIHelpers::fitInk(label, room, label->getFontSize() * kMinFontShare);
    MVUIHelpers::centreInkAt(label, kArrowBandTop + room * 0.5f);
}

}  // namespace

// Returns the one box that all messages of a tutorial share, building it when there is none on the
// layer. clear() forgets the box it starts to fade, so a tutorial opened during those 0.2 s gets a
// new one instead of writing into a box about to vanish.
engine::Node* MVTutorialManager::messageBox() {
    if (messageBox_ && messageBox_->getParent() == layerNode.get()) return messageBox_.get();
    engine::Sprite* box = engine::Sprite::create("ui/tutorial/bg.png");
    if (box == nullptr) box = engine::Sprite::create();
    box->setName("tutorialMessage");
    box->setTag(kTagMessage);
    box->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    // Lets the fade that clear() runs on the box take its arrow, picture and text along.
    box->setCascadeOpacityEnabled(true);
    const float half = box->getContentSize().height / 2.f;

    engine::Sprite* arrow = engine::Sprite::create("ui/tutorial/arrow.png");
    if (arrow == nullptr) arrow = engine::Sprite::create();
    arrow->setTag(kTagMessageArrow);
    arrow->setPosition(230.f, 30.f);
    box->addChild(arrow);

    // Starts without a picture; makeMessage() sets one for each message.
    engine::Sprite* chara = engine::Sprite::create();
    chara->setTag(kTagMessageChara);
    chara->setPosition(532.f, half);
    box->addChild(chara);

    engine::Label* text = messageLabel(33.f, false);
    text->setTag(kTagMessageText);
    text->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    text->setPosition(42.f, half);
    // Lines wrap at 420, so the text ends at x = 462, left of the picture centred at 532; a height
    // of 0 leaves the number of lines open for the fitting to measure.
    text->setDimensions(420.f, 0.f);
    text->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    box->addChild(text);

    // Stacking order on the layer: gray covers at -1, counter 0, yellow frame 1, pictures 2,
    // arrows 3, hands 4, balloon 5, message box 10.
    layerNode->addChild(box, 10);
    messageBox_ = box;
    fadingNodes.emplace_back(box);
    return box;
}

// Sets every property anew, because the box still carries the font, colour, position and picture
// of the message before. Font and text must be in place before the fitting, which measures them.
void MVTutorialManager::makeMessage(const std::string& text, const engine::Vec2& position,
                                    const std::string& picture, bool showArrow, bool big, bool red) {
    engine::Node* box = messageBox();
    box->setPosition(position);
    box->setVisible(true);

    auto* label = box->getChildByTag<engine::Label*>(kTagMessageText);
    const bool chinese = MVUtil::getLang() == eMVLanguageChinese;
    const MVUtil::LabelFont font = MVUtil::fontForLang(big && !chinese ? 50.f : 33.f);
    label->setFontFile(font.file);
    label->setFontSize(font.size);
    // Set for the designed face; ours closes up "rn" into "m" at full strength.
    label->setAdditionalKerning(MVUtil::getLang() == eMVLanguageEnglish ? MVUIHelpers::kerning(-3.f) : 0.f);
    label->setTextColor(red ? kRedColor : MVUIHelpers::kBrown);
    label->setString(text);
    const float boxHeight = box->getContentSize().height;
    fitMessageText(label, boxHeight);
    // Back to the middle first, since keepClearOfArrow() may have moved the label for an earlier
    // message with an arrow.
    label->setPositionY(boxHeight * 0.5f);
    if (showArrow) keepClearOfArrow(label, boxHeight);

    auto* chara = box->getChildByTag<engine::Sprite*>(kTagMessageChara);
    if (!chara->setTexture(picture)) engine::logWarn("MVTutorialManager: no picture %s", picture.c_str());
    // The re-challenge button shown as the box's picture: as on the HUD, with its caption, and
    // narrowed to the room right of the text.
    const bool bossButton = picture == "ui/reboss/btn.png";
    // Undoes what an earlier boss button left on the shared sprite, its scale and its caption.
    chara->setScale(1.f);
    chara->removeChildByName("caption");
    if (bossButton) {
        // The picture is centred on its x, so the free width is twice the distance to the right
        // edge less a margin of 10. A box 620 wide gives 2 * (620 - 532 - 10) = 156, and a button
        // 260 wide is scaled to 0.6.
        const float room = 2.f * (box->getContentSize().width - chara->getPositionX() - 10.f);
        const float width = chara->getContentSize().width;
        if (width > room && width > 0.f) chara->setScale(room / width);
        MVUIHelpers::addRetryCaption(chara, chara->getContentSize().height * 0.5f);
    }

    engine::Node* arrow = box->getChildByTag(kTagMessageArrow);
    // A blink still running from the message before could show the arrow again after it is hidden.
    arrow->stopAllActions();
    arrow->setVisible(showArrow);
    if (showArrow) {
        // The arrow stays for a second, then is off and on for half a second each.
        auto* blink = engine::Sequence::create(
            engine::DelayTime::create(1.f),
            engine::Repeat::create(
                engine::Sequence::create(engine::Hide::create(), engine::DelayTime::create(0.5f),
                                         engine::Show::create(), engine::DelayTime::create(0.5f)),
                10000));
        arrow->runAction(blink);
    }
}

// Only hides the box; the next makeMessage() shows the same one again.
void MVTutorialManager::hideMessage() {
    if (messageBox_) messageBox_->setVisible(false);
}

// Creates the balloon or moves and rewrites the one already there. It is not among the step's
// nodes, so it stays through next() and clear() until a call with remove set, which ignores text
// and position.
void MVTutorialManager::makeBalloon(const std::string& text, const engine::Vec2& position, bool remove) {
    engine::Node* balloon = layerNode->getChildByTag(kTagBalloon);
    if (remove) {
        if (balloon != nullptr) balloon->removeFromParent();
        return;
    }
    if (balloon == nullptr) {
        engine::Sprite* sprite = engine::Sprite::create("ui/tutorial/balloon.png");
        if (sprite == nullptr) sprite = engine::Sprite::create();
        sprite->setTag(kTagBalloon);
        sprite->setName("tutorialBalloon");
        engine::Label* label = messageLabel(30.f, false);
        label->setTag(kTagBalloonText);
        label->setTextColor(MVUIHelpers::kBrown);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        label->setPosition(sprite->getContentSize().width / 2.f, sprite->getContentSize().height / 2.f);
        sprite->addChild(label);
        // Started once, with the balloon; later calls change text and position without disturbing
        // the pulse.
        sprite->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::DelayTime::create(1.f), engine::ScaleTo::create(0.1f, 1.2f),
                                     engine::ScaleTo::create(0.1f, 1.f))));
        layerNode->addChild(sprite, 5);
        balloon = sprite;
    }
    balloon->setPosition(position);
    balloon->getChildByTag<engine::Label*>(kTagBalloonText)->setString(text);
}

// Builds the veil from up to four strips around the hole, or a single cover when the hole has zero
// size. With keep the strips outlast the step and stay until removeGray().
void MVTutorialManager::makeGray(const engine::Rect& hole, bool keep) {
    const float width = 640.f;
    const float height = Glimmora::game_height;
    std::vector<engine::Rect> covers;
    if (hole.size == engine::Size::ZERO) {
        covers.emplace_back(0.f, 0.f, width, height);
    } else {
        const float left = hole.origin.x;
        const float bottom = hole.origin.y;
        const float right = hole.origin.x + hole.size.width;
        const float top = hole.origin.y + hole.size.height;
        // The strips meet without overlapping, as a doubled strip would look darker. A hole at
        // (100, 300) of 200 x 150 gives a top strip from y = 450, a left one 100 wide, a right one
        // from x = 300 that is 340 wide, and a bottom one 300 high.
        covers.emplace_back(0.f, top, width, height - top);
        covers.emplace_back(0.f, bottom, left, hole.size.height);
        covers.emplace_back(right, bottom, width - right, hole.size.height);
        covers.emplace_back(0.f, 0.f, width, bottom);
    }
    for (const engine::Rect& cover : covers) {
        // A hole that touches or crosses the screen's edge leaves no strip on that side.
        if (cover.size.width <= 0.f || cover.size.height <= 0.f) continue;
        engine::Sprite* sprite = engine::Sprite::create();
        sprite->setTextureRect(engine::Rect(0.f, 0.f, cover.size.width, cover.size.height));
        sprite->setColor(engine::Color3B::BLACK);
        sprite->setOpacity(kGrayOpacity);
        sprite->setAnchorPoint(engine::Vec2(0.f, 0.f));
        sprite->setPosition(cover.origin);
        sprite->setTag(kTagGray);
        sprite->setName("tutorialGray");
        layerNode->addChild(sprite, -1);
        (keep ? keptGray : stepNodes).emplace_back(sprite);
    }
}

void MVTutorialManager::removeGray() {
    for (auto& cover : keptGray)
        cover->removeFromParent();
    keptGray.clear();
}

void MVTutorialManager::makeArrow(const engine::Vec2& position, bool up) {
    engine::Sprite* arrow =
        engine::Sprite::create(up ? "ui/tutorial/arrow_up.png" : "ui/tutorial/arrow_down.png");
    if (arrow == nullptr) arrow = engine::Sprite::create();
    arrow->setName(up ? "tutorialArrowUp" : "tutorialArrowDown");
    arrow->setPosition(position);
    // The two moves cancel out, so the arrow bobs without drifting from its position.
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseInOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0.f, 20.f)), 2.f),
        engine::EaseInOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0.f, -20.f)), 2.f))));
    layerNode->addChild(arrow, 3);
    stepNodes.emplace_back(arrow);
}

namespace {

// Anchors `hand` so that its picture's fingertip is drawn `tip` away from its position.
void aimFingertip(engine::Sprite* hand, float tipX, float tipY) {
    const engine::Size size = hand->getContentSize();
    // A sprite without a picture has no size to divide by and keeps its anchor.
    if (size.width <= 0.f || size.height <= 0.f) return;
    // The anchor is the point drawn at the node's position, as a share of the picture, and may lie
    // outside 0 to 1. With tipX -165 and a picture 200 wide it is 0.55 + 0.825 = 1.375, which puts
    // the fingertip at 0.55 exactly 165 left of the position.
    hand->setAnchorPoint(engine::Vec2(MVTutorialManager::kFingertipX - tipX / size.width,
                                      MVTutorialManager::kFingertipY - tipY / size.height));
}

}  // namespace

void MVTutorialManager::makePoint(const engine::Vec2& position, bool large, bool keep) {
    const std::string base = large ? "ui/tutorial/tap_" : "ui/tutorial/tap_mini_";
    engine::Sprite* point = engine::Sprite::create(base + "00.png");
    if (point == nullptr) point = engine::Sprite::create();
    point->setTag(kTagPoint);
    point->setName("tutorialPoint");
    point->setPosition(position);
    aimFingertip(point, kPointTipX, kPointTipY);
    // The sprite runs the action that holds these lambdas; a counted reference in them would make
    // the sprite keep itself alive while the action runs.
    engine::Sprite* frames = point;
    point->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create([frames, base] { frames->setTexture(base + "01.png"); }),
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create([frames, base] { frames->setTexture(base + "00.png"); }))));
    layerNode->addChild(point, 4);
    if (keep) {
        // keptPoint still names the earlier hand here, so this removes that one and not the hand
        // just added; there is at most one kept hand.
        removePoint();
        keptPoint = point;
    } else {
        stepNodes.emplace_back(point);
    }
}

void MVTutorialManager::removePoint() {
    if (!keptPoint) return;
    keptPoint->removeFromParent();
    keptPoint = nullptr;
}

void MVTutorialManager::makeTapMark(const engine::Vec2& position) {
    engine::Sprite* mark = engine::Sprite::create("ui/tutorial/tap.png");
    if (mark == nullptr) mark = engine::Sprite::create();
    mark->setName("tutorialTapMark");
    mark->setPosition(position);
    aimFingertip(mark, kMarkTipX, kMarkTipY);
    layerNode->addChild(mark, 4);
    stepNodes.emplace_back(mark);
}

// Returns the size only from the call that creates the frame; while one is shown the answer is
// zero and nothing changes. The frame hangs from the top left corner and stays across steps until
// removeYellowFrame().
engine::Size MVTutorialManager::makeYellowFrame() {
    if (layerNode->getChildByTag(kTagYellowFrame) != nullptr) return engine::Size::ZERO;
    engine::Sprite* frame = engine::Sprite::create("ui/tutorial/taparea.png");
    if (frame == nullptr) frame = engine::Sprite::create();
    frame->setTag(kTagYellowFrame);
    frame->setName("tutorialFrame");
    frame->setAnchorPoint(engine::Vec2(0.f, 1.f));
    frame->setPosition(0.f, Glimmora::game_height);
    layerNode->addChild(frame, 1);
    return frame->getContentSize();
}

void MVTutorialManager::removeYellowFrame() {
    layerNode->removeChildByTag(kTagYellowFrame);
}

engine::Node* MVTutorialManager::addPicture(const std::string& path, const engine::Vec2& position, int tag) {
    engine::Sprite* picture = engine::Sprite::create(path);
    if (picture == nullptr) {
        engine::logWarn("MVTutorialManager: no picture %s", path.c_str());
        // An empty sprite stands in for a missing picture, so the position, the tag and the
        // caller's use of the result still work.
        picture = engine::Sprite::create();
    }
    picture->setPosition(position);
    layerNode->addChild(picture, 2);
    // A tagged picture is left out of stepNodes and so survives next(); whoever gave the tag must
    // remove it.
    if (tag >= 0) {
        picture->setTag(tag);
    } else {
        stepNodes.emplace_back(picture);
    }
    return picture;
}
