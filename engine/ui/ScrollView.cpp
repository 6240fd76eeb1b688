/*
 * Moves a container node behind a fixed view rectangle by drag, fling or timed animation, and
 * clips drawing to that rectangle. The scroll offset is simply the container's position, from a
 * negative minimum up to zero. Touches enter through the intercept methods, which run the matching
 * handle method and then pass the touch to an enclosing scroll view. Lifting the finger leads to
 * handleRelease, which starts a fling or brings the content back inside its limits. From there
 * update drives whichever of animating_ and decelerating_ is set, and unschedules itself once both
 * are clear.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/events/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/ui/WidgetSupport.h"

namespace engine {
namespace {

constexpr float kBounceDuration = 0.15f;
constexpr float kDecelerationPerFrame = 0.95f;  // at 60 frames a second
constexpr float kMinInertia = 1.f;              // points per frame below which a fling stops
constexpr float kBounceResistance = 0.5f;       // how far content follows the finger past an end
constexpr float kTimeEpsilon = 1e-5f;

// Fast at first, then slowing into the target: 0 gives 0, 0.5 gives 0.875 and 1 gives 1.
float easeOutCubic(float t) {
    float u = 1.f - t;
    return 1.f - u * u * u;
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* v = new ScrollView();
    return autoreleasedIf(v, v->initWithViewSize(viewSize, container));
}

ScrollView* ScrollView::create() {
    return create(Size(200, 200));
}

ScrollView::~ScrollView() = default;

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Node::init()) return false;
    viewSize_ = viewSize;
    if (!container) container = Node::create();
    if (!container) return false;
    setContainer(container);

    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return interceptTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { interceptTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { interceptTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { interceptTouchCancelled(t); };
    TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    onScrolled();
}

// Sizes the content, not the window onto it: viewSize_ stays as it is, and the container takes the
// new size so that the offset limits follow.
void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (container_) container_->setContentSize(size);
    onScrolled();
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    // Read before the old container is removed, since removal may destroy it.
    Size previous = container_ ? container_->getContentSize() : Size::ZERO;
    if (container_) removeChild(container_, true);
    container_ = container;
    // An empty node handed in as the content takes the content size already set on the view.
    if (container_->getContentSize() == Size::ZERO) container_->setContentSize(previous);
    container_->setIgnoreAnchorPointForPosition(false);
    // With the anchor at the lower left corner, the container's position is the scroll offset
    // itself and scaling grows away from that corner, as minContainerOffset assumes.
    container_->setAnchorPoint(Vec2::ZERO);
    container_->setPosition(Vec2::ZERO);
    addChild(container_);
    // Node's version is called directly, because this class's own would write the size back to the
    // container and notify the delegate.
    Node::setContentSize(container_->getContentSize());
}

void ScrollView::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    if (listener_) listener_->setEnabled(on);
    if (!on) {
        // With no finger recorded, later events of the same touch no longer match and are ignored.
        touchId_ = -1;
        dragging_ = false;
    }
}

void ScrollView::setSwallowTouches(bool on) {
    swallow_ = on;
    if (listener_) listener_->setSwallowTouches(on);
}

Vec2 ScrollView::minContainerOffset() const {
    Size content = container_ ? container_->getContentSize() : Size::ZERO;
    float sx = container_ ? container_->getScaleX() : 1.f;
    float sy = container_ ? container_->getScaleY() : 1.f;
    // A view 200 wide over content 500 wide gives -300. Content 150 wide gives 0, so there is
    // nothing to scroll, but at scale 2 it gives -100. The cap at 0 also keeps the minimum below
    // the maximum, which std::clamp requires.
    return {std::min(0.f, viewSize_.width - content.width * sx),
            std::min(0.f, viewSize_.height - content.height * sy)};
}

Vec2 ScrollView::maxContainerOffset() const {
    return Vec2::ZERO;
}

Vec2 ScrollView::clampOffset(const Vec2& o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2::ZERO;
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // With bouncing on, an offset past the ends is accepted as given; otherwise it is brought
    // inside the limits.
    Vec2 o = bounceable_ ? offset : clampOffset(offset);
    if (container_) container_->setPosition(o);
    onScrolled();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    decelerating_ = false;
    if (seconds <= 0.f) {
        // Cleared first, so that an animation already under way does not move the content off this
        // offset again.
        animating_ = false;
        setContentOffset(offset, false);
        return;
    }
    startAnimation(bounceable_ ? offset : clampOffset(offset), seconds);
}

void ScrollView::startAnimation(const Vec2& to, float seconds) {
    // Starts from where the content is now, so an animation that replaces another one carries on
    // without a jump.
    animFrom_ = getContentOffset();
    animTo_ = to;
    animTime_ = 0.f;
    animDuration_ = seconds;
    animating_ = true;
    wakeUp();
}

void ScrollView::stopAnimatedScroll() {
    animating_ = false;
    decelerating_ = false;
}

void ScrollView::relocateContainer(bool animated) {
    Vec2 now = getContentOffset();
    Vec2 target = clampOffset(now);
    if (target == now) {
        onScrolled();  // one last notice, so delegates see the drag has ended
        return;
    }
    if (animated)
        startAnimation(target, kBounceDuration);
    else
        setContentOffset(target, false);
}

void ScrollView::wakeUp() {
    // The flag keeps a second request from scheduling the update again while it is already
    // running.
    if (!updateScheduled_) {
        scheduleUpdate();
        updateScheduled_ = true;
    }
}

void ScrollView::onEnter() {
    Node::onEnter();
    if (animating_ || decelerating_) {
        // The flag can still be set from before the view left the screen. Clearing it makes wakeUp
        // really schedule, so an interrupted animation or fling goes on.
        updateScheduled_ = false;
        wakeUp();
    }
}

void ScrollView::onExit() {
    // A view leaving the screen forgets the finger it was following.
    touchId_ = -1;
    // Only the touch is dropped: animating_ and decelerating_ keep their values, and onEnter picks
    // them up.
    dragging_ = false;
    Node::onExit();
}

void ScrollView::onScrolled() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

bool ScrollView::ancestorsVisible() const {
    // A node's own flag says nothing about a hidden parent, so the whole chain up to the root is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ScrollView::isPointInView(const Vec2& worldPoint) const {
    Vec2 p = toLocal(worldPoint);
    return p.x >= 0.f && p.y >= 0.f && p.x <= viewSize_.width && p.y <= viewSize_.height;
}

bool ScrollView::handleTouchBegan(Touch* touch) {
    if (!touchEnabled_ || touchId_ != -1 || !ancestorsVisible()) return false;
    if (!isPointInView(touch->getLocation())) return false;
    // A view clipped by an outer scroll view only takes touches inside that view too.
    for (Node* p = getParent(); p; p = p->getParent())
        if (auto* outer = dynamic_cast<ScrollView*>(p); outer && !outer->isPointInView(touch->getLocation()))
            return false;
    touchId_ = touch->getId();
    dragging_ = true;
    touchMoved_ = false;
    // Putting a finger down catches moving content: a fling or an animation stops where it is.
    decelerating_ = false;
    animating_ = false;
    // Measured in the view's own space, not the container's, so the content moving under the
    // finger does not disturb the distances.
    touchStartLocal_ = lastLocal_ = toLocal(touch->getLocation());
    scrollDistance_ = Vec2::ZERO;
    return true;
}

void ScrollView::handleTouchMoved(Touch* touch) {
    if (touch->getId() != touchId_) return;
    Vec2 local = toLocal(touch->getLocation());
    if (!touchMoved_) {
        Vec2 travel = local - touchStartLocal_;
        // Travel across the scroll axis does not count: a vertical swipe over a horizontal view
        // never becomes a drag of that view.
        float along = direction_ == Direction::Horizontal ? std::fabs(travel.x)
                      : direction_ == Direction::Vertical ? std::fabs(travel.y)
                                                          : travel.length();
        if (along < kDragThreshold) return;
        touchMoved_ = true;
        lastLocal_ = local;  // the drag starts here, so content does not jump by the threshold
        return;
    }
    Vec2 delta = local - lastLocal_;
    lastLocal_ = local;
    if (direction_ == Direction::Horizontal) delta.y = 0.f;
    if (direction_ == Direction::Vertical) delta.x = 0.f;
    if (direction_ == Direction::None) delta = Vec2::ZERO;

    Vec2 now = getContentOffset();
    Vec2 next = now + delta;
    if (bounceable_) {
        // Past an end the content follows the finger at half speed.
        Vec2 inside = clampOffset(next);
        // Judged for each axis on its own: at offset 0, pulling 10 points further right moves the
        // content 5, while the other axis keeps full speed.
        if (inside.x != next.x) next.x = now.x + delta.x * kBounceResistance;
        if (inside.y != next.y) next.y = now.y + delta.y * kBounceResistance;
    } else {
        next = clampOffset(next);
    }
    // Records how far the content was asked to move, after resistance or clamping, not the
    // finger's travel. The last value before release becomes the fling's speed in points per
    // frame.
    scrollDistance_ = next - now;
    if (container_) container_->setPosition(next);
    onScrolled();
}

void ScrollView::handleTouchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != touchId_) return;
    touchId_ = -1;
    dragging_ = false;
    releaseCancelled_ = cancelled;
    // With no speed left, the base handleRelease brings the content back inside instead of
    // starting a fling.
    if (cancelled) scrollDistance_ = Vec2::ZERO;
    handleRelease();
}

void ScrollView::handleRelease() {
    // A tap, or a drag that had almost stopped, goes to the other branch, which also sends content
    // left past an end back to it.
    if (touchMoved_ && scrollDistance_.length() >= kMinInertia) {
        decelerating_ = true;
        wakeUp();
    } else {
        relocateContainer(true);
    }
}

// A view that swallows its touches hands them on to the view it lies in (a page view inside a
// scrolling screen), so a drag across it still moves the outer content along the outer axis.
ScrollView* ScrollView::outerViewForTouches() const {
    return swallow_ ? enclosingScrollView(this) : nullptr;
}

bool ScrollView::interceptTouchBegan(Touch* touch) {
    RefPtr<ScrollView> keep(this);  // a delegate may remove the view
    if (!handleTouchBegan(touch)) return false;
    // The outer view's answer is ignored: this view has already claimed the touch and keeps it
    // either way.
    if (ScrollView* outer = outerViewForTouches()) outer->interceptTouchBegan(touch);
    return true;
}

void ScrollView::interceptTouchMoved(Touch* touch) {
    if (touch->getId() != touchId_) return;
    RefPtr<ScrollView> keep(this);
    handleTouchMoved(touch);
    // Looked up after this view's own handling, because a delegate called there may have moved the
    // view to another parent.
    if (ScrollView* outer = outerViewForTouches()) outer->interceptTouchMoved(touch);
}

void ScrollView::interceptTouchEnded(Touch* touch) {
    if (touch->getId() != touchId_) return;
    RefPtr<ScrollView> keep(this);
    handleTouchEnded(touch, false);
    if (ScrollView* outer = outerViewForTouches()) outer->interceptTouchEnded(touch);
}

void ScrollView::interceptTouchCancelled(Touch* touch) {
    if (touch->getId() != touchId_) return;
    RefPtr<ScrollView> keep(this);
    // The cancelled flag is stored in releaseCancelled_, so an overridden handleRelease can tell a
    // cancel from a real lift.
    handleTouchEnded(touch, true);
    if (ScrollView* outer = outerViewForTouches()) outer->interceptTouchCancelled(touch);
}

void ScrollView::update(float dt) {
    if (animating_) {
        animTime_ += dt;
        // Fixed 1/60 s frames add up to a hair under the duration in float: count that as the end.
        bool finished = animDuration_ <= 0.f || animTime_ + kTimeEpsilon >= animDuration_;
        float t = finished ? 1.f : animTime_ / animDuration_;
        float k = easeOutCubic(t);
        // The last step uses the exact target, so rounding in the easing cannot leave the content
        // slightly off.
        if (container_) container_->setPosition(t >= 1.f ? animTo_ : animFrom_ + (animTo_ - animFrom_) * k);
        if (t >= 1.f) animating_ = false;
        onScrolled();
        // animating_ is already false here, so the handler may start another animation; the check
        // at the end then keeps the update scheduled.
        if (!animating_) onScrollAnimationFinished();
    } else if (decelerating_) {
        float frames = dt * 60.f;
        // Raising the factor to the frame count makes the slowdown independent of frame rate: a
        // speed of 10 drops to 9.5 after 1/60 s, and to 9.025 after one step of 1/30 s or two of
        // 1/60 s.
        scrollDistance_ = scrollDistance_ * std::pow(kDecelerationPerFrame, frames);
        Vec2 now = getContentOffset();
        Vec2 next = now + scrollDistance_ * frames;
        Vec2 inside = clampOffset(next);
        if (!bounceable_) next = inside;
        // Running past an end brakes hard; the bounce back follows.
        if (inside != next) scrollDistance_ = scrollDistance_ * 0.5f;
        if (container_) container_->setPosition(next);
        onScrolled();
        // Clamped content resting at an end gives next == now, so the fling stops there at once
        // instead of waiting for its speed to run down.
        if (scrollDistance_.length() < kMinInertia || next == now) {
            decelerating_ = false;
            // decelerating_ is cleared first. If the content lies past an end this starts the
            // bounce, which sets animating_ and so keeps the update scheduled below.
            relocateContainer(true);
        }
    }
    if (!animating_ && !decelerating_ && updateScheduled_) {
        unscheduleUpdate();
        updateScheduled_ = false;
    }
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    // With clipping off, no renderer or a view without area, the children are visited with no clip
    // rectangle.
    if (!clipping_ || !renderer || viewSize_.width <= 0.f || viewSize_.height <= 0.f) {
        Node::visit(renderer, parentTransform);
        return;
    }
    // The content is cut to the view rectangle as it is queued: it blends and sorts exactly as it
    // would unclipped, at the output's full resolution.
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    // The clip needs the node's own transform, while Node::visit below takes the parent's. The
    // push must be matched by the pop, or the clip would also cut whatever is drawn after this
    // view.
    renderer->pushClipRect(Rect(Vec2::ZERO, viewSize_), world);
    Node::visit(renderer, parentTransform);
    renderer->popClipRect();
}

}  // namespace engine
