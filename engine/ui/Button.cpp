/*
 * Turns the touches of one finger into pressed looks, touch events and clicks, and keeps the
 * pictures and title centred in the node. The listener made in init feeds onTouchBegan,
 * onTouchMoved and onTouchEnded, which share touchId_: the finger being followed, or -1 for none.
 * From the stored flags refreshLook works out visibility, tint and scale, while adaptSize and
 * layoutChildren settle size and positions. While a finger holds a repeating button, update adds
 * clicks on a timer. The touch handlers and update hold a reference to the button around their
 * callbacks, since a callback may drop it.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/events/TouchDispatcher.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/WidgetSupport.h"

namespace engine {
namespace {

// The look of a disabled button that has no picture of its own for it.
const Color3B kDimmed(150, 150, 150);

struct TitleDefaults {
    std::string font;
    float size = 24.f;
};
TitleDefaults& titleDefaults() {
    static TitleDefaults defaults;
    return defaults;
}

}  // namespace

// Buttons copy these values in init, so a change reaches only those made later. A size of zero or
// less keeps the former size, but the font is replaced either way.
void Button::setDefaultTitleFont(const std::string& font, float size) {
    titleDefaults().font = font;
    if (size > 0.f) titleDefaults().size = size;
}

const std::string& Button::getDefaultTitleFontName() {
    return titleDefaults().font;
}

Button* Button::create() {
    auto* b = new Button();
    return autoreleasedIf(b, b->init());
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled);
    return b;
}

bool Button::init() {
    if (!Node::init()) return false;
    titleFont_ = titleDefaults().font;
    titleFontSize_ = titleDefaults().size;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    normal_ = Sprite::create();
    pressed_ = Sprite::create();
    disabled_ = Sprite::create();
    if (!normal_ || !pressed_ || !disabled_) return false;
    // Below zero, so the pictures lie under the title, which is added at 1.
    addChild(normal_, -2);
    addChild(pressed_, -2);
    addChild(disabled_, -2);

    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t, false); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t, true); };
    TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_, this);
    refreshLook();
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

// Only the normal picture can set the button's size, so this calls adaptSize where the other two
// loaders just lay out again.
void Button::loadTextureNormal(const std::string& file) {
    hasNormal_ = loadWidgetImage(normal_, file);
    adaptSize();
    refreshLook();
}

void Button::loadTexturePressed(const std::string& file) {
    hasPressed_ = loadWidgetImage(pressed_, file);
    layoutChildren();
    refreshLook();
}

void Button::loadTextureDisabled(const std::string& file) {
    hasDisabled_ = loadWidgetImage(disabled_, file);
    layoutChildren();
    refreshLook();
}

Label* Button::getTitleRenderer() {
    if (!title_) {
        title_ = Label::createWithTTF("", titleFont_, titleFontSize_);
        if (!title_) return nullptr;
        title_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        // A title of two lines is centred line by line, as a button's face is.
        title_->setHorizontalAlignment(TextHAlignment::CENTER);
        title_->setTextColor(Color4B(titleColor_));
        addChild(title_, 1);
        layoutChildren();
    }
    return title_;
}

// A text-only button takes its size from the title, so new text has to be measured again.
void Button::setTitleText(const std::string& text) {
    if (Label* t = getTitleRenderer()) t->setString(text);
    adaptSize();
}

std::string Button::getTitleText() const {
    return title_ ? title_->getString() : "";
}

void Button::setTitleFontName(const std::string& font) {
    titleFont_ = font;
    if (Label* t = getTitleRenderer()) t->setFontFile(font);
    adaptSize();
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (Label* t = getTitleRenderer()) t->setFontSize(size);
    adaptSize();
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (Label* t = getTitleRenderer()) t->setTextColor(Color4B(color));
}

void Button::setContentSize(const Size& size) {
    // adapting_ tells adaptSize's own call from one made outside. An outside call fixes the size,
    // and later pictures or titles no longer change it.
    if (!adapting_) adaptSize_ = false;
    Node::setContentSize(size);
    layoutChildren();
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    adaptSize_ = ignore;
    adaptSize();
}

// The picture wins over the title: with a 200 x 80 picture, a title 260 wide leaves the button at
// 200 x 80. With neither, the size becomes zero.
void Button::adaptSize() {
    if (adaptSize_) {
        Size s = hasNormal_ ? normal_->getContentSize() : (title_ ? title_->getContentSize() : Size::ZERO);
        adapting_ = true;
        setContentSize(s);
        adapting_ = false;
    }
    // Needed when the size is fixed: setContentSize was not called above, yet a changed picture or
    // title must still be centred.
    layoutChildren();
}

void Button::layoutChildren() {
    Vec2 mid(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (s) s->setPosition(mid);
    if (title_) title_->setPosition(mid);
}

// Disabled beats pressed, and a state without its own picture falls back to the normal one. A
// change to any flag read here shows only once this runs again.
void Button::refreshLook() {
    if (!normal_) return;
    bool disabledLook = !enabled_ || !bright_;
    bool pressedLook = !disabledLook && (highlighted_ || selected_);
    bool showPressed = pressedLook && hasPressed_;
    bool showDisabled = disabledLook && hasDisabled_;
    normal_->setVisible(hasNormal_ && !showPressed && !showDisabled);
    pressed_->setVisible(showPressed);
    disabled_->setVisible(showDisabled);
    normal_->setColor(disabledLook && !hasDisabled_ ? kDimmed : Color3B::WHITE);

    // Being selected does not zoom, only a press does. With the default zoomScale_ of 0.1 the
    // scale is 1.1.
    bool zoom = highlighted_ && !disabledLook && pressedAction_ && (!hasPressed_ || pressedActionForced_);
    float scale = zoom ? 1.f + zoomScale_ : 1.f;
    for (Sprite* s : {normal_, pressed_, disabled_})
        s->setScale(scale);
    if (title_) title_->setScale(scale);
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling in mid-press drops the highlight but keeps touchId_, so lifting the finger still
    // ends the press, as CANCELED.
    if (!enabled) highlighted_ = false;
    refreshLook();
}

void Button::setBright(bool bright) {
    bright_ = bright;
    refreshLook();
}

void Button::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refreshLook();
}

void Button::setSelected(bool selected) {
    selected_ = selected;
    refreshLook();
}

void Button::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Button::setPressedActionEnabled(bool enabled) {
    pressedAction_ = enabled;
    // Passing true zooms even a button with a pressed picture; passing false also ends the default
    // zoom of one without.
    pressedActionForced_ = enabled;
    refreshLook();
}

bool Button::hits(const Vec2& worldPoint) const {
    return nodeContainsWorldPoint(this, worldPoint) && widgetCanTakeTouch(this, worldPoint);
}

void Button::emit(TouchEventType type) {
    if (touchCallback_) touchCallback_(this, type);
}

void Button::setRepeatWhileHeld(bool repeat) {
    repeatWhileHeld_ = repeat;
    if (!repeat) unscheduleUpdate();
}

float Button::repeatInterval(int repeats) {
    return std::max(kFastestRepeat, kFirstRepeat - 0.02f * float(std::max(0, repeats - 1)));
}

void Button::onEnter() {
    Node::onEnter();
    // A list that rebuilds its rows under the finger takes the button out and back in.
    if (repeatWhileHeld_ && touchId_ != -1) scheduleUpdate();
}

void Button::update(float dt) {
    if (!repeatWhileHeld_ || touchId_ == -1) {
        unscheduleUpdate();
        return;
    }
    // Returning before heldFor_ grows pauses the count without resetting it. The last touch point
    // is tested anew each frame, because the button can move under a still finger.
    if (repeatsStopped_ || !enabled_ || !highlighted_ || enclosingScrollViewDragged(this) ||
        !hits(touchPoint_))
        return;
    heldFor_ += dt;
    if (heldFor_ < nextRepeatAt_) return;
    // One click a frame at most: a stalled frame does not fire a burst.
    ++repeats_;
    // Counted from the time really reached, not the time planned: a first repeat that comes at
    // 0.52 puts the next at 0.77.
    nextRepeatAt_ = heldFor_ + repeatInterval(repeats_);
    RefPtr<Button> keep(this);
    if (clickCallback_) clickCallback_(this);
}

bool Button::onTouchBegan(Touch* touch) {
    // A second finger is refused while one is followed.
    if (!enabled_ || !touchEnabled_ || touchId_ != -1 || !hits(touch->getLocation())) return false;
    RefPtr<Button> keep(this);  // a callback may remove the button
    touchId_ = touch->getId();
    touchPoint_ = touch->getLocation();
    if (repeatWhileHeld_) {
        heldFor_ = 0.f;
        nextRepeatAt_ = kHoldDelay;
        repeats_ = 0;
        repeatsStopped_ = false;
        scheduleUpdate();
    }
    setHighlighted(true);
    // A swallowing button passes its touch on to the enclosing scroll view by hand, so a drag can
    // start on the button.
    if (swallow_)
        if (ScrollView* sv = enclosingScrollView(this)) sv->interceptTouchBegan(touch);
    emit(TouchEventType::BEGAN);
    return true;
}

void Button::onTouchMoved(Touch* touch) {
    if (touch->getId() != touchId_) return;
    RefPtr<Button> keep(this);
    ScrollView* sv = enclosingScrollView(this);
    // The view hears of the move first, so the drag test below can take it into account.
    if (swallow_ && sv) sv->interceptTouchMoved(touch);
    touchPoint_ = touch->getLocation();
    bool dragged = enclosingScrollViewDragged(this);
    // Sliding off only drops the highlight; sliding back on restores it, unless the view is being
    // dragged.
    setHighlighted(!dragged && hits(touch->getLocation()));
    emit(TouchEventType::MOVED);
}

void Button::onTouchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != touchId_) return;
    RefPtr<Button> keep(this);
    // Cleared before any callback runs, so the button is already free for a new touch.
    touchId_ = -1;
    // Kept alive: the click may close the screen the view belongs to.
    RefPtr<ScrollView> sv(swallow_ ? enclosingScrollView(this) : nullptr);
    bool dragged = enclosingScrollViewDragged(this);
    // Must be worked out before setHighlighted(false) below, which clears a flag it reads.
    bool click = !cancelled && highlighted_ && !dragged && enabled_ && hits(touch->getLocation());
    // Saved before the reset: after repeats, lifting the finger still emits ENDED but skips the
    // click callback.
    const bool repeated = repeats_ > 0;
    repeats_ = 0;
    unscheduleUpdate();
    setHighlighted(false);
    // The button is in front: its own click comes before the view behind hears the finger lift.
    if (click) {
        emit(TouchEventType::ENDED);
        if (clickCallback_ && !repeated) clickCallback_(this);
    } else {
        emit(TouchEventType::CANCELED);
    }
    if (sv) {
        if (cancelled)
            sv->interceptTouchCancelled(touch);
        else
            sv->interceptTouchEnded(touch);
    }
}

}  // namespace engine
