// The stage cycle (walk, next vegetable, review prompt), the scenery, the next-boss signs, boss
// intros and wins, and the field change.
#include <cstdio>
#include <string>

#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVEnemy.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVParty.h"
#include "Classes/scene/MVPlayer.h"
#include "Classes/scene/MVRope.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSounds.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVUIGame.h"
#include "Classes/ui/MVUIMenu.h"
#include "Classes/ui/MVUIMiniMap.h"
#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"

namespace {

// The two walk times cover the same distances, so a walk under kCheer moves everything twice as
// fast: the floor's 640 units take 0.5 s instead of 1 s.
constexpr float kWalkSeconds = 1.0f;
constexpr float kCheerWalkSeconds = 0.5f;
constexpr unsigned kReviewFromStage = 40;
constexpr int kBannerTag = 100;
constexpr int kIntroZ = 202;
constexpr int kFlashZ = 203;
constexpr float kStageNameWidth = 600.f;

// Background layers: picture, z and distance per walk; two sprites each.
struct BackgroundLayer {
    const char* picture;
    int z;
    float distance;
};
// The order of the entries matters. initBackground adds two sprites per entry, so sprite i belongs
// to entry i / 2 (sprites 4 and 5 are floor_scroll), and it also picks each layer's height on the
// screen by index. A new or moved entry needs a matching change there.
constexpr BackgroundLayer kBackgroundLayers[] = {
    {"floor", -20, 640.f},
    {"floor_sub", -29, 300.f},
    {"floor_scroll", -10, 500.f},
    {"sky", -30, 100.f},
};

// Field numbers are padded to two digits: field 3 with "sky" gives "bg/03/sky.png". snprintf cuts
// anything past 47 characters, so a much longer layer name needs a larger buffer.
std::string backgroundPicture(int field, const char* layer) {
    char path[48];
    std::snprintf(path, sizeof path, "bg/%02d/%s.png", field, layer);
    return path;
}

// Maps repeat once the templates run out: with 12 templates, mapNum 14 uses template 2. An empty
// template list gives 0, which avoids a division by zero. Pictures, story chapter and stage name
// all go through here, so they agree on the field.
int fieldTemplate() {
    const int fields = static_cast<int>(mapTemplates.size());
    return fields > 0 ? MVGameManager::getInstance()->mapNum() % fields : 0;
}

// A plain coloured rectangle, 640 wide and as high as the game, with its anchor in the bottom left
// corner so that the default position covers the screen. The caller has to add it to a parent.
engine::Sprite* screenSprite(const engine::Color3B& color, uint8_t opacity) {
    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setTextureRect(engine::Rect(0.f, 0.f, 640.f, Glimmora::game_height));
    sprite->setColor(color);
    sprite->setOpacity(opacity);
    sprite->setAnchorPoint(engine::Vec2(0.f, 0.f));
    return sprite;
}

}  // namespace

// ---- stage cycle ----

void MVGameSceneLayer::onEnemyChange(engine::EventCustom*) {
    MVGameManager* manager = MVGameManager::getInstance();
    // stageIndex has already moved on when this runs, so a multiple of ten means that the
    // vegetable just pulled was a boss: index 10 follows the boss at index 9, and index 0 follows
    // the last stage of a field. Stage 0 also has index 0 but no boss behind it, so it is left
    // out.
    if (manager->isTrainingMode || manager->stageIndex() % 10 != 0 || manager->stageNum() == 0) {
        showReviewPopup();
        return;
    }
    // A boss was just beaten.
    manager->transitionPause = true;
    const bool middleBoss = manager->stageIndex() != 0;
    if (!middleBoss) preloadBGImages();  // the next field's, shown after the win effect
    // The overlay at z -28 darkens the sky and floor_sub (-30 and -29) but not the floor at -20.
    // The middle win effect at -27 plays just in front of it and behind the floor, while the big
    // one moves to z 70, in front of the scenery.
    darkOverlay->setVisible(middleBoss);
    player->changeCharaAnimation(eCHARA_ANIMATION_TYPE_CHEER);
    for (MVParty* actor : partyList)
        actor->changeCharaAnimation(eCHARA_ANIMATION_TYPE_CHEER);
    winEffect->setData(middleBoss ? "win_middle" : "win_big");
    reorderChild(winEffect, middleBoss ? -27 : 70);
    winEffect->setEndOfPlayCallback([this](ss::Player*) { endWinEffect(); });
    winEffect->play("main/anime_1", 0);
    winEffect->setLoop(3);
    winEffect->setVisible(true);
}

// transitionPause is still set here. After a middle boss it is cleared by next() at the end of the
// walk; after a field boss, by the next() inside reloadBGImages. A path that reaches neither would
// leave the game paused.
void MVGameSceneLayer::endWinEffect() {
    darkOverlay->setVisible(false);
    winEffect->setVisible(false);
    winEffect->stop();
    MVGameManager* manager = MVGameManager::getInstance();
    if (manager->stageIndex() != 0) {
        showReviewPopup();
        return;
    }
    // The parity of mapNum picks the way into the new field: 3 gives the white flash, 4 gives a
    // story.
    if (manager->mapNum() % 2 == 1) {
        startWhiteChange();
    } else {
        startStory();
    }
    if (ui != nullptr) ui->reloadStageUI();
}

// The first stage that can ask for a review is 41. When funcShowReview returns true, the walk is
// left to the close event; otherwise it starts at once. The listener is registered before the call
// so that an early close is not missed, and a nonzero id keeps a later call from adding a second
// one.
void MVGameSceneLayer::showReviewPopup() {
    if (MVGameManager::getInstance()->stageNum() > kReviewFromStage) {
        if (reviewCloseListener_ == 0) {
            reviewCloseListener_ = engine::EventDispatcher::getInstance().addCustomEventListener(
                MVEvent::kReviewPopupClose, [this](engine::EventCustom*) {
                    // With the id back at 0, the next prompt registers a new listener.
                    reviewCloseListener_ = 0;
                    engine::EventDispatcher::getInstance().removeCustomEventListeners(
                        MVEvent::kReviewPopupClose);
                    startWalk();
                });
        }
        if (MVUtil::funcShowReview()) return;
    }
    startWalk();
}

// The layer and the mini map get the same duration, so both arrive together.
void MVGameSceneLayer::startWalk() {
    const float duration =
        MVGameManager::getInstance()->isUseSkill(MVSkill::kCheer) ? kCheerWalkSeconds : kWalkSeconds;
    startRun(duration);
    if (ui != nullptr && ui->miniMap != nullptr) ui->miniMap->startRun(duration);
}

// A call during a walk is ignored. The end positions below are worked out from where the sprites
// stand now, so starting again halfway would leave the strips in the wrong place.
void MVGameSceneLayer::startRun(float duration) {
    if (isRunning) return;
    isRunning = true;
    engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kHarvestWalkStarted);
    player->changeCharaAnimation(eCHARA_ANIMATION_TYPE_WALK);
    player->moveRope(duration);
    for (MVParty* actor : partyList)
        actor->changeCharaAnimation(eCHARA_ANIMATION_TYPE_WALK);
    for (MVRope* rope : ropeList)
        rope->move(duration);
    for (size_t i = 0; i < backgroundSprites.size(); ++i) {
        engine::Sprite* sprite = backgroundSprites[i].get();
        const float distance = kBackgroundLayers[i / 2].distance;
        // An endless strip of two copies: the one that leaves on the right comes back on the left.
        float endX = sprite->getPositionX() + distance;
        // With floor pictures 640 wide, the copy at 0 would end at 640, outside the screen, and is
        // placed at 640 - 1280 = -640, while the copy at -640 arrives at 0. The sprite still
        // slides the full distance first; Place makes the jump once it is out of sight.
        if (endX >= 640.f) endX -= 2.f * sprite->getContentSize().width;
        const float y = sprite->getPositionY();
        sprite->stopAllActions();
        sprite->runAction(
            engine::Sequence::create(engine::MoveBy::create(duration, engine::Vec2(distance, 0.f)),
                                     engine::Place::create(engine::Vec2(endX, y))));
    }
    moveNextBossSigns(duration);
    scheduleOnce(&MVGameSceneLayer::endRun, duration);
    // The clones are hidden while the pair walks; endRun shows them again with their entrance
    // animation if the skill is still in use.
    if (MVGameManager::getInstance()->isUseSkill(MVSkill::kAlterEgo)) {
        for (const char* name : {"magical_04_back", "magical_04_front"})
            if (engine::Node* clone = getChildByName(name)) clone->setVisible(false);
    }
}

void MVGameSceneLayer::endRun(float) {
    if (!isRunning) return;
    isRunning = false;
    player->changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
    for (MVParty* actor : partyList)
        actor->changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT);
    next();
    // When endRun is called before its timer is due, this drops the timer, which could otherwise
    // cut a later walk short.
    unschedule(&MVGameSceneLayer::endRun);
    if (MVGameManager::getInstance()->isUseSkill(MVSkill::kAlterEgo)) {
        for (const char* name : {"magical_04_back", "magical_04_front"}) {
            auto* clone = getChildByName<ss::Player*>(name);
            if (clone == nullptr) continue;
            clone->setVisible(true);
            // name is a plain char pointer, so it is wrapped in std::string to compare the text
            // and not the addresses.
            clone->play(std::string(name) == "magical_04_back" ? "in_back/anime_1" : "in_front/anime_1", 1);
        }
    }
}

// Both ways to a new vegetable end here: endRun after a walk, and reloadBGImages after a field
// change, which needs no walk. Clearing transitionPause lets the game go on.
void MVGameSceneLayer::next() {
    MVGameManager::getInstance()->transitionPause = false;
    enemy->pop();
    checkTutorial();
    MVSounds::reloadBGM();
}

// The first branch that matches wins, so one call opens at most one step, and the order of the
// branches decides which is shown first. At stage 8 with kHireFriend unread and no earlier step
// due, hiring comes up before the boss sign. A negative type means that no tutorial is open.
void MVGameSceneLayer::checkTutorial() {
    auto* tutorial = MVTutorialManager::getInstance();
    MVGameManager* manager = MVGameManager::getInstance();
    const unsigned s = manager->stageNum();
    auto read = [tutorial](int k) { return tutorial->isRead(k); };
    // Only one tutorial at a time.
    if (tutorial->type < 0) {
        if (read(MVTutorialStep::kFirstTaps) && !read(MVTutorialStep::kAcorns)) {
            tutorial->open(MVTutorialStep::kAcorns, nullptr);
        } else if (read(MVTutorialStep::kAcorns) && s >= 3 && !read(MVTutorialStep::kPairLevelUp)) {
            tutorial->open(MVTutorialStep::kPairLevelUp, nullptr);
        } else if (read(MVTutorialStep::kPairLevelUp) && !read(MVTutorialStep::kStyles)) {
            // The earlier steps are marked as read too, so the first branch, which is tested
            // before this one, cannot bring the acorn step back later.
            tutorial->read(MVTutorialStep::kFirstTaps);
            tutorial->read(MVTutorialStep::kAcorns);
            if (menu != nullptr) menu->showTabButton(1);
            tutorial->open(MVTutorialStep::kStyles, nullptr);
        } else if (s >= 5 && !read(MVTutorialStep::kHireFriend)) {
            tutorial->open(MVTutorialStep::kHireFriend, nullptr);
        } else if (read(MVTutorialStep::kHireFriend) && !read(MVTutorialStep::kFriendHelps)) {
            tutorial->open(MVTutorialStep::kFriendHelps, nullptr);
        } else if (s >= 8 && !read(MVTutorialStep::kBossSign)) {
            // At level 1 the boss sign step opens. At another level, such as 3, both this step and
            // kFriendLevelUp are marked as read and nothing opens in this call; the next call can
            // go on to the branches below.
            if (manager->getPartyData(1).level != 1) {
                tutorial->read(MVTutorialStep::kBossSign);
                tutorial->read(MVTutorialStep::kFriendLevelUp);
            } else {
                tutorial->open(MVTutorialStep::kBossSign, nullptr);
            }
        } else if (read(MVTutorialStep::kBossSign) && !read(MVTutorialStep::kFriendLevelUp)) {
            tutorial->open(MVTutorialStep::kFriendLevelUp, nullptr);
        } else if (s >= 10 && !read(MVTutorialStep::kLearnSkill)) {
            // No branch of this chain opens kBossTimer; it is marked as read once stage 10 is
            // reached.
            tutorial->read(MVTutorialStep::kBossTimer);
            tutorial->open(MVTutorialStep::kLearnSkill, nullptr);
        }
    }
    // The counter is refreshed on each call, even when a tutorial was already open.
    tutorial->showCounter();
}

// ---- scenery ----

void MVGameSceneLayer::initBackground() {
    const float gameHeight = Glimmora::game_height;
    for (size_t layer = 0; layer < std::size(kBackgroundLayers); ++layer) {
        const BackgroundLayer& kind = kBackgroundLayers[layer];
        for (int copy = 0; copy < 2; ++copy) {
            // Field 1's pictures serve for the layout, and reloadBGImages later swaps the textures
            // without moving the sprites, so the pictures of other fields should have the same
            // sizes.
            engine::Sprite* sprite = engine::Sprite::create(backgroundPicture(1, kind.picture));
            // A missing picture becomes an empty sprite and is not skipped, because the i / 2
            // lookup relies on two entries per layer.
            if (sprite == nullptr) sprite = engine::Sprite::create();
            sprite->setName(kind.picture);
            sprite->setAnchorPoint(engine::Vec2(0.f, 0.f));
            const float height = sprite->getContentSize().height;
            float y = 0.f;
            // Sprites are anchored at the bottom left, so subtracting the picture's height puts
            // its top edge at the top of the screen. floor_scroll has a fixed offset instead: a
            // game height of 1136 puts it at 800.
            if (layer == 1 || layer == 3) y = gameHeight - height;
            if (layer == 2) y = gameHeight - 336.f;
            sprite->setPosition(copy == 0 ? 0.f : -sprite->getContentSize().width, y);
            addChild(sprite, kind.z);
            backgroundSprites.emplace_back(sprite);
        }
    }
    for (float y : {758.f, 465.f}) {
        engine::Sprite* sign = engine::Sprite::create("bg/nextboss.png");
        if (sign == nullptr) sign = engine::Sprite::create();
        sign->setName("nextBossSign");
        sign->setAnchorPoint(engine::Vec2(0.f, 0.f));
        // x -613 is the waiting place left of the screen; one walk of 640 brings the sign to 27.
        // The upper sign goes just in front of floor_scroll (-10), the lower one far in front at
        // 47.
        sign->setPosition(-613.f, y);
        addChild(sign, y > 600.f ? -9 : 47);
        nextBossSigns.push_back(sign);
    }
    placeNextBossSigns();

    darkOverlay = screenSprite(engine::Color3B::BLACK, 127);
    darkOverlay->setName("darkOverlay");
    darkOverlay->setVisible(false);
    addChild(darkOverlay, -28);

    auto& registry = ss::DataRegistry::getInstance();
    registry.addData("effect/win/big/win_big.ssbp");
    registry.addData("effect/win/middle/win_middle.ssbp");
    winEffect = ss::Player::create();
    winEffect->setName("winEffect");
    winEffect->setPosition(320.f, gameHeight - 200.f);
    winEffect->setVisible(false);
    addChild(winEffect, -27);
}

// Puts the signs where a finished walk would have left them: at 27 when the current stage is the
// one before a boss (index 8, 18 and so on), otherwise off screen. It loops over nextBossSigns, so
// the signs must have been created first.
void MVGameSceneLayer::placeNextBossSigns() {
    MVGameManager* manager = MVGameManager::getInstance();
    const float x = manager->stageIndex() % 10 == 8 && !manager->isTrainingMode ? 27.f : -613.f;
    for (engine::Sprite* sign : nextBossSigns)
        sign->setPositionX(x);
}

void MVGameSceneLayer::moveNextBossSigns(float duration) {
    MVGameManager* manager = MVGameManager::getInstance();
    if (manager->isTrainingMode) return;
    // The index already belongs to the vegetable being walked to. At step 8 the signs slide from
    // -613 to 27; at step 9, the boss itself, they go on from 27 to 667, past the right edge, and
    // fade out. That fade leaves them at opacity 0, which is why step 8 sets 255 again.
    const int step = manager->stageIndex() % 10;
    for (engine::Sprite* sign : nextBossSigns) {
        sign->stopAllActions();
        if (step == 8) {
            sign->setOpacity(255);
            sign->setVisible(true);
            sign->setPositionX(-613.f);
            sign->runAction(engine::MoveBy::create(duration, engine::Vec2(640.f, 0.f)));
        } else if (step == 9) {
            sign->runAction(engine::Spawn::create(engine::MoveBy::create(duration, engine::Vec2(640.f, 0.f)),
                                                  engine::FadeOut::create(duration)));
        }
    }
}

void MVGameSceneLayer::preloadBGImages() {
    nextBackgrounds.clear();
    for (const BackgroundLayer& layer : kBackgroundLayers) {
        engine::Texture2D* texture =
            engine::TextureCache::getInstance().addImage(backgroundPicture(fieldTemplate(), layer.picture));
        if (texture == nullptr) continue;  // logged; the field change shows what it can
        // Two references keep the texture alive: the one in nextBackgrounds until the sprites take
        // it over, and the one captured by the callback until the prefetch is done, even if the
        // list is cleared before that.
        engine::RefPtr<engine::Texture2D> keep(texture);
        nextBackgrounds.push_back(keep);
        engine::TextureCache::getInstance().prefetch(texture, [keep] {
            // Uploaded ahead too: the frame of the change then only draws.
            if (engine::Renderer* renderer = engine::Director::getInstance().getRenderer())
                renderer->preload(keep.get());
        });
    }
}

// The stage argument is not used; the field comes from the manager. The order matters: the sprites
// take the new textures before nextBackgrounds lets go of them, and unheld pictures are released
// last, when the sprites no longer hold the old field's.
void MVGameSceneLayer::reloadBGImages(int) {
    const int field = fieldTemplate();
    for (size_t i = 0; i < backgroundSprites.size(); ++i)
        backgroundSprites[i]->setTexture(backgroundPicture(field, kBackgroundLayers[i / 2].picture));
    nextBackgrounds.clear();  // the sprites hold them now
    next();
    if (ui != nullptr && ui->miniMap != nullptr) ui->miniMap->reload();
    // The last field's pictures are not drawn again.
    engine::Director::getInstance().releaseUnheldPictures();
}

// ---- bosses ----

void MVGameSceneLayer::onStartBossBattle(engine::EventCustom*) {
    MVGameManager* manager = MVGameManager::getInstance();
    if (ui != nullptr) ui->appearBoss();
    // isSettled stays true for the whole intro and is cleared at the end of the banner's blinking
    // in endBossIntro.
    manager->isSettled = true;
    // A boss challenged again from training shows under its intro at once, not after it over the
    // training vegetable. (A walk loads the boss once more when it arrives; a boss load draws nothing.)
    if (enemy != nullptr && !enemy->isBoss) enemy->startChange();
    // The effect is built at the first boss and then kept as a child of the layer, so later bosses
    // replay the same player.
    if (bossEffect == nullptr) {
        ss::DataRegistry::getInstance().addData("effect/boss/boss.ssbp");
        bossEffect = ss::Player::create();
        bossEffect->setName("bossEffect");
        bossEffect->setData("boss");
        bossEffect->setPosition(320.f, Glimmora::game_height / 2.f);
        addChild(bossEffect, kIntroZ);
    }
    // A banner still blinking from an earlier intro is stopped, or its final callback would hide
    // the new intro and clear isSettled too early.
    if (auto* banner = bossEffect->getChildByTag(kBannerTag)) {
        banner->stopAllActions();
        banner->setVisible(false);
    }
    bossEffect->setEndOfPlayCallback([this](ss::Player*) { endBossIntro(); });
    bossEffect->play("main/anime_1", 0);
    bossEffect->setLoop(1);
    bossEffect->setVisible(true);
}

// The effect is stopped but stays visible, because the banner is its child and would vanish with
// it. Both are hidden when the blinking ends.
void MVGameSceneLayer::endBossIntro() {
    bossEffect->stop();
    auto* banner = static_cast<engine::Sprite*>(bossEffect->getChildByTag(kBannerTag));
    if (banner == nullptr) {
        banner = engine::Sprite::create();
        banner->setTag(kBannerTag);
        banner->setName("bossBanner");
        banner->setPosition(-96.f, 231.f);
        bossEffect->addChild(banner, 500);
    }
    MVGameManager* manager = MVGameManager::getInstance();
    // The last stage of a field has the big boss: with a stage volume of 30, index 29 shows the
    // big banner and index 9 or 19 the middle one.
    const bool fieldBoss = manager->stageIndex() == manager->getStageVolume() - 1;
    banner->setTexture(MVUtil::getLangFilePath(fieldBoss ? "effect/boss/big" : "effect/boss/middle", "png"));
    banner->setOpacity(0);
    banner->setVisible(true);
    // Each call builds a new sequence, as an action object keeps its own progress and cannot stand
    // in three places at once. One blink takes 0.6 s, so the banner runs for 1.8 s before the
    // battle is announced.
    auto blink = [] {
        return engine::Sequence::create(engine::FadeTo::create(0.f, 255), engine::DelayTime::create(0.3f),
                                        engine::FadeTo::create(0.f, 0), engine::DelayTime::create(0.3f));
    };
    banner->runAction(engine::Sequence::create(
        blink(), blink(), blink(), engine::CallFunc::create([this, banner] {
            bossEffect->setVisible(false);
            banner->setVisible(false);
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kEndAppearBoss);
            MVGameManager::getInstance()->isSettled = false;
        })));
}

// Just the UI reacts here; the cheering and the win effect are started by onEnemyChange.
void MVGameSceneLayer::onWinBossBattle(engine::EventCustom*) {
    if (ui != nullptr) {
        if (ui->miniMap != nullptr) ui->miniMap->winBoss();
        ui->disapearBoss();
    }
}

void MVGameSceneLayer::onFailBossBattle(engine::EventCustom*) {
    // The signs are moved out at once, without a walk. Their x need not match the usual -613,
    // since moveNextBossSigns sets it again at step 8.
    for (engine::Sprite* sign : nextBossSigns)
        sign->setPositionX(-640.f);
    enemy->startChange();
    if (ui != nullptr) ui->disapearBoss();
}

// ---- field change ----

void MVGameSceneLayer::startWhiteChange() {
    // The flash lies above everything else placed here (z 203 against 202). The field is swapped
    // after 0.5 s, when the screen is fully white, so the change of pictures is not seen; the
    // fade-out then uncovers the new field with its name already on it.
    engine::Sprite* flash = screenSprite(engine::Color3B::WHITE, 0);
    flash->setName("whiteFlash");
    addChild(flash, kFlashZ);
    flash->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.5f), engine::CallFunc::create([this] {
            MVSounds::reloadBGM();
            reloadBGImages(static_cast<int>(MVGameManager::getInstance()->stageNum()));
            showStageName();
        }),
        engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
}

void MVGameSceneLayer::startStory() {
    ss::DataRegistry::getInstance().addData("story/story.ssbp");
    ss::Player* intro = ss::Player::create();
    intro->setName("storyIntro");
    intro->setData("story");
    intro->setPosition(320.f, Glimmora::game_height / 2.f);
    // The intro covers the old field while it plays; the pictures are changed in endStory, when it
    // has finished.
    addChild(intro, kIntroZ);
    intro->setEndOfPlayCallback([this](ss::Player* done) { endStory(done); });
    intro->play("in/anime_1", 1);
}

void MVGameSceneLayer::endStory(ss::Player* intro) {
    intro->stop();
    intro->releaseAnimation();
    intro->releaseData();
    // The player is inside its own callback: let it go after this frame.
    intro->runAction(engine::RemoveSelf::create());
    MVGameManager* manager = MVGameManager::getInstance();
    reloadBGImages(static_cast<int>(manager->stageNum()));
    // A chapter spans two fields: template 4 gives chapter 2. Template 0 is reached again when the
    // maps start over, and 0 / 2 = 0 is turned into chapter 10, the one that closes the round.
    int chapter = fieldTemplate() / 2;
    if (chapter == 0) chapter = 10;
    if (MVStoryScene* story = MVStoryScene::create(chapter, true, false)) {
        // The stage name waits for the story to close, as its 2.3 s on screen belong to the
        // harvest scene underneath. If no story scene could be created, play goes on without
        // showing the name.
        story->closeCallback = [this](int) {
            MVGameManager::getInstance()->transitionPause = false;
            showStageName();
        };
        engine::Director::getInstance().pushScene(story);
    } else {
        manager->transitionPause = false;
    }
    MVSounds::reloadBGM();
}

void MVGameSceneLayer::showStageName() {
    const float middle = Glimmora::game_height / 2.f;
    engine::Sprite* shade = screenSprite(engine::Color3B::BLACK, 150);
    shade->setName("stageNameShade");
    shade->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    shade->setPosition(320.f, middle);
    // The shade and the name share one z, so the shade has to be added first to be drawn behind
    // the text.
    addChild(shade, kIntroZ);
    const MVMapData field = MVGameManager::getInstance()->getMapData(fieldTemplate());
    const MVUtil::LabelFont font = MVUtil::fontForLang(80.f);
    engine::Label* name = engine::Label::createWithTTF(field.name, font.file, font.size);
    if (name != nullptr) {
        name->setName("stageName");
        // Some names run over two lines ("Mushroom\nForest"): both are centred on the screen.
        name->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        name->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        name->setPosition(320.f, middle);
        // A long name in a long language is set smaller rather than cut by the screen's edges.
        const float width = name->getContentSize().width;
        // A name 750 wide is scaled by 600 / 750 = 0.8, which leaves 20 units free on each side of
        // the 640 wide screen. Shorter names keep their size.
        if (width > kStageNameWidth) name->setScale(kStageNameWidth / width);
        addChild(name, kIntroZ);
    }
    for (engine::Node* node : {static_cast<engine::Node*>(shade), static_cast<engine::Node*>(name)}) {
        // If the label could not be created, the shade is still shown and removes itself after 2.3
        // s.
        if (node == nullptr) continue;
        node->runAction(engine::Sequence::create(
            engine::DelayTime::create(2.f), engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
    }
}
