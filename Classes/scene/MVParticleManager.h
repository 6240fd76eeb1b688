#pragma once
// Short-lived effects asked for by type: rising damage numbers from a pool of twenty labels, and the
// screen-wide rain and cheer of skills 2 and 1. One node for the whole process; the harvest layer
// adds it at z 70.
//
// The manager moves and fades its numbers itself every frame, so a pull creates no node and no
// action.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/nodes/Node.h"

namespace engine {
class Label;
}

enum eMVParticleType {
    eMVParticleTypeDamage = 0,
    eMVParticleTypeRain = 1,
    eMVParticleTypeCheer = 2,
};

class MVParticleManager : public engine::Node {
  public:
    static constexpr int kPoolSize = 20;
    static constexpr float kRiseSeconds = 1.0f;

    // Told of every request before it is shown (a debugging overlay, a test).
    using RequestListener = std::function<void(int type, const std::map<std::string, int>& request)>;

    static MVParticleManager* getInstance();
    static void destroyInstance();  // tests: the next getInstance() starts with a new pool
    // A game restarted in the same process: the skills' effects go and every number is hidden.
    static void resetForNewRun();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // A damage number's request, the same keys as the map form ("value", "x", "y", "isCritical",
    // "isParty") without building a map: the pair and the friends ask for one on every pull.
    struct DamageRequest {
        int value = 0, x = 0, y = 0;
        bool critical = false, party = false;
    };

    void makeParticle(int type, const std::map<std::string, int>& request);
    void makeParticle(int type) { makeParticle(type, {}); }
    void makeDamageNumber(const DamageRequest& request);
    void removeParticle(int type);

    void setRequestListener(RequestListener listener) { requestListener_ = std::move(listener); }

    // Whether pooled label i is still rising from its last number.
    bool isRising(int i) const;

    std::vector<engine::Label*> labelPool;  // children of the manager
    int nextLabel = 0;

  protected:
    MVParticleManager() = default;

  private:
    struct Rise {
        engine::Vec2 from;
        float elapsed = 0.f;
        bool active = false;
    };

    void showDamage(const DamageRequest& request);
    void showRain();
    void showCheer();
    void applyLanguageFont();
    void clearEffects();

    std::vector<Rise> rises_;
    int poolLanguage_ = -1;
    float damageFontSize_ = 0.f, criticalFontSize_ = 0.f;  // in the pool's language
    RequestListener requestListener_;
};
