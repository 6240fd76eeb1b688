#pragma once
// A horizontal slider: a track, a progress bar filling it from the left and a thumb, over a value
// range. Dragging (or tapping the track) moves the thumb and reports the new value.
#include <functional>
#include <string>

#include "engine/events/TouchListener.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {

class Slider : public Node {
  public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using SliderCallback = std::function<void(Ref* sender, EventType type)>;
    using ValueChangedCallback = std::function<void(Slider* slider, float value)>;

    static Slider* create();
    static Slider* create(const std::string& track, const std::string& progress, const std::string& thumb);
    bool init() override;

    // Pictures by path; a missing file leaves that part empty (logged once).
    void loadBarTexture(const std::string& file);
    void loadProgressBarTexture(const std::string& file);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "");

    // The range; the value is kept inside it.
    void setRange(float minimum, float maximum);
    void setMinimumValue(float v) { setRange(v, maximum_); }
    void setMaximumValue(float v) { setRange(minimum_, v); }
    float getMinimumValue() const { return minimum_; }
    float getMaximumValue() const { return maximum_; }
    // Setting the value from code moves the thumb without calling the callbacks.
    void setValue(float value);
    float getValue() const { return value_; }
    // 0–100 of the range.
    void setPercent(int percent);
    int getPercent() const;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void addEventListener(SliderCallback callback) { callback_ = std::move(callback); }
    void setValueChangedCallback(ValueChangedCallback callback) { valueChanged_ = std::move(callback); }

    Sprite* getBarRenderer() const { return bar_; }
    Sprite* getProgressBarRenderer() const { return progress_; }
    Sprite* getSlidBallRenderer() const { return thumb_; }

  protected:
    Slider() = default;

  private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch, bool cancelled);
    void setValueFromTouch(Touch* touch);
    void layout();
    void showThumb(bool pressed);
    void notify(EventType type);
    float fraction() const;

    Sprite* bar_ = nullptr;  // children
    Sprite* progress_ = nullptr;
    Sprite* thumb_ = nullptr;
    std::string thumbNormal_, thumbPressed_, thumbDisabled_;
    Rect progressFullRect_;
    bool progressRotated_ = false;
    float minimum_ = 0.f, maximum_ = 1.f, value_ = 0.f;
    bool enabled_ = true;
    int touchId_ = -1;
    EventListenerTouchOneByOne* listener_ = nullptr;
    SliderCallback callback_;
    ValueChangedCallback valueChanged_;
};

}  // namespace engine
