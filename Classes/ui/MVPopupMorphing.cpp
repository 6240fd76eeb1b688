/*
 * Plays a timed show without buttons and ends it by itself. init() darkens the screen, pauses the
 * game and starts phase 0; from there the end of one phase starts the next, through a timer or the
 * last action of a sequence, until phase 3 calls finish(). The elements hang under `shade` and are
 * found again by tag or name. `holdsPause_` records that the pause is still held, so that either
 * finish() or the destructor gives it back and sends the end event, but not both.
 */
#include "Classes/ui/MVPopupMorphing.h"

#include <cstdio>
#include <string>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"

namespace {

constexpr int kTextStyle = 361;
constexpr int kTextChange = 362;
constexpr int kTextMessage = 534;
constexpr int kStyleNames[] = {364, 365, 366, 367};  // styles 1–4
constexpr const char* kStyleMark = "◯";
constexpr uint8_t kShadeOpacity = 80;
constexpr int kFrameSwaps = 10;  // five blinks of the pair in its new style

// A negative style picks the grey tutorial pair: style -1, frame 0 gives
// "ui/tutorial/00_1gray_00.png", while style 2, frame 1 gives "chara/wait/00_2_01.png".
std::string framePath(int style, int frame) {
    char path[48];
    if (style < 0) {
        std::snprintf(path, sizeof path, "ui/tutorial/00_1gray_%02d.png", frame);
    } else {
        std::snprintf(path, sizeof path, "chara/wait/00_%d_%02d.png", style, frame);
    }
    return path;
}

// A picture of the show; a missing one is an empty sprite, so the show still runs to its end.
engine::Sprite* picture(const std::string& path) {
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

}  // namespace

MVPopupMorphing* MVPopupMorphing::create(int value) {
    return make<MVPopupMorphing>(value);
}

MVPopupMorphing::~MVPopupMorphing() {
    // A show that never reached its end (built but not shown during a skill tutorial, or torn
    // down with its scene) must not leave the game paused nor the pair hidden.
    if (!holdsPause_) return;
    releaseGamePause();
    MVGameEvents::dispatch(MVEvent::kMorphingEnd);
}

// Style -1 borrows the name of style 1. Styles count from 1 and the table from 0, so style 4 reads
// the last row, 367; 0 and 5 give an empty name.
std::string MVPopupMorphing::styleName(int style) {
    if (style == -1) style = 1;
    if (style < 1 || style > static_cast<int>(std::size(kStyleNames))) return "";
    return MVUIHelpers::text(kStyleNames[style - 1]);
}

// A style outside the known ones is only logged: the show still runs, with no name in its message.
bool MVPopupMorphing::init(int value) {
    if (!MVPopupBase::init()) return false;
    if (value != -1 && styleName(value).empty())
        engine::logWarn("MVPopupMorphing: style %d is not one of 1-4 (or -1); shown without a name", value);
    styleNumber = value;
    const float h = Glimmora::game_height;
    shade = engine::Sprite::create();
    if (shade == nullptr) return false;
    shade->setTextureRect(engine::Rect(0.f, 0.f, 640.f, h));
    shade->setColor(engine::Color3B::BLACK);
    shade->setOpacity(0);
    // Centred on an area 640 wide and h high, the shade has its lower left corner at 0,0, so its
    // children can be placed in the popup's own coordinates.
    shade->setPosition(320.f, h / 2.f);
    shade->setName("shade");
    addChild(shade);
    // The title waits for the end of the half-second fade.
    shade->runAction(engine::Sequence::create(engine::FadeTo::create(0.5f, kShadeOpacity),
                                              engine::CallFunc::create([this] { startAnimation(0); })));
    // The pause is taken last, after the steps that can fail, and the flag is set with it; a popup
    // whose init failed earlier therefore has nothing to give back.
    holdGamePause();
    holdsPause_ = true;
    return true;
}

// The times add up to about nine seconds: 0.5 for the fade, 2 for the title, 1 for the two pulses
// and 5.5 for the blinking. The game stays paused throughout, so a phase that did not start its
// successor would leave it paused until the popup is destroyed.
void MVPopupMorphing::startAnimation(int phase) {
    using namespace MVUIHelpers;
    const float h = Glimmora::game_height;
    const float a = Glimmora::ad_height;
    switch (phase) {
        case 0: {
            engine::Label* title = makeLabel(text(kTextStyle), 100.f, engine::Color4B::WHITE, 0.f,
                                             engine::TextHAlignment::CENTER);
            title->setAnchorPoint(engine::Vec2(0.5f, 1.f));
            title->setAlignment(engine::TextHAlignment::CENTER);
            title->setPosition(320.f, h / 2.f + 50.f);
            title->setTag(kTagTitle);
            title->setName("title");
            shade->addChild(title);
            titleCalls_ = 0;
            // The first step comes after one second and the next a second later; titleStep() acts
            // on these two and lets a further call pass.
            shade->schedule([this](float) { titleStep(); }, 1.f, 2, 1.f, "title");
            break;
        }
        case 1: {
            // The title fades out while the silhouette is already pulsing, and then removes
            // itself.
            if (engine::Node* title = shade->getChildByTag(kTagTitle))
                title->runAction(
                    engine::Sequence::create(engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
            engine::Sprite* silhouette = picture("map/thumb_unopened.png");
            silhouette->setPosition(290.f, a + 600.f);
            silhouette->setScale(1.5f);
            silhouette->setTag(kTagSilhouette);
            silhouette->setName("silhouette");
            shade->addChild(silhouette);
            // A function rather than one shared sequence, so that the two pulses are separate
            // action objects. One pulse takes 0.5 seconds and ends at scale 1.5, where it began.
            auto pulse = [] {
                return engine::Sequence::create(engine::ScaleTo::create(0.2f, 2.f),
                                                engine::ScaleTo::create(0.2f, 1.f),
                                                engine::ScaleTo::create(0.1f, 1.5f));
            };
            silhouette->runAction(engine::Sequence::create(
                pulse(), pulse(), engine::CallFunc::create([this] { startAnimation(2); })));
            break;
        }
        case 2: {
            // This phase is started by the silhouette's own sequence, so that call has to stay the
            // last action there: nothing queued behind it would run once the node is gone.
            if (engine::Node* silhouette = shade->getChildByTag(kTagSilhouette))
                silhouette->removeFromParent();
            const engine::Vec2 at(300.f, a + 610.f);

            engine::Node* first = engine::Node::create();
            first->setTag(kTagFirstFrame);
            first->setName("firstFrame");
            engine::Sprite* firstPicture = picture(framePath(styleNumber, 0));
            firstPicture->setPosition(at);
            first->addChild(firstPicture);
            shade->addChild(first);

            engine::Node* second = engine::Node::create();
            second->setTag(kTagSecondFrame);
            second->setName("secondFrame");
            // Both frames stand at the same place; styleStep() shows one and hides the other.
            second->setVisible(false);
            engine::Sprite* secondPicture = picture(framePath(styleNumber, 1));
            secondPicture->setPosition(at);
            second->addChild(secondPicture);
            engine::Sprite* sparkle = picture("ui/popup/morph_00.png");
            sparkle->setPosition(at);
            sparkle->setTag(kTagSparkle);
            sparkle->setName("sparkle");
            second->addChild(sparkle);
            shade->addChild(second);

            std::string words = text(kTextMessage);
            const std::string mark = kStyleMark;
            const size_t where = words.find(mark);
            // The mark takes several bytes in UTF-8, so its full length is replaced, not one
            // character. A text without the mark is shown as it is.
            if (where != std::string::npos) words.replace(where, mark.size(), styleName(styleNumber));
            engine::Label* message =
                makeLabel(words, 50.f, engine::Color4B::WHITE, 0.f, engine::TextHAlignment::CENTER);
            message->setAlignment(engine::TextHAlignment::CENTER);
            message->setPosition(320.f, h - 200.f);
            message->setVisible(false);
            message->setName("message");
            shade->addChild(message);

            styleCalls_ = 0;
            // Ten repeats after the first call make eleven: ten swaps, and one more that ends the
            // show.
            shade->schedule([this](float) { styleStep(); }, 0.5f, kFrameSwaps, 0.5f, "style");
            break;
        }
        case 3:
            finish();
            break;
        default:
            break;
    }
}

// The first call adds the second line to the title, the second call starts the silhouette.
void MVPopupMorphing::titleStep() {
    if (titleCalls_ == 0) {
        if (auto* title = shade->getChildByTag<engine::Label*>(kTagTitle)) {
            const std::string words = MVUIHelpers::text(kTextStyle) + "\n" + MVUIHelpers::text(kTextChange);
            title->setString(words);
        }
    } else if (titleCalls_ == 1) {
        startAnimation(1);
    }
    ++titleCalls_;
}

// Even counts show the first frame, odd counts the second, so counts 0 to 9 make five blinks;
// count 10 ends the show half a second after the last swap. The message appears with the first
// call.
void MVPopupMorphing::styleStep() {
    const int c = styleCalls_;
    if (c == kFrameSwaps) {
        startAnimation(3);
        return;
    }
    if (c == 0)
        if (engine::Node* message = shade->getChildByName("message")) message->setVisible(true);
    engine::Node* first = shade->getChildByTag(kTagFirstFrame);
    engine::Node* second = shade->getChildByTag(kTagSecondFrame);
    if (first != nullptr) first->setVisible(c % 2 == 0);
    if (second != nullptr) {
        second->setVisible(c % 2 == 1);
        if (auto* sparkle = second->getChildByTag<engine::Sprite*>(kTagSparkle)) {
            char path[32];
            // Dividing by 2 changes the sparkle once per blink: counts 1, 3, 5, 7 and 9 show
            // pictures 00, 01, 02, 00 and 01.
            std::snprintf(path, sizeof path, "ui/popup/morph_%02d.png", (c / 2) % 3);
            sparkle->setTexture(path);
        }
    }
    ++styleCalls_;
}

// A second call finds the flag cleared and does nothing. Clearing it also keeps the destructor
// from sending the end event and releasing the pause again.
void MVPopupMorphing::finish() {
    if (!holdsPause_) return;
    MVGameEvents::dispatch(MVEvent::kMorphingEnd);
    releaseGamePause();
    holdsPause_ = false;
    closePopup();
}
