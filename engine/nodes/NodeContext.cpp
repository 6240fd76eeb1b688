/*
 * Hands out the one process-wide context and passes a node's destruction on to watchers, actions
 * and scheduler.
 */
#include "engine/nodes/NodeContext.h"

#include <algorithm>

namespace engine {

NodeContext& NodeContext::current() {
    static auto* instance = new NodeContext();
    return *instance;
}

void NodeContext::addWatcher(NodeWatcher* watcher) {
    if (watcher && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end())
        watchers_.push_back(watcher);
}

void NodeContext::removeWatcher(NodeWatcher* watcher) {
    std::erase(watchers_, watcher);
}

void NodeContext::nodeDestroyed(Node* node) {
    // Iterates the live vector, so a watcher must not add or remove watchers from this call.
    for (NodeWatcher* w : watchers_)
        w->nodeDestroyed(node);
    if (actions_) actions_->forgetTarget(node);
    scheduler_.forgetTarget(node);
}

}  // namespace engine
