#pragma once
// Short-lived effects asked for by type: 0 a rising damage number, 1 the rain, 2 the cheer.
// For now the manager keeps the requests it was given; the harvest scene's drawing joins later.
#include <map>
#include <string>
#include <vector>

enum eMVParticleType {
    eMVParticleTypeDamage = 0,
    eMVParticleTypeRain = 1,
    eMVParticleTypeCheer = 2,
};

class MVParticleManager {
  public:
    struct Request {
        int type = 0;
        std::map<std::string, int> values;  // "value", "x", "y", "isCritical", "isParty"
    };

    static MVParticleManager* getInstance();
    static void destroyInstance();

    virtual ~MVParticleManager() = default;

    void makeParticle(int type, const std::map<std::string, int>& request);
    void makeParticle(int type) { makeParticle(type, {}); }
    void removeParticle(int type);

    // Every request made so far, oldest first (tests and the scenario runner read it).
    const std::vector<Request>& history() const { return history_; }

  private:
    MVParticleManager() = default;
    std::vector<Request> history_;
};
