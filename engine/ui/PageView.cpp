/*
 * Lines up pages in the scroll view's container and keeps one of them current. Showing page i
 * means moving the container left by i view widths. Changes to the pages or the size go through
 * layoutPages, which renews positions, container size and the range of current_. When a drag ends,
 * handleRelease replaces the base class's fling with a turn to a chosen page.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine {

PageView* PageView::create() {
    auto* p = new PageView();
    return autoreleasedIf(p, p->init());
}

bool PageView::init() {
    if (!ScrollView::initWithViewSize(Size(200, 200))) return false;
    direction_ = Direction::Horizontal;
    Node::setContentSize(viewSize_);
    layoutPages();
    return true;
}

void PageView::setContentSize(const Size& size) {
    // Calls Node's version directly: ScrollView's would shrink the container to a single page.
    Node::setContentSize(size);
    viewSize_ = size;
    layoutPages();
}

Node* PageView::getPage(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
    return pages_[index];
}

void PageView::addPage(Node* page) {
    insertPage(page, static_cast<int>(pages_.size()));
}

void PageView::insertPage(Node* page, int index) {
    if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    pages_.insert(pages_.begin() + index, page);
    container_->addChild(page);
    layoutPages();
}

void PageView::removePage(Node* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    // Taken out of the list first, since pages_ holds plain pointers and removeChild may destroy
    // the page.
    pages_.erase(it);
    container_->removeChild(page, true);
    layoutPages();
}

void PageView::removePageAtIndex(int index) {
    removePage(getPage(index));
}

void PageView::removeAllPages() {
    for (Node* p : pages_)
        container_->removeChild(p, true);
    pages_.clear();
    layoutPages();
}

Vec2 PageView::offsetForPage(int index) const {
    // With a view 200 wide, page 2 is shown at x = -400.
    return {-viewSize_.width * static_cast<float>(index), 0.f};
}

void PageView::layoutPages() {
    for (size_t i = 0; i < pages_.size(); ++i) {
        Node* p = pages_[i];
        p->setIgnoreAnchorPointForPosition(false);
        p->setAnchorPoint(Vec2::ZERO);
        p->setPosition(Vec2(viewSize_.width * static_cast<float>(i), 0.f));
    }
    container_->setContentSize(
        Size(viewSize_.width * static_cast<float>(std::max<size_t>(1, pages_.size())), viewSize_.height));
    int last = std::max(0, static_cast<int>(pages_.size()) - 1);
    // With three pages and the last one current, removing a page moves current_ from 2 to 1; no
    // turn event is sent for this.
    current_ = std::clamp(current_, 0, last);
    // A running turn is left to finish on its own instead of being cut short by a jump.
    if (!animating_) container_->setPosition(offsetForPage(current_));
    onScrolled();
}

void PageView::turnTo(int index, float seconds) {
    if (pages_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    // Springing back passes the current index, so listeners hear nothing. current_ is updated
    // before the callback, which can therefore read the new page.
    bool turned = index != current_;
    current_ = index;
    decelerating_ = false;
    if (seconds > 0.f)
        startAnimation(offsetForPage(index), seconds);
    else
        setContentOffset(offsetForPage(index), false);
    if (turned && callback_) callback_(this, EventType::TURNING);
}

void PageView::scrollToPage(int index, float seconds) {
    turnTo(index, seconds);
}

void PageView::setCurrentPageIndex(int index) {
    if (pages_.empty()) return;
    current_ = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    // A turn still running would otherwise pull the container back to its old target on the next
    // update.
    animating_ = false;
    setContentOffset(offsetForPage(current_), false);
}

bool PageView::handleTouchBegan(Touch* touch) {
    if (!ScrollView::handleTouchBegan(touch)) return false;
    dragStartX_ = getContentOffset().x;
    return true;
}

void PageView::handleRelease() {
    if (pages_.empty()) return;
    float moved = getContentOffset().x - dragStartX_;  // negative: dragged to the left, towards the next page
    int target = current_;
    // A cancelled drag (the app leaving) springs back: only a real release turns the page.
    if (touchMoved_ && !releaseCancelled_) {
        // In a view 200 wide the limit is 40 points: a slow drag of -50 goes to the next page, one
        // of -30 springs back.
        bool farEnough = std::fabs(moved) > viewSize_.width * kTurnFraction;
        bool flick = std::fabs(scrollDistance_.x) > kFlickSpeed;
        if (farEnough || flick) target += moved < 0.f ? 1 : -1;
    }
    // turnTo clamps the target, so a pull past the first or last page springs back.
    turnTo(target, 0.3f);
}

}  // namespace engine
