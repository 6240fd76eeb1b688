/*
 * Turns touches and values set from code into one number within [minimum_, maximum_], and redraws
 * the track, the fill and the thumb from it. Every change of the value, the range or the pictures
 * ends in layout(), which places the parts by fraction(). A finger drives setValueFromTouch
 * through the listener, and only that path reports a changed value; setValue, setRange and
 * setPercent stay silent.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/events/TouchDispatcher.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/WidgetSupport.h"

namespace engine {

Slider* Slider::create() {
    auto* s = new Slider();
    return autoreleasedIf(s, s->init());
}

Slider* Slider::create(const std::string& track, const std::string& progress, const std::string& thumb) {
    Slider* s = create();
    if (!s) return nullptr;
    s->loadBarTexture(track);
    s->loadProgressBarTexture(progress);
    s->loadSlidBallTextures(thumb);
    return s;
}

// The sprites come first because layout() and the touch handlers use them unchecked once bar_ is
// set.
bool Slider::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    bar_ = Sprite::create();
    progress_ = Sprite::create();
    thumb_ = Sprite::create();
    if (!bar_ || !progress_ || !thumb_) return false;
    // The anchors match how layout() places the parts: the track fills the content rectangle from
    // its corner, the fill grows rightwards from a fixed left edge, and the thumb is centred on
    // its point.
    bar_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    progress_->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    thumb_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(bar_, -1);
    addChild(progress_, 0);
    addChild(thumb_, 1);

    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t, false); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t, true); };
    TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(listener_, this);
    layout();
    return true;
}

void Slider::loadBarTexture(const std::string& file) {
    loadWidgetImage(bar_, file);
    // The track's size becomes the slider's own, and both layout() and the mapping from touch to
    // value measure against it.
    setContentSize(bar_->getContentSize());
    layout();
}

void Slider::loadProgressBarTexture(const std::string& file) {
    if (loadWidgetImage(progress_, file)) {
        // The uncut frame is remembered because layout() narrows the sprite's rectangle. Cutting
        // the current one again would compound: at half, 200 would become 100, then 50.
        progressFullRect_ = progress_->getTextureRect();
        progressRotated_ = progress_->isTextureRectRotated();
    }
    layout();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled) {
    thumbNormal_ = normal;
    thumbPressed_ = pressed;
    thumbDisabled_ = disabled;
    showThumb(false);
    layout();
}

// The disabled picture wins over the pressed one, and either falls back to the normal picture when
// its path is empty.
void Slider::showThumb(bool pressed) {
    const std::string& file = !enabled_ && !thumbDisabled_.empty() ? thumbDisabled_
                              : pressed && !thumbPressed_.empty()  ? thumbPressed_
                                                                   : thumbNormal_;
    loadWidgetImage(thumb_, file);
}

float Slider::fraction() const {
    // An empty range reads as 0 instead of dividing by zero. Otherwise 15 in 10–30 gives 5 / 20 =
    // 0.25.
    if (maximum_ <= minimum_) return 0.f;
    return (value_ - minimum_) / (maximum_ - minimum_);
}

void Slider::layout() {
    if (!bar_) return;
    const Size& size = getContentSize();
    float f = fraction();
    bar_->setPosition(Vec2::ZERO);
    progress_->setPosition(Vec2(0.f, size.height * 0.5f));
    if (progress_->getTexture() && progressFullRect_.size.width > 0.f) {
        if (progressRotated_) {
            // A packed (turned) frame cannot be cut along its width; squeeze it instead.
            progress_->setScaleX(f);
        } else {
            Rect r = progressFullRect_;
            r.size.width = progressFullRect_.size.width * f;
            progress_->setTextureRect(r);
        }
    }
    progress_->setVisible(f > 0.f);
    // The thumb stops half its width inside each end: past them it would cover the track's frame.
    const float half = std::min(thumb_->getContentSize().width * 0.5f, size.width * 0.5f);
    // With a track 200 wide and a thumb 40 wide, the centre stays within 20–180. Capping half at
    // the track's middle keeps the clamp's bounds in order when the thumb is wider than the track.
    thumb_->setPosition(Vec2(std::clamp(size.width * f, half, size.width - half), size.height * 0.5f));
}

void Slider::setRange(float minimum, float maximum) {
    // Only NaN differs from itself; let in, it would stay in the range and spread to every
    // position.
    if (!(minimum == minimum) || !(maximum == maximum)) return;
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, so setMinimumValue(3) on 0–1 leaves the range
    // 3–3 and the value 3.
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, minimum_, maximum_);
    layout();
}

void Slider::setValue(float value) {
    if (!(value == value)) return;
    value_ = std::clamp(value, minimum_, maximum_);
    layout();
}

void Slider::setPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    setValue(minimum_ + (maximum_ - minimum_) * static_cast<float>(percent) / 100.f);
}

int Slider::getPercent() const {
    // Rounds to the nearest, so a value that float error leaves just under 30 percent still reads
    // 30.
    return static_cast<int>(std::lround(fraction() * 100.f));
}

void Slider::setEnabled(bool enabled) {
    enabled_ = enabled;
    showThumb(false);
}

void Slider::notify(EventType type) {
    RefPtr<Slider> keep(this);  // a callback may remove the slider
    if (callback_) callback_(this, type);
}

// One finger at a time: a second touch is refused until touchId_ is back to -1. The press itself
// already sets the value, after the DOWN event.
bool Slider::onTouchBegan(Touch* touch) {
    if (!enabled_ || touchId_ != -1 || !widgetCanTakeTouch(this, touch->getLocation())) return false;
    // The track is thin: the thumb's height (and half its width past each end) count as well.
    Vec2 p = convertToNodeSpace(touch->getLocation());
    const Size& size = getContentSize();
    Size thumb = thumb_->getContentSize();
    // For a 200 x 10 track and a 40 x 40 thumb, touches count from -20 to 220 across and from -15
    // to 25 up.
    float halfH = std::max(size.height, thumb.height) * 0.5f;
    float midY = size.height * 0.5f;
    if (p.x < -thumb.width * 0.5f || p.x > size.width + thumb.width * 0.5f || p.y < midY - halfH ||
        p.y > midY + halfH)
        return false;
    touchId_ = touch->getId();
    showThumb(true);
    notify(EventType::ON_SLIDEBALL_DOWN);
    setValueFromTouch(touch);
    return true;
}

void Slider::onTouchMoved(Touch* touch) {
    if (touch->getId() == touchId_) setValueFromTouch(touch);
}

void Slider::onTouchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != touchId_) return;
    // Freed before the callback runs, so the listener already finds the slider idle. The value
    // stays where the last move left it.
    touchId_ = -1;
    showThumb(false);
    notify(cancelled ? EventType::ON_SLIDEBALL_CANCEL : EventType::ON_SLIDEBALL_UP);
}

void Slider::setValueFromTouch(Touch* touch) {
    float width = getContentSize().width;
    if (width <= 0.f) return;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    // A finger past either end pins the value to that end of the range.
    float f = std::clamp(p.x / width, 0.f, 1.f);
    float v = minimum_ + (maximum_ - minimum_) * f;
    // Holding still, or dragging on beyond an end, reports nothing more.
    if (v == value_) return;
    value_ = v;
    layout();
    // Held across both callbacks: the first may drop the last other reference, and notify() still
    // needs the slider. Both run after the value and the picture are up to date.
    RefPtr<Slider> keep(this);
    if (valueChanged_) valueChanged_(this, value_);
    notify(EventType::ON_PERCENTAGE_CHANGED);
}

}  // namespace engine
