#include "Classes/scene/MVParticleManager.h"

#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"

namespace {

MVParticleManager* instance = nullptr;
// Keeps the record from growing without bound over a long session.
constexpr size_t kHistoryLimit = 256;

constexpr float kPoolFontSize = 50.0f;
constexpr float kCriticalFontSize = 50.0f;
constexpr float kDamageFontSize = 40.0f;
const engine::Color4B kPartyColor(243, 172, 81, 255);
const engine::Color4B kPairColor(63, 28, 26, 255);

// Stand-ins for the skill animations until the animation player joins: the named child is what
// removeParticle looks for.
const char* kRainName = "skill_rain";
const char* kCheerName = "skill_cheer";

int valueOr(const std::map<std::string, int>& request, const char* name, int fallback) {
    auto found = request.find(name);
    return found != request.end() ? found->second : fallback;
}

}  // namespace

MVParticleManager* MVParticleManager::getInstance() {
    if (instance == nullptr) {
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
    instance->removeFromParent();
    instance->release();
    instance = nullptr;
}

bool MVParticleManager::init() {
    if (!engine::Node::init()) return false;
    const std::string font = MVUtil::fontForLang(kPoolFontSize).file;
    for (int i = 0; i < kPoolSize; ++i) {
        engine::Label* label = engine::Label::createWithTTF("", font, kPoolFontSize);
        if (label == nullptr) {
            // Without a font the numbers are skipped; the requests are still recorded.
            engine::logOnce("MVParticleManager.font", "MVParticleManager: no label for damage numbers");
            break;
        }
        label->setTextColor(kPartyColor);
        label->enableOutline(engine::Color4B::WHITE, 4);
        label->setOpacity(0);
        addChild(label);
        labelPool.push_back(label);
    }
    return true;
}

void MVParticleManager::makeParticle(int type, const std::map<std::string, int>& request) {
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back({type, request});
    switch (type) {
        case eMVParticleTypeDamage:
            showDamage(request);
            break;
        case eMVParticleTypeRain:
        case eMVParticleTypeCheer: {
            const char* name = type == eMVParticleTypeRain ? kRainName : kCheerName;
            if (getChildByName(name) != nullptr) break;
            engine::Node* effect = engine::Node::create();
            effect->setName(name);
            effect->setPosition(320.0f, Glimmora::game_height / 2.0f);
            addChild(effect);
            break;
        }
        default:
            break;
    }
}

void MVParticleManager::showDamage(const std::map<std::string, int>& request) {
    // Twenty numbers in rotation: a twenty-first takes over the oldest, wherever it is.
    if (labelPool.empty()) return;
    engine::Label* label = labelPool[static_cast<size_t>(nextLabel)];
    nextLabel = (nextLabel + 1) % static_cast<int>(labelPool.size());
    label->stopAllActions();
    label->setString(pz_utils::formatText(valueOr(request, "value", 0)));
    label->setPosition(static_cast<float>(valueOr(request, "x", 0)),
                       static_cast<float>(valueOr(request, "y", 0)));
    label->setTextColor(valueOr(request, "isParty", 0) != 0 ? kPartyColor : kPairColor);
    label->setFontSize(valueOr(request, "isCritical", 0) != 0 ? kCriticalFontSize : kDamageFontSize);
    label->setOpacity(255);
    label->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveBy::create(1.0f, engine::Vec2(0, 150)),
                                                       engine::FadeOut::create(1.0f)),
                                 engine::CallFunc::create([label] { label->setOpacity(0); })));
}

void MVParticleManager::removeParticle(int type) {
    if (type == eMVParticleTypeRain) removeChildByName(kRainName);
    if (type == eMVParticleTypeCheer) removeChildByName(kCheerName);
}
