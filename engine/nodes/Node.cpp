/*
 * Keeps a reference-counted tree of nodes and runs its lifecycle, geometry and drawing. children_
 * owns one reference to each child, while parent_ is a bare back pointer. Entering sets running_
 * and resumes a node before its children, exiting pauses in the same order, and cleanup() drops
 * actions and callbacks for the subtree. Setters mark the cached matrix or the child order stale,
 * and both are redone when next needed. visit() walks the sorted children and calls draw().
 * Actions and schedules go to the services of the context taken at construction.
 */
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/NodeContext.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"

namespace engine {
namespace {
// Shared by all nodes and raised by each add and reorder, so no two siblings have the same value
// and ties in z are settled.
uint64_t g_arrival = 0;
std::vector<Node*> g_visitStack;  // children held during visits, innermost last

bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return false;
}
}  // namespace

Node* Node::create() {
    auto* n = new Node();
    return autoreleasedIf(n, n->init());
}

// The context is taken once, here, and used until the destructor calls nodeDestroyed() on it, so
// it has to outlive the node.
Node::Node() : context_(&NodeContext::current()) {}

Node::~Node() {
    context_->nodeDestroyed(this);
    for (Node* child : children_) {
        // Cleared before the release because a child held elsewhere lives on and would keep a
        // pointer to a dead parent.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
}

bool Node::init() {
    return true;
}

void Node::coverDesignArea() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(context_->getWinSize());
}

// --- tree ---

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        logWarn("addChild: null child ignored");
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logWarn("addChild: null child ignored");
        return;
    }
    // Set before insertChild(), since a running parent enters the child in there and its onEnter()
    // may look the tag up.
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        logWarn("addChild: null child ignored");
        return;
    }
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    if (child == this) {
        logError("addChild: a node cannot be its own child");
        return;
    }
    if (child->parent_) {
        logError("addChild: node already has a parent; remove it first");
        return;
    }
    // A cycle would make the walks up parent_ endless, in getScene() and the world transform among
    // others, so the whole chain above is checked.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            logError("addChild: adding an ancestor as a child would make a cycle");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++g_arrival;
    children_.push_back(child);
    childrenSorted_ = false;
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Runs the exit handlers and the cleanup while the child still has its parent, then unlinks it.
// The release comes last because it may destroy the child.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // onExit may have changed the children; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // A handler that removed the child itself has also given up the list's reference; releasing
    // here again would drop one owned by someone else.
    if (it == children_.end()) {
        (void)index;
        return;
    }
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Detach from a copy: the children's exit handlers may touch the list.
    std::vector<Node*> children;
    // The swap leaves the list empty, so a handler calling removeChild() on one of these finds
    // nothing and no reference is dropped twice. A child added by a handler goes into the new list
    // and stays.
    children.swap(children_);
    for (Node* child : children) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

// The parent's reference may be the last one, so the node can be gone when this returns.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    if (tag == INVALID_TAG) return nullptr;
    for (Node* c : children_) {
        if (c->tag_ == tag) return c;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* c : children_) {
        if (c->name_ == name) return c;
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() const {
    if (childrenSorted_) return;
    // Siblings never share an arrival, so the order is total and a plain sort (which needs no
    // buffer, unlike a stable one) gives the same result.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return drawsBefore(a, b);
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// Even an unchanged z moves an attached node above its equals: siblings A, B, C at z 0 draw as B,
// C, A after A is set to 0 again.
void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // A reordered child counts as the latest arrival among its z (it is drawn above its equals).
    child->orderOfArrival_ = ++g_arrival;
    childrenSorted_ = false;
}

// --- geometry ---

void Node::setPosition(const Vec2& p) {
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    transformDirty_ = true;
    onTransformChanged();
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
    onTransformChanged();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

// Rebuilt on the first read after a change, so a setter that touches position, anchor, size, scale
// or rotation has to set transformDirty_. A 100 × 50 node with a middle anchor at (200, 100),
// turned 90 degrees, has ax = 50, ay = 25, b = -1, c = 1 and a = d = 0, up to rounding. That gives
// tx = 200 - 25 = 175 and ty = 100 + 50 = 150, and the anchor (50, 25) lands on (200, 100) again.
AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    // Scale and rotate about the anchor, then put the anchor at the position; written out, since
    // every moving node of every frame comes through here.
    float ax = 0.f, ay = 0.f;
    // With the anchor ignored the offset stays 0, so position, turning and scaling all refer to
    // the node's origin.
    if (!ignoreAnchorPointForPosition_)
        ax = anchorPoint_.x * contentSize_.width, ay = anchorPoint_.y * contentSize_.height;
    float cs = 1.f, sn = 0.f;
    if (rotation_ != 0.f) {
        float r = -rotation_ * 3.14159265358979f / 180.f;  // clockwise degrees
        cs = std::cos(r);
        sn = std::sin(r);
    }
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// The box is in the parent's space and encloses all four turned corners: a 100 × 50 node turned 90
// degrees about its middle at (200, 100) gives x 175, y 50, width 50 and height 100.
Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    const float w = contentSize_.width, h = contentSize_.height;
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({0, h}), t.apply({w, h})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// --- colour ---

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
}
void Node::setColor(const Color3B& color) {
    color_ = color;
}

// Multiplies in the parents' opacities up to the first parent that does not cascade; what is above
// that one has no effect. Each step divides by 255 and drops the fraction: 200 under a parent at
// 128 shows at 100. It is worked out on each call, so setOpacity() has nothing to pass down.
uint8_t Node::getDisplayedOpacity() const {
    unsigned int value = opacity_;
    for (const Node* n = this; n->parent_ && n->parent_->cascadeOpacity_; n = n->parent_) {
        value = value * n->parent_->opacity_ / 255u;
    }
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned int r = color_.r, g = color_.g, b = color_.b;
    for (const Node* n = this; n->parent_ && n->parent_->cascadeColor_; n = n->parent_) {
        const Color3B& pc = n->parent_->color_;
        r = r * pc.r / 255u;
        g = g * pc.g / 255u;
        b = b * pc.b / 255u;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// --- lifecycle ---

void Node::onEnter() {
    running_ = true;
    resume();
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& c : children) {
        // Skips a child that a handler has removed, and one that it removed and added again, which
        // insertChild() has already entered.
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& c : children) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& c : children) {
        if (c->parent_ == this) c->onExitTransitionDidStart();
    }
}

// Timers and actions are paused, not dropped, so a node that enters again can go on with them;
// dropping them is left to cleanup().
void Node::onExit() {
    pause();
    running_ = false;
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& c : children) {
        if (c->parent_ == this && c->running_) c->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (auto& c : children)
        c->cleanup();
}

// --- drawing ---

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    sortAllChildren();
    // Hold the children while they draw (a draw override may change the tree) on one shared stack
    // that keeps its capacity, so a frame allocates nothing once it has grown.
    std::vector<Node*>& held = g_visitStack;
    // Children are reached by index from base, since nested visits push onto the same vector and
    // may move its storage; an iterator kept across visit() would dangle.
    const size_t base = held.size(), count = children_.size();
    for (Node* c : children_) {
        c->retain();
        held.push_back(c);
    }
    // A node without a global z of its own draws at its parent's, so children stay with their panel.
    const float outerZ = renderer ? renderer->getInheritedGlobalZ() : 0.f;
    if (renderer) renderer->setInheritedGlobalZ(globalZOrder_ != 0.f ? globalZOrder_ : outerZ);
    size_t i = 0;
    // The list is sorted, so one index splits it: z values -1, 0, 2 give one child before draw()
    // and two after.
    for (; i < count && held[base + i]->localZOrder_ < 0; ++i)
        held[base + i]->visit(renderer, world);
    if (renderer) {
        // Set right before draw() because the visits above have set it for their own nodes.
        renderer->setGlobalZ(globalZOrder_);
        draw(renderer, world);
    }
    for (; i < count; ++i)
        held[base + i]->visit(renderer, world);
    for (size_t k = 0; k < count; ++k)
        held[base + k]->release();
    held.resize(base);
    // Siblings visited next must see the outer value again.
    if (renderer) renderer->setInheritedGlobalZ(outerZ);
}

void Node::draw(Renderer*, const AffineTransform&) {}

// --- actions ---

namespace {
// Without an action manager (no director made yet) nothing can run the action: say so once.
NodeActions* actionsOf(const NodeContext* context) {
    NodeActions* actions = context->getActions();
    if (!actions)
        logOnce("node-no-actions", "node actions asked for before any action manager exists; ignored");
    return actions;
}
}  // namespace

Action* Node::runAction(Action* action) {
    if (!action) {
        logWarn("runAction: null action ignored");
        return nullptr;
    }
    // Outside a running tree the action is added paused and resume() in onEnter() sets it going,
    // so a node can be given actions before it is added.
    if (NodeActions* actions = actionsOf(context_)) actions->addAction(action, this, !running_ || isPaused());
    return action;
}

void Node::stopAllActions() {
    if (NodeActions* actions = context_->getActions()) actions->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    if (NodeActions* actions = context_->getActions()) actions->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    if (NodeActions* actions = context_->getActions()) actions->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    if (NodeActions* actions = context_->getActions()) actions->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    NodeActions* actions = context_->getActions();
    return actions ? actions->getActionByTag(tag, this) : nullptr;
}
size_t Node::getNumberOfRunningActions() const {
    NodeActions* actions = context_->getActions();
    return actions ? actions->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- schedules ---

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback holds a bare this and no reference, so the schedule must not outlive the node.
    context_->getScheduler().scheduleUpdate(this, priority, !running_ || isPaused(),
                                            [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    context_->getScheduler().unscheduleUpdate(this);
}
void Node::update(float) {}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    context_->getScheduler().schedule(selector, this, interval, repeat, delay, !running_ || isPaused());
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    schedule(selector, 0.f, 0, delay);
}
void Node::unschedule(SEL_SCHEDULE selector) {
    context_->getScheduler().unschedule(selector, this);
}
bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return context_->getScheduler().isScheduled(selector, this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    context_->getScheduler().schedule(std::move(callback), this, interval, repeat, delay,
                                      !running_ || isPaused(), key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    context_->getScheduler().unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return context_->getScheduler().isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() {
    context_->getScheduler().unscheduleAllForTarget(this);
}

// Covers this node's timers and actions but not its children's; onExit() reaches those through
// their own onExit().
void Node::pause() {
    context_->getScheduler().pauseTarget(this);
    if (NodeActions* actions = context_->getActions()) actions->pauseTarget(this);
}

void Node::resume() {
    context_->getScheduler().resumeTarget(this);
    if (NodeActions* actions = context_->getActions()) actions->resumeTarget(this);
}

bool Node::isPaused() const {
    return context_->getScheduler().isTargetPaused(this);
}

}  // namespace engine
