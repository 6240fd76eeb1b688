/*
 * Builds a vegetable's card from its game record and lets taps on the picture step through still
 * picture and animations. The still picture, the animation player and an invisible button share
 * the middle of the card; the button counts taps, and the count decides which of the two is
 * visible and what is played. The animation data is registered while the card is built, before
 * play() first names it. The share row passes the pressed button's tag on as the chosen service.
 */
#include "Classes/ui/MVPopupEnemy.h"

#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"

namespace {

constexpr float kHeight = 894.f;
constexpr int kTextVegetables = 536;
constexpr int kTextShareVegetable = 355;
// The invisible tap target borrows one of the first eleven thumbnails: only its size matters.
constexpr int kThumbnailKinds = 11;
// English descriptions are set slightly tighter. (Twenty points tighter, as once planned, lays the
// letters of this engine's fonts on top of each other.)
constexpr float kEnglishKerning = -1.f;
// Texts on ruled lines stand this far above their line's place, so the rule runs under the
// letters instead of through them.
constexpr float kAboveRule = 12.f;

// The id is passed twice to serve patterns with two places: id 7 turns
// "enemy/%02d/enemy_%02d.ssbp" into "enemy/07/enemy_07.ssbp". A pattern with one place ignores the
// second.
std::string format(const char* pattern, int id) {
    char out[64];
    std::snprintf(out, sizeof out, pattern, id, id);
    return out;
}

}  // namespace

MVPopupEnemy* MVPopupEnemy::create(int vegetableId) {
    return make<MVPopupEnemy>(vegetableId);
}

bool MVPopupEnemy::init(int id) {
    auto* game = MVGameManager::getInstance();
    // Looked up before the base class is set up, so an id without a record fails before anything
    // is built.
    const MVEnemyData record = game->getEnemyData(id);
    if (record.id < 0) {
        engine::logWarn("MVPopupEnemy: vegetable %d has no record; no card", id);
        return false;
    }
    if (!MVPopupBase::init()) return false;
    using namespace MVUIHelpers;
    vegetableId = id;
    isBoss = game->isBossEnemy(id);

    const float w = kPanelWidth;
    const float h = kHeight;
    engine::Scale9Sprite* card = addCard(this, h);

    char number[96];
    // Ids count from 0 but the card counts from 1: id 0 is shown as 01.
    std::snprintf(number, sizeof number, "%s %02d", text(kTextVegetables).c_str(), record.id + 1);
    addNumberPlate(card, number);
    addCardName(card, record.name);

    picture = engine::Sprite::create(format("map/enemy/%02d.png", id));
    // An empty sprite stands in for a missing picture, so onClickThumbnail can switch `picture`
    // without a null check.
    if (picture == nullptr) picture = engine::Sprite::create();
    picture->setPosition(w / 2.f, 500.f);
    picture->setName("picture");
    card->addChild(picture);

    auto& registry = ss::DataRegistry::getInstance();
    registry.addData(format("enemy/%02d/enemy_%02d.ssbp", id));
    // Only a boss gets the knock-out data, as only a boss's tap cycle reaches the knock-out step.
    if (isBoss) registry.addData(format("enemy/%02d/enemy_%02d_ko.ssbp", id));
    animation = ss::Player::create();
    animation->setPosition(w / 2.f, 360.f);
    animation->setScale(0.7f);
    animation->setName("animation");
    card->addChild(animation);
    // The waiting animation is loaded at once but hidden, because the card opens on the still
    // picture, tap count 0.
    play("enemy_%02d", "wait/anime_1");
    animation->setVisible(false);

    // Added after the picture and the animation so that it lies over both; id 25 borrows thumbnail
    // 03 (25 % 11).
    engine::Button* thumbnail = engine::Button::create(format("map/enemy/%02d.png", id % kThumbnailKinds));
    thumbnail->setPosition(w / 2.f, 500.f);
    thumbnail->setOpacity(0);
    thumbnail->setPressedActionEnabled(false);
    thumbnail->setName("thumbnail");
    thumbnail->addClickEventListener([this](engine::Ref* sender) { onClickThumbnail(sender); });
    card->addChild(thumbnail);

    // English descriptions are set a little smaller and tighter to stay on the two ruled lines.
    const bool english = MVUtil::getLang() == eMVLanguageEnglish;
    engine::Label* about =
        makeLabel(record.description, english ? 28.f : 33.f, kBrown, 490.f, engine::TextHAlignment::CENTER);
    about->setLineHeight(40.f);
    if (english) about->setAdditionalKerning(kEnglishKerning);
    about->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    about->setPosition(w / 2.f, 288.f + kAboveRule);
    // Fitted first, since a smaller font or a scale moves the letters that are then placed on the
    // rules.
    fitLines(about, 2);
    sitOnRules(about, 252.f);
    about->setName("description");
    card->addChild(about);
    // The rules are 40 apart, like the label's line height; changing one without the other takes
    // the second line off its rule.
    for (float y : {250.f, 210.f}) {
        if (auto* line = engine::Sprite::create("ui/popup/line_brown.png")) {
            line->setPosition(w / 2.f, y);
            card->addChild(line);
        }
    }
    addShareRow(card, [this](engine::Ref* button) { share(button); });
    return true;
}

void MVPopupEnemy::play(const char* dataPattern, const char* animationName) {
    animation->setData(format(dataPattern, vegetableId));
    animation->play(animationName);
}

// The count starts at 0 with the picture showing, so the first tap gives 1, the waiting animation.
// An ordinary vegetable repeats after three taps, a boss after four: waiting, damage, knock-out,
// picture. The old animation and its data are released before the next is set.
void MVPopupEnemy::onClickThumbnail(engine::Ref*) {
    tapCount += 1;
    animation->stop();
    animation->releaseAnimation();
    animation->releaseData();
    switch (tapCount % (isBoss ? 4 : 3)) {
        case 0:
            picture->setVisible(true);
            animation->setVisible(false);
            break;
        case 1:
            picture->setVisible(false);
            animation->setVisible(true);
            play("enemy_%02d", "wait/anime_1");
            break;
        case 2:
            picture->setVisible(false);
            animation->setVisible(true);
            play("enemy_%02d", "damage/anime_1");
            break;
        default:
            picture->setVisible(false);
            animation->setVisible(true);
            play("enemy_%02d_ko", "ko/anime_1");
            break;
    }
}

void MVPopupEnemy::share(engine::Ref* button) {
    // The tag that names the service lives on the node, so a sender that is null or no node is
    // ignored.
    auto* node = dynamic_cast<engine::Node*>(button);
    if (node == nullptr) return;
    MVUIHelpers::share(MVUIHelpers::kShareVegetable, vegetableId, node->getTag(), kTextShareVegetable,
                       "yasai");
}
