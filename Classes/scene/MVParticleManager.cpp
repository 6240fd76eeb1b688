/*
 * Shows damage numbers, a rain animation and a cheer animation under one process-wide node.
 * Requests come in through makeParticle or makeDamageNumber, are told to the request listener if
 * there is one, and end in showDamage, showRain or showCheer. A number is a pooled label plus the
 * entry of rises_ at the same index, so both vectors must keep the same length; update() moves and
 * fades the active entries. Rain and cheer are child players found again by name, so the child
 * list itself records whether they are running.
 */
#include "Classes/scene/MVParticleManager.h"

#include <algorithm>
#include <cmath>

#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVResetOrder.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NodeContext.h"
#include "engine/time/Scheduler.h"

namespace {

MVParticleManager* instance = nullptr;

constexpr float kPoolFontSize = 50.0f;
constexpr float kCriticalFontSize = 50.0f;
constexpr float kDamageFontSize = 40.0f;
constexpr float kRiseHeight = 150.0f;
const engine::Color4B kPartyColor(243, 172, 81, 255);
const engine::Color4B kPairColor(63, 28, 26, 255);

const char* const kRainFile = "effect/skill/01/magical_01.ssbp";
const char* const kCheerFile = "effect/skill/02/magical_02.ssbp";
const char* const kRainData = "magical_01";
const char* const kCheerData = "magical_02";
const char* const kRainName = "skill_rain";
const char* const kCheerName = "skill_cheer";

// The rain's tag says where it is: entering, raining, or leaving (removed when the exit ends).
constexpr int kRainEntering = 0;
constexpr int kRainRaining = 1;
constexpr int kRainLeaving = 2;

// A missing key is not an error: a request holding only "value" 7 shows a plain 7 at (0, 0) in the
// pair's colour.
int valueOr(const std::map<std::string, int>& request, const char* name, int fallback) {
    auto found = request.find(name);
    return found != request.end() ? found->second : fallback;
}

// Removal from the parent comes last, because the parent may hold the last reference and the
// player must not be touched after that.
void dropPlayer(ss::Player* player) {
    player->stop();
    player->releaseAnimation();
    player->releaseData();
    player->removeFromParent();
}

// The tag changes before play so that the end callback no longer sees an entering or leaving rain.
// A loop count of 0 repeats until something else is played.
void playRainLoop(ss::Player* rain) {
    rain->setTag(kRainRaining);
    rain->play("main/anime_1", 0);
}

}  // namespace

MVParticleManager* MVParticleManager::getInstance() {
    if (instance == nullptr) {
        engine::registerProcessReset("MVParticleManager", MVResetOrder::kParticleManager, &destroyInstance);
        // The reference from new stays with this singleton, apart from the one a parent takes;
        // destroyInstance gives it back.
        instance = new MVParticleManager();
        if (!instance->init()) {
            delete instance;
            instance = nullptr;
            return nullptr;
        }
    }
    return instance;
}

void MVParticleManager::destroyInstance() {
    if (instance == nullptr) return;
    // Leaves the tree first, so that no parent still lists the node when the singleton's own
    // reference is released.
    instance->removeFromParent();
    instance->release();
    instance = nullptr;
}

// Keeps the manager and its labels and never creates them: with no instance there is nothing to
// reset.
void MVParticleManager::resetForNewRun() {
    if (instance == nullptr) return;
    instance->clearEffects();
}

bool MVParticleManager::init() {
    if (!engine::Node::init()) return false;
    const MVUtil::LabelFont font = MVUtil::fontForLang(kPoolFontSize);
    poolLanguage_ = static_cast<int>(MVUtil::getLang());
    damageFontSize_ = MVUtil::fontForLang(kDamageFontSize).size;
    criticalFontSize_ = MVUtil::fontForLang(kCriticalFontSize).size;
    for (int i = 0; i < kPoolSize; ++i) {
        engine::Label* label = engine::Label::createWithTTF("", font.file, font.size);
        if (label == nullptr) {
            // Without a font the numbers are skipped.
            engine::logOnce("MVParticleManager.font", "MVParticleManager: no label for damage numbers");
            break;
        }
        label->setTextColor(kPartyColor);
        label->enableOutline(engine::Color4B::WHITE, 4);
        // Pooled labels stay children all the time, so opacity alone decides whether a number is
        // seen.
        label->setOpacity(0);
        addChild(label);
        labelPool.push_back(label);
    }
    // Sized from the pool actually built, which is shorter than kPoolSize when a label could not
    // be made.
    rises_.assign(labelPool.size(), Rise{});
    ss::DataRegistry::getInstance().addData(kRainFile);
    scheduleUpdate();
    return true;
}

void MVParticleManager::onEnter() {
    engine::Node::onEnter();
    // The manager outlives the director's schedules (a game restarted in the same process).
    if (!getContext()->getScheduler().isUpdateScheduled(this)) scheduleUpdate();
}

// The listener hears unknown types too, since it is called before the type is checked.
void MVParticleManager::makeParticle(int type, const std::map<std::string, int>& request) {
    if (requestListener_) requestListener_(type, request);
    switch (type) {
        case eMVParticleTypeDamage:
            showDamage(DamageRequest{valueOr(request, "value", 0), valueOr(request, "x", 0),
                                     valueOr(request, "y", 0), valueOr(request, "isCritical", 0) != 0,
                                     valueOr(request, "isParty", 0) != 0});
            break;
        case eMVParticleTypeRain:
            showRain();
            break;
        case eMVParticleTypeCheer:
            showCheer();
            break;
        default:
            engine::logWarn("MVParticleManager: no particle of type %d", type);
            break;
    }
}

void MVParticleManager::makeDamageNumber(const DamageRequest& request) {
    // The map is built only for someone listening (a debugging overlay, a test).
    if (requestListener_)
        requestListener_(eMVParticleTypeDamage, {{"value", request.value},
                                                 {"x", request.x},
                                                 {"y", request.y},
                                                 {"isCritical", request.critical ? 1 : 0},
                                                 {"isParty", request.party ? 1 : 0}});
    showDamage(request);
}

// Called for each number but does work only after a language change. The new font file reaches
// every label at once, while a number already on screen keeps its size until its label is used
// again.
void MVParticleManager::applyLanguageFont() {
    const int language = static_cast<int>(MVUtil::getLang());
    if (language == poolLanguage_) return;
    poolLanguage_ = language;
    damageFontSize_ = MVUtil::fontForLang(kDamageFontSize).size;
    criticalFontSize_ = MVUtil::fontForLang(kCriticalFontSize).size;
    const std::string file = MVUtil::fontForLang(kPoolFontSize).file;
    for (engine::Label* label : labelPool)
        label->setFontFile(file);
}

void MVParticleManager::showDamage(const DamageRequest& request) {
    // Twenty numbers in rotation: a twenty-first takes over the oldest, wherever it is.
    if (labelPool.empty()) return;
    applyLanguageFont();
    const size_t i = static_cast<size_t>(nextLabel);
    engine::Label* label = labelPool[i];
    // With twenty labels, index 19 is followed by (19 + 1) % 20 = 0. The empty-pool return above
    // also keeps this from dividing by zero.
    nextLabel = (nextLabel + 1) % static_cast<int>(labelPool.size());
    label->stopAllActions();
    label->setString(pz_utils::formatText(request.value));
    const engine::Vec2 at(static_cast<float>(request.x), static_cast<float>(request.y));
    label->setPosition(at);
    label->setTextColor(request.party ? kPartyColor : kPairColor);
    label->setFontSize(request.critical ? criticalFontSize_ : damageFontSize_);
    label->setOpacity(255);
    // Replacing the whole entry sets the elapsed time back to zero, so a label taken over in
    // mid-rise starts afresh from the new place.
    rises_[i] = Rise{at, 0.f, true};
}

void MVParticleManager::update(float dt) {
    // Each number rises 150 points and fades out over one second, then stays invisible.
    for (size_t i = 0; i < rises_.size(); ++i) {
        Rise& rise = rises_[i];
        if (!rise.active) continue;
        rise.elapsed += dt;
        // Halfway, at 0.5 s, t is 0.5: the label is 75 points up with opacity 128 (127.5 rounded).
        // The cap at 1 keeps a long frame from giving a negative opacity, which would not fit the
        // unsigned byte.
        const float t = std::min(rise.elapsed / kRiseSeconds, 1.f);
        engine::Label* label = labelPool[i];
        label->setPosition(rise.from.x, rise.from.y + kRiseHeight * t);
        label->setOpacity(static_cast<uint8_t>(std::lround(255.f * (1.f - t))));
        if (t >= 1.f) {
            label->setOpacity(0);
            rise.active = false;
        }
    }
}

bool MVParticleManager::isRising(int i) const {
    return i >= 0 && static_cast<size_t>(i) < rises_.size() && rises_[static_cast<size_t>(i)].active;
}

void MVParticleManager::showRain() {
    if (auto* rain = dynamic_cast<ss::Player*>(getChildByName(kRainName))) {
        // Asked again while it leaves: it rains on. A second rain is never stacked on the first.
        if (rain->getTag() == kRainLeaving) {
            // Goes straight to the loop without the entry animation. The new tag also stops the
            // end callback from dropping this player.
            rain->setData(kRainData);
            playRainLoop(rain);
        }
        return;
    }
    ss::DataRegistry::getInstance().addData(kRainFile);
    ss::Player* rain = ss::Player::create();
    if (rain == nullptr) return;
    rain->setName(kRainName);
    rain->setData(kRainData);
    // Set before play, as the end callback decides by the tag alone what comes next.
    rain->setTag(kRainEntering);
    // Moves the rain along after each one-shot animation: the entry leads into the loop, the exit
    // removes the player.
    rain->setEndOfPlayCallback([](ss::Player* player) {
        if (player->getTag() == kRainEntering)
            playRainLoop(player);
        else if (player->getTag() == kRainLeaving)
            dropPlayer(player);
    });
    // Played once so that its end is reported; that report is what starts the loop.
    rain->play("in/anime_1", 1);
    rain->setScale(1.f);
    rain->setPosition(320.f, Glimmora::game_height / 2.f);
    addChild(rain);
}

void MVParticleManager::showCheer() {
    // A cheer already running is left as it is, without restarting. It has no end callback, so it
    // loops until removeParticle or clearEffects drops it.
    if (getChildByName(kCheerName) != nullptr) return;
    ss::DataRegistry::getInstance().addData(kCheerFile);
    ss::Player* cheer = ss::Player::create();
    if (cheer == nullptr) return;
    cheer->setName(kCheerName);
    cheer->setData(kCheerData);
    cheer->play("main/anime_1", 0);
    cheer->setPosition(320.f, Glimmora::game_height / 2.f);
    addChild(cheer);
}

// Rain leaves through its exit animation and stays a child until that ends, while cheer goes at
// once. Asking again during the exit starts the exit over; the damage type does nothing here.
void MVParticleManager::removeParticle(int type) {
    if (type == eMVParticleTypeRain) {
        auto* rain = dynamic_cast<ss::Player*>(getChildByName(kRainName));
        if (rain == nullptr) return;
        rain->setData(kRainData);
        // The tag must say leaving before the exit plays, or its end would not remove the player.
        rain->setTag(kRainLeaving);
        rain->play("out/anime_1", 1);
        // Without its animation file nothing would ever end the exit.
        if (!rain->isPlaying()) dropPlayer(rain);
    } else if (type == eMVParticleTypeCheer) {
        if (auto* cheer = dynamic_cast<ss::Player*>(getChildByName(kCheerName))) dropPlayer(cheer);
    }
}

void MVParticleManager::clearEffects() {
    removeParticle(eMVParticleTypeCheer);
    // Dropped directly, since removeParticle would leave the rain on screen for its exit
    // animation.
    if (auto* rain = dynamic_cast<ss::Player*>(getChildByName(kRainName))) dropPlayer(rain);
    for (size_t i = 0; i < labelPool.size(); ++i) {
        labelPool[i]->setOpacity(0);
        // Without this, update() would set the opacity again on the next frame and bring the
        // number back.
        rises_[i].active = false;
    }
    nextLabel = 0;
}
