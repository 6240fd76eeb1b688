/*
 * Fills the screen with the celebration of one vegetable: a darker dimmer and stars, turning rays,
 * the vegetable with its name, a title, a message box and one button that closes the popup.
 * pictures() lists image files for loading ahead and picks the vegetable's file by the same test
 * as init(), so the two must change together. A missing picture leaves its element out and does
 * not stop the popup; only a missing record or a failed base init does.
 */
#include "Classes/ui/MVPopupNewEnemy.h"

#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace {

constexpr uint8_t kDimmerOpacity = 200;
constexpr float kVegetableWidth = 280.f;
constexpr int kTextAddedToGuide = 368;
constexpr int kTextResume = 369;
const engine::Color4B kNameColor(255, 244, 129, 255);

// The id fills both places of the pattern, folder and file name: 7 gives
// "enemy/07/enemy_07_ko_full.png" from the first pattern tried.
std::string vegetablePath(const char* pattern, int id) {
    char path[64];
    std::snprintf(path, sizeof path, pattern, id, id);
    return path;
}

}  // namespace

MVPopupNewEnemy* MVPopupNewEnemy::create(int vegetableId) {
    return make<MVPopupNewEnemy>(vegetableId);
}

std::vector<std::string> MVPopupNewEnemy::pictures(int vegetableId) {
    std::string vegetable = vegetablePath("enemy/%02d/enemy_%02d_ko_full.png", vegetableId);
    // The same fallback as in init(); if they differed, the picture loaded ahead would not be the
    // one shown.
    if (!engine::FileUtils::getInstance().isFileExist(vegetable))
        vegetable = vegetablePath("enemy/%02d/enemy_%02d_ko_.png", vegetableId);
    return {"effect/new/line01.png",     "effect/new/line02.png",
            "effect/new/line03.png",     vegetable,
            "effect/new/message_bg.png", MVUtil::getLangFilePath("effect/new/text", "png")};
}

bool MVPopupNewEnemy::init(int vegetableId) {
    // Checked before the base class and the sound, so an unknown id makes no noise and builds
    // nothing.
    const MVEnemyData record = MVGameManager::getInstance()->getEnemyData(vegetableId);
    if (record.id < 0) {
        engine::logWarn("MVPopupNewEnemy: vegetable %d has no record; no popup", vegetableId);
        return false;
    }
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    MVSounds::playSE(MVSound::kNewEnemy);
    // Replaces the opacity of the base class's dimmer, so it has to follow MVPopupBase::init().
    dimmer->setOpacity(kDimmerOpacity);

    const float H = Glimmora::game_height;
    const float A = Glimmora::ad_height;
    addStars(H, A);

    auto* rays = engine::Sprite::create("effect/new/line01.png");
    if (rays != nullptr) {
        // Three frames of 0.2 seconds make a round of 0.6 seconds, repeated for as long as the
        // sprite lives.
        auto* animation = engine::Animation::create();
        for (const char* frame : {"effect/new/line01.png", "effect/new/line02.png", "effect/new/line03.png"})
            animation->addSpriteFrameWithFile(frame);
        animation->setDelayPerUnit(0.2f);
        rays->setPosition(320.f, H * 0.5f);
        rays->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        rays->setName("rays");
        addChild(rays);
    }

    // The whole knocked-out picture when the pack has one, else the plain one.
    std::string picture = vegetablePath("enemy/%02d/enemy_%02d_ko_full.png", record.id);
    if (!engine::FileUtils::getInstance().isFileExist(picture))
        picture = vegetablePath("enemy/%02d/enemy_%02d_ko_.png", record.id);
    if (auto* vegetable = engine::Sprite::create(picture)) {
        vegetable->setPosition(320.f, H * 0.5f);
        const float width = vegetable->getContentSize().width;
        // Brings vegetables of different picture sizes to one width, with the height in
        // proportion: a picture 560 wide is scaled by 0.5. The test for zero width avoids a
        // division by zero.
        if (width > 0.f) vegetable->setScale(kVegetableWidth / width);
        vegetable->setName("vegetable");
        addChild(vegetable);
    }

    engine::Label* name = makeLabel(record.name, 70.f, kNameColor, 600.f, engine::TextHAlignment::CENTER);
    // Stands on its place, so the whole name shows between the message box and the vegetable.
    name->setPosition(320.f, H * 0.5f - 222.f);
    name->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    // The label wraps at 600, so a long name would run to a second line and grow upwards from its
    // bottom anchor into the vegetable; it is made smaller to stay on one.
    fitLines(name, 1);
    name->setName("name");
    addChild(name);

    if (auto* title = engine::Sprite::create(MVUtil::getLangFilePath("effect/new/text", "png"))) {
        title->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        title->setPosition(320.f, H - 168.f);
        title->setName("title");
        addChild(title);
    }

    // The message is a child of the box and is placed in the box's coordinates, so without the box
    // picture the message is left out too.
    if (auto* box = engine::Sprite::create("effect/new/message_bg.png")) {
        box->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        box->setPosition(320.f, A + 140.f);
        box->setName("messageBox");
        addChild(box);
        const engine::Size size = box->getContentSize();
        engine::Label* message =
            makeLabel(text(kTextAddedToGuide), 30.f, kBrown, 0.f, engine::TextHAlignment::CENTER);
        message->setPosition(size.width / 2.f, size.height / 2.f);
        message->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Keeps 20 free at the left and right and 10 above and below.
        shrinkToBox(message, size.width - 40.f, size.height - 20.f);
        message->setName("message");
        box->addChild(message);
    }

    // The only button, and so the player's way on; it goes through closePopup() and not straight
    // to removal, so that the closing steps of the base class run.
    engine::Button* resume =
        makeButton("ui/btn/red.png", text(kTextResume), 30.f, [this](engine::Ref*) { closePopup(); });
    resume->setPosition(320.f, A + 70.f);
    resume->setName("resume");
    addChild(resume);

    // Debug runs harvest on their own: the celebration does not wait for a tap.
    if (MVGameManager::getInstance()->isDebugMode)
        scheduleOnce([this](float) { closePopup(); }, 1.f, "debugClose");
    return true;
}

void MVPopupNewEnemy::addStars(float h, float a) {
    MVUIHelpers::addStars(this, h, a);
}
