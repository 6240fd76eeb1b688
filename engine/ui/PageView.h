#pragma once
// Pages side by side, one filling the view at a time: a drag past a fifth of the page (or a quick
// flick) turns to the neighbour, a shorter one springs back. Listeners hear each turn.
#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

class PageView : public ScrollView {
  public:
    enum class EventType { TURNING };
    using PageViewCallback = std::function<void(Ref* sender, EventType type)>;

    static PageView* create();
    bool init() override;

    // The page view's size is its view (each page's size).
    void setContentSize(const Size& size) override;

    // Pages are placed side by side from the left; the page view retains them.
    void addPage(Node* page);
    void insertPage(Node* page, int index);
    void removePage(Node* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<Node*>& getPages() const { return pages_; }
    Node* getPage(int index) const;
    size_t getPageCount() const { return pages_.size(); }

    // An animated turn to `index` (clamped to the pages); the current page changes at once.
    void scrollToPage(int index, float seconds = 0.3f);
    // A jump without animation (no turn event).
    void setCurrentPageIndex(int index);
    int getCurrentPageIndex() const { return current_; }

    void addEventListener(PageViewCallback callback) { callback_ = std::move(callback); }

    // Fraction of the page width a drag must travel to turn.
    static constexpr float kTurnFraction = 0.2f;
    // A flick this fast (points per frame at release) turns whatever the distance.
    static constexpr float kFlickSpeed = 12.f;

  protected:
    PageView() = default;
    void handleRelease() override;
    bool handleTouchBegan(Touch* touch) override;

  private:
    void layoutPages();
    Vec2 offsetForPage(int index) const;
    void turnTo(int index, float seconds);

    std::vector<Node*> pages_;  // children of the container
    int current_ = 0;
    float dragStartX_ = 0.f;
    PageViewCallback callback_;
};

}  // namespace engine
