/*
 * Holds the one process-wide set of ad modules behind a mutex; callers get their own shared
 * pointer, so a set replaced by install lives on until its last user lets go.
 */
#include "Classes/services/MVAdNetworks.h"

#include <mutex>

namespace {

std::mutex networksMutex;

std::shared_ptr<MVAdNetworks>& installed() {
    static std::shared_ptr<MVAdNetworks> networks = std::make_shared<MVAdNetworks>();
    return networks;
}

}  // namespace

void MVAdNetworks::install(std::shared_ptr<MVAdNetworks> networks) {
    std::lock_guard<std::mutex> lock(networksMutex);
    installed() = networks ? std::move(networks) : std::make_shared<MVAdNetworks>();
}

std::shared_ptr<MVAdNetworks> MVAdNetworks::current() {
    std::lock_guard<std::mutex> lock(networksMutex);
    return installed();
}
