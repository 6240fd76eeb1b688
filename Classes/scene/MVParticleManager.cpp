#include "Classes/scene/MVParticleManager.h"

namespace {

MVParticleManager* instance = nullptr;
// Keeps the record from growing without bound over a long session.
constexpr size_t kHistoryLimit = 256;

}  // namespace

MVParticleManager* MVParticleManager::getInstance() {
    if (instance == nullptr) instance = new MVParticleManager();
    return instance;
}

void MVParticleManager::destroyInstance() {
    delete instance;
    instance = nullptr;
}

void MVParticleManager::makeParticle(int type, const std::map<std::string, int>& request) {
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back({type, request});
}

void MVParticleManager::removeParticle(int /*type*/) {}
