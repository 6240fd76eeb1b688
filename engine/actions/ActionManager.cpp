#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        elements_.push_back(std::make_unique<Element>());
        e = elements_.back().get();
        e->target = target;
        byTarget_[target] = e;
    }
    if (paused) paused_.insert(target);
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

// Stops the action (unless it already ended) and drops it from its node.
void ActionManager::removeAt(Element* element, size_t index) {
    RefPtr<Action> action = element->actions[index];
    element->actions.erase(element->actions.begin() + static_cast<std::ptrdiff_t>(index));
    if (action->getTarget()) action->stop();
    if (element->actions.empty() && !updating_) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].get() == action) {
            removeAt(e, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i]->getTag() == tag) {
            removeAt(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = e->actions.size(); i-- > 0;) {
        if (i < e->actions.size() && e->actions[i]->getTag() == tag) removeAt(e, i);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Stopping may run code that adds actions to the same node; those stay.
    std::vector<RefPtr<Action>> actions;
    actions.swap(e->actions);
    for (auto& a : actions) {
        if (a->getTarget()) a->stop();
    }
    if (!updating_) sweep();
}

void ActionManager::removeAllActions() {
    // Sweep once at the end: sweeping per target would erase elements while they are walked.
    ++updating_;
    for (size_t i = 0; i < elements_.size(); ++i)
        removeAllActionsFromTarget(elements_[i]->target);
    --updating_;
    if (!updating_) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (auto& a : e->actions) {
        if (a->getTag() == tag) return a.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? e->actions.size() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : elements_)
        n += e->actions.size();
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    paused_.insert(target);
}
void ActionManager::resumeTarget(Node* target) {
    paused_.erase(target);
}
bool ActionManager::isTargetPaused(const Node* target) const {
    return paused_.count(target) != 0;
}

void ActionManager::forgetTarget(Node* target) {
    removeAllActionsFromTarget(target);
    paused_.erase(target);
    Element* e = find(target);
    if (e) {
        // The node is being destroyed: it must not be stepped again, even within this update.
        e->target = nullptr;
        byTarget_.erase(target);
    }
    if (!updating_) sweep();
}

void ActionManager::sweep() {
    std::erase_if(elements_, [this](const std::unique_ptr<Element>& e) {
        if (e->target && !e->actions.empty()) return false;
        if (e->target) byTarget_.erase(e->target);
        return true;
    });
}

void ActionManager::update(float dt) {
    if (updating_ > 0) {
        // Stepping from inside an action's own callback would step its node twice in one frame.
        logOnce("actions-nested-update", "action manager: update called while updating; ignored");
        return;
    }
    ++updating_;
    // Elements are only removed by sweep (outside updates), so indices stay valid; elements added
    // during the update start stepping next frame.
    const size_t count = elements_.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = elements_[i].get();
        if (!e->target || (!paused_.empty() && paused_.count(e->target))) continue;
        Node* target = e->target;
        // Keep the node alive while its actions step: a callback may remove it from its parent.
        target->retain();
        // A snapshot, since callbacks may add or remove actions; the buffer is reused every frame.
        std::vector<RefPtr<Action>>& actions = stepping_;
        actions.assign(e->actions.begin(), e->actions.end());
        for (auto& action : actions) {
            if (!e->target || (!paused_.empty() && paused_.count(target))) break;
            // An action removed by an earlier callback of this frame has been stopped (no target).
            if (action->getTarget() != target) continue;
            action->step(dt);
            if (action->getTarget() == target && action->isDone()) {
                auto it = std::find(e->actions.begin(), e->actions.end(), action);
                if (it != e->actions.end()) e->actions.erase(it);
                action->stop();
            }
        }
        actions.clear();
        target->release();
    }
    --updating_;
    if (!updating_) sweep();
}

}  // namespace engine
