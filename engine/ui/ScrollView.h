#pragma once
// A scrolling view: a container node moved under a fixed view rectangle by dragging, with bounce at
// the ends, inertia after a fling, animated offsets and a delegate told of every scroll. What lies
// outside the view is clipped and receives no touches.
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/Node.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Node {
  public:
    enum class Direction { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

    // `container` (optional) becomes the scrolled content; an empty node is made otherwise.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    static ScrollView* create();
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    bool init() override { return initWithViewSize(Size(200, 200)); }

    // The view rectangle, in this node's space from (0, 0).
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // The content's size (the container's), as the game's layouts speak of it.
    void setContentSize(const Size& size) override;

    Node* getContainer() const { return container_; }
    void setContainer(Node* container);

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool on) { clipping_ = on; }
    bool isClippingToBounds() const { return clipping_; }
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool on);

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // The container's position. Without bounce the offset is kept within [min, max].
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    // Offsets that show the content's far end / its origin: min = view − content, max = (0, 0)
    // (min never exceeds max on either axis).
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    void stopAnimatedScroll();
    bool isScrolling() const { return animating_ || decelerating_; }

    // A finger is on the view (from touch-began to its end).
    bool isDragging() const { return dragging_; }
    // The current (or last) touch has moved far enough to count as a drag, not a tap.
    bool isTouchMoved() const { return touchMoved_; }
    // Whether `worldPoint` lies inside the view rectangle.
    bool isPointInView(const Vec2& worldPoint) const;

    // Touches handed on by a child that swallowed them (a button or a view inside this view), so
    // that a drag starting on the child still scrolls. Same rules as the view's own listener; the
    // view hands them on in turn to the view it lies in.
    bool interceptTouchBegan(Touch* touch);
    void interceptTouchMoved(Touch* touch);
    void interceptTouchEnded(Touch* touch);
    void interceptTouchCancelled(Touch* touch);

    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onExit() override;

    // Drag distance (points) after which a touch is a drag.
    static constexpr float kDragThreshold = 8.f;

  protected:
    ScrollView() = default;
    ~ScrollView() override;

    virtual bool handleTouchBegan(Touch* touch);
    virtual void handleTouchMoved(Touch* touch);
    virtual void handleTouchEnded(Touch* touch, bool cancelled);
    // After the finger lifts: by default inertia, then back inside the bounds.
    virtual void handleRelease();
    // Every change of the offset ends here (relayout, then the delegate).
    virtual void onScrolled();
    // An animated scroll reached its end.
    virtual void onScrollAnimationFinished() {}

    Vec2 clampOffset(const Vec2& offset) const;
    void startAnimation(const Vec2& to, float seconds);
    void relocateContainer(bool animated);
    void wakeUp();
    Vec2 toLocal(const Vec2& worldPoint) const { return convertToNodeSpace(worldPoint); }
    bool ancestorsVisible() const;
    ScrollView* outerViewForTouches() const;

    Node* container_ = nullptr;
    Size viewSize_;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool swallow_ = true;

    int touchId_ = -1;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 touchStartLocal_;
    Vec2 lastLocal_;
    Vec2 scrollDistance_;            // the last drag step, kept for inertia
    bool releaseCancelled_ = false;  // the last touch was cancelled, not lifted

    bool decelerating_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0.f, animDuration_ = 0.f;
    bool updateScheduled_ = false;
};

}  // namespace engine
