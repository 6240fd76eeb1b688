#pragma once
// Short-lived effects asked for by type: rising damage numbers from a pool of twenty labels, and the
// screen-wide rain and cheer of skills 2 and 1. One node for the whole process; the harvest layer
// adds it at z 70. Every request is also kept in history() so tests and the scenario runner can see
// what was asked.
#include <map>
#include <string>
#include <vector>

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

    struct Request {
        int type = 0;
        std::map<std::string, int> values;  // "value", "x", "y", "isCritical", "isParty"
    };

    static MVParticleManager* getInstance();
    static void destroyInstance();  // tests: the next getInstance() starts with a new pool

    bool init() override;

    void makeParticle(int type, const std::map<std::string, int>& request);
    void makeParticle(int type) { makeParticle(type, {}); }
    void removeParticle(int type);

    // Every request made so far, oldest first (at most the last 256).
    const std::vector<Request>& history() const { return history_; }

    std::vector<engine::Label*> labelPool;  // children of the manager
    int nextLabel = 0;

  protected:
    MVParticleManager() = default;

  private:
    void showDamage(const std::map<std::string, int>& request);
    std::vector<Request> history_;
};
