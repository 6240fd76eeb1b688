/*
 * Keeps the one installed host behind a mutex, so it can be swapped while other threads fetch it.
 */
#include "Classes/shell/Host.h"

#include <mutex>

namespace glimmora {

namespace {

std::mutex hostMutex;
std::shared_ptr<Host> installedHost;

}  // namespace

void setHost(std::shared_ptr<Host> host) {
    std::lock_guard<std::mutex> lock(hostMutex);
    installedHost = std::move(host);
}

Host* currentHost() {
    std::lock_guard<std::mutex> lock(hostMutex);
    return installedHost.get();
}

// The copy taken under the lock keeps the host alive through a call even if setHost replaces it
// meanwhile.
std::shared_ptr<Host> currentHostShared() {
    std::lock_guard<std::mutex> lock(hostMutex);
    return installedHost;
}

}  // namespace glimmora
