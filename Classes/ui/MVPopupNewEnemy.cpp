#include "Classes/ui/MVPopupNewEnemy.h"

#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVPopupParts.h"
#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/time/Random.h"

namespace {

constexpr int kOpenSound = 8;
constexpr uint8_t kDimmerOpacity = 200;
constexpr float kVegetableWidth = 280.f;
constexpr int kTextAddedToGuide = 368;
constexpr int kTextResume = 369;
const engine::Color4B kNameColor(255, 244, 129, 255);

// Star places: the first seven hang from the top (y = H − dy), the last seven stand on the banner
// strip (y = A + dy).
struct StarPlace {
    float x, dy;
    bool fromTop;
};
constexpr StarPlace kStars[] = {
    {75, 49, true},    {58, 129, true},   {126, 112, true},  {37, 261, true},  {394, 82, true},
    {522, 57, true},   {602, 50, true},   {50, 117, false},  {95, 75, false},  {154, 128, false},
    {264, 104, false}, {509, 192, false}, {580, 157, false}, {588, 89, false},
};
constexpr float kFades[] = {0.3f, 0.4f, 0.5f, 0.6f};
constexpr float kWaits[] = {0.f, 0.5f, 1.0f};

std::string vegetablePath(const char* pattern, int id) {
    char path[64];
    std::snprintf(path, sizeof path, pattern, id, id);
    return path;
}

}  // namespace

MVPopupNewEnemy* MVPopupNewEnemy::create(int vegetableId) {
    return make<MVPopupNewEnemy>(vegetableId);
}

bool MVPopupNewEnemy::init(int vegetableId) {
    const MVEnemyData record = MVGameManager::getInstance()->getEnemyData(vegetableId);
    if (record.id < 0) {
        engine::logWarn("MVPopupNewEnemy: vegetable %d has no record; no popup", vegetableId);
        return false;
    }
    if (!MVPopupBase::init()) return false;
    using namespace MVPopupParts;
    MVSounds::playSE(kOpenSound);
    dimmer->setOpacity(kDimmerOpacity);

    const float H = Glimmora::game_height;
    const float A = Glimmora::ad_height;
    addStars(H, A);

    auto* rays = engine::Sprite::create("effect/new/line01.png");
    if (rays != nullptr) {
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
        if (width > 0.f) vegetable->setScale(kVegetableWidth / width);
        vegetable->setName("vegetable");
        addChild(vegetable);
    }

    engine::Label* name = label(record.name, 70.f, kNameColor, 600.f);
    // Stands on its place, so the whole name shows between the message box and the vegetable.
    name->setPosition(320.f, H * 0.5f - 222.f);
    name->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    fitLines(name, 1);
    name->setName("name");
    addChild(name);

    if (auto* title = engine::Sprite::create(MVUtil::getLangFilePath("effect/new/text", "png"))) {
        title->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        title->setPosition(320.f, H - 168.f);
        title->setName("title");
        addChild(title);
    }

    if (auto* box = engine::Sprite::create("effect/new/message_bg.png")) {
        box->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        box->setPosition(320.f, A + 140.f);
        box->setName("messageBox");
        addChild(box);
        const engine::Size size = box->getContentSize();
        engine::Label* message = label(text(kTextAddedToGuide), 30.f, kTextColor, 0.f);
        message->setPosition(size.width / 2.f, size.height / 2.f);
        message->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        shrinkToFit(message, size.width - 40.f, size.height - 20.f);
        message->setName("message");
        box->addChild(message);
    }

    engine::Button* resume =
        button("ui/btn/red.png", text(kTextResume), 30.f, [this](engine::Ref*) { closePopup(); });
    resume->setPosition(320.f, A + 70.f);
    resume->setName("resume");
    addChild(resume);

    // Debug runs harvest on their own: the celebration does not wait for a tap.
    if (MVGameManager::getInstance()->isDebugMode)
        scheduleOnce([this](float) { closePopup(); }, 1.f, "debugClose");
    return true;
}

void MVPopupNewEnemy::addStars(float h, float a) {
    for (size_t i = 0; i < std::size(kStars); ++i) {
        const StarPlace& place = kStars[i];
        auto* star = engine::Sprite::create(i % 2 == 0 ? "effect/new/star01.png" : "effect/new/star02.png");
        if (star == nullptr) continue;
        star->setPosition(place.x, place.fromTop ? h - place.dy : a + place.dy);
        const float fade = kFades[engine::Random::next() % std::size(kFades)];
        const float wait = kWaits[engine::Random::next() % std::size(kWaits)];
        star->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeOut::create(fade), engine::DelayTime::create(wait), engine::FadeIn::create(fade))));
        star->setName("star");
        addChild(star);
    }
}
