#pragma once
// The scene-graph node: a transform, a colour, children ordered by local z then arrival, and the
// node's actions and schedules (kept by the scheduler and action manager of its context).
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class Renderer;
class Action;
class Scene;
class NodeContext;

// A member callback run by the scheduler: `schedule(&MyLayer::tick, 1.0f)`.
using SEL_SCHEDULE = void (Ref::*)(float);
#define ENGINE_SCHEDULE_SELECTOR(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)

// Repeats of a schedule that never stops by itself.
constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

class Node : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // `cleanup` stops the child's actions and schedules (and those of its subtree).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <typename T>
    T getChildByTag(int tag) const {
        return dynamic_cast<T>(getChildByTag(tag));
    }
    template <typename T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    // Children in drawing order (local z, then arrival).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene this node hangs from, or nullptr when it is not in a scene.
    Scene* getScene() const;
    void sortAllChildren() const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);
    // Global z decides drawing across the whole scene (renderer sorts by it, stable). 0, the
    // default, means "as the parent": children of a panel at 201 draw at 201, after the panel.
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- geometry ---
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Normalised: (0, 0) bottom-left, (1, 1) top-right of the content.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    // When set, the position places the node's bottom-left corner whatever the anchor (scenes, layers).
    void setIgnoreAnchorPointForPosition(bool ignore) {
        ignoreAnchorPointForPosition_ = ignore;
        transformDirty_ = true;
    }
    void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setScale(float s) {
        scaleX_ = scaleY_ = s;
        transformDirty_ = true;
    }
    void setScale(float sx, float sy) {
        scaleX_ = sx, scaleY_ = sy;
        transformDirty_ = true;
    }
    virtual void setScaleX(float s) {
        scaleX_ = s;
        transformDirty_ = true;
    }
    virtual void setScaleY(float s) {
        scaleY_ = s;
        transformDirty_ = true;
    }
    // The x scale; meaningful as "the" scale only when x and y agree.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees) {
        rotation_ = degrees;
        transformDirty_ = true;
    }
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // Node to parent, parent to node, node to world (the scene's space), world to node. The node
    // to parent transform is kept until position, scale, rotation, anchor or size change.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space (axis-aligned hull when rotated).
    Rect getBoundingBox() const;

    // --- colour and opacity; the displayed values multiply in the parent's when cascading is on ---
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    // Both on by default for plain nodes (and widgets): fading or tinting a group fades or tints
    // what it holds. Pictures (sprites, nine-slices, labels, colour layers) turn both off: their
    // tint and opacity are their own, so a dimmer does not dim the panel placed on it.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- user data ---
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // Retained while set.
    void setUserObject(Ref* object) { userObject_ = object; }
    Ref* getUserObject() const { return userObject_.get(); }
    void setUserValue(const Value& value) { userValue_ = value; }
    const Value& getUserValue() const { return userValue_; }

    // --- lifecycle: called when the node joins / leaves a running scene ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of the node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing ---
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer* renderer, const AffineTransform& nodeToWorld);
    // Calls `fn` for `root` and every node under it in the order visit draws them (children with a
    // negative local z, the node, the other children), hidden subtrees included. Touch dispatch
    // orders its listeners by it, so the node drawn in front hears first.
    template <typename Fn>
    static void forEachInDrawOrder(Node* root, Fn&& fn) {
        const auto& children = root->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            forEachInDrawOrder(children[i], fn);
        fn(root);
        for (; i < children.size(); ++i)
            forEachInDrawOrder(children[i], fn);
    }

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules ---
    // Per-frame `update(dt)`; lower priority runs first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Member selectors: every `interval` seconds (0 = every frame), `repeat` more times after the
    // first call (REPEAT_FOREVER by default), first call after `delay` (or after `interval`).
    void schedule(SEL_SCHEDULE selector, float interval = 0.f, unsigned int repeat = REPEAT_FOREVER,
                  float delay = 0.f);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Ref, T> && !std::is_same_v<Ref, T>>>
    void schedule(void (T::*selector)(float), float interval = 0.f, unsigned int repeat = REPEAT_FOREVER,
                  float delay = 0.f) {
        schedule(static_cast<SEL_SCHEDULE>(selector), interval, repeat, delay);
    }
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Ref, T> && !std::is_same_v<Ref, T>>>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        scheduleOnce(static_cast<SEL_SCHEDULE>(selector), delay);
    }
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Ref, T> && !std::is_same_v<Ref, T>>>
    void unschedule(void (T::*selector)(float)) {
        unschedule(static_cast<SEL_SCHEDULE>(selector));
    }
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<Ref, T> && !std::is_same_v<Ref, T>>>
    bool isScheduled(void (T::*selector)(float)) const {
        return isScheduled(static_cast<SEL_SCHEDULE>(selector));
    }
    // Keyed callbacks, same timing rules.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pausing stops the node's schedules and actions and its touch listeners; a node leaving the
    // running scene is paused, one entering it resumed.
    virtual void pause();
    virtual void resume();
    bool isPaused() const;

    NodeContext* getContext() const { return context_; }

  protected:
    Node();
    ~Node() override;

    // Hook for subclasses that depend on their size or anchor (sprites re-lay their quads).
    virtual void onTransformChanged() {}
    // For screen-sized roots (scenes, layers): placed by their bottom-left corner and as large as
    // the design area.
    void coverDesignArea();

    // What actions change every frame comes first, next to the reference count, so stepping a
    // node's actions touches as few cache lines of it as possible.
    Vec2 position_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    bool visible_ = true;
    bool running_ = false;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = true;
    bool ignoreAnchorPointForPosition_ = false;
    mutable bool childrenSorted_ = true;
    mutable bool transformDirty_ = true;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // retained

    Vec2 anchorPoint_;
    Size contentSize_;
    mutable AffineTransform transform_;  // node to parent, valid unless transformDirty_

    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    float globalZOrder_ = 0.f;
    int tag_ = INVALID_TAG;
    std::string name_;

    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;
    Value userValue_;

    // Where the node's schedules, actions and lifetime are reported (NodeContext.h).
    NodeContext* context_;

  private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);
};

}  // namespace engine
