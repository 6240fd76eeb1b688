/*
 * Holds the actions that do their work in a single update: changing visibility or position,
 * removing the node, or calling a function. ActionInstant::step triggers that update with progress
 * 1, which is ignored here. A missing target makes an update do nothing, except in CallFunc, which
 * does not need one.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/nodes/Node.h"

namespace engine {

Show* Show::create() {
    return autoreleased(new Show());
}
Show* Show::clone() const {
    return Show::create();
}
// The reverse hides the node whatever its visibility was before Show ran.
ActionInstant* Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
Hide* Hide::clone() const {
    return Hide::create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility());
}
ToggleVisibility* ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}
// A second flip undoes the first, so the reverse is another toggle.
ToggleVisibility* ToggleVisibility::reverse() const {
    return ToggleVisibility::create();
}
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create(cleanup_);
}
// Removal is not undone; the reverse removes again. Returning an action and not nullptr lets a
// Sequence containing this one still be reversed.
RemoveSelf* RemoveSelf::reverse() const {
    return RemoveSelf::create(cleanup_);
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return autoreleased(a);
}
Place* Place::clone() const {
    return Place::create(position_);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
CallFunc* CallFunc::clone() const {
    return CallFunc::create(fn_);
}
CallFunc* CallFunc::reverse() const {
    return clone();
}
void CallFunc::update(float) {
    // Calling an empty std::function would throw.
    if (!fn_) return;
    auto fn = fn_;  // the call may stop and release this action
    fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(fn_);
}
CallFuncN* CallFuncN::reverse() const {
    return clone();
}
void CallFuncN::update(float) {
    if (!fn_ || !target_) return;
    // Copied as in CallFunc, so the function and its captures outlive this action if the call
    // releases it.
    auto fn = fn_;
    fn(target_);
}

}  // namespace engine
