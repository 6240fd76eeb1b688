#pragma once
// A push button: normal / pressed / disabled pictures (or none: a text-only button), a title, an
// enabled flag and callbacks. It claims a touch that begins on it, shows itself pressed while the
// finger stays on it, and clicks when the finger lifts there. A drag of an enclosing scroll view
// cancels the press.
#include <functional>
#include <string>

#include "engine/events/TouchListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {

class Button : public Node {
  public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Button* create();
    // Pictures by path (or sprite-frame name); empty names mean "none". A missing normal picture
    // leaves an empty button (logged once), never a crash.
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled = "");
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);

    // --- title ---
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    // The font and size titles of buttons made from now on start with (the game's own face; until
    // it is set, the default face at 24 points).
    static void setDefaultTitleFont(const std::string& font, float size);
    static const std::string& getDefaultTitleFontName();
    const std::string& getTitleFontName() const { return titleFont_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const { return titleColor_; }
    // The title label, made on first use.
    Label* getTitleRenderer();
    Label* getTitleLabel() { return getTitleRenderer(); }

    // --- state ---
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // A button that is not bright shows its disabled look (and still takes touches if enabled).
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    // Shows the pressed picture while set (a chosen tab).
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }

    // Zoom while pressed (by 1 + zoomScale): on by default for buttons without a pressed picture;
    // enabling it explicitly zooms every button.
    void setPressedActionEnabled(bool enabled);
    bool isPressedActionEnabled() const { return pressedAction_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    // The size follows the normal picture (or the title of a text-only button) unless set here.
    void setContentSize(const Size& size) override;
    void ignoreContentAdaptWithSize(bool ignore);

    // Held on the button, the click repeats: the first repeat kHoldDelay after the press, then ever
    // faster (down to kFastestRepeat apart). Each repeat is one click; once one came, lifting the
    // finger adds none. A drag of an enclosing scroll view, or the finger leaving, holds the repeats.
    void setRepeatWhileHeld(bool repeat);
    bool isRepeatWhileHeld() const { return repeatWhileHeld_; }
    // No more repeats until the finger is lifted (a click opened something over the button).
    void stopRepeating() { repeatsStopped_ = true; }
    static constexpr float kHoldDelay = 0.5f;
    static constexpr float kFirstRepeat = 0.25f;
    static constexpr float kFastestRepeat = 0.05f;
    // The wait before repeat n + 1 (n ≥ 1) once n repeats have come.
    static float repeatInterval(int repeats);

    void update(float dt) override;
    void onEnter() override;

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    Sprite* getNormalRenderer() const { return normal_; }
    Sprite* getPressedRenderer() const { return pressed_; }
    Sprite* getDisabledRenderer() const { return disabled_; }

    static constexpr float kDefaultZoomScale = 0.1f;

  protected:
    Button() = default;

  private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch, bool cancelled);
    bool hits(const Vec2& worldPoint) const;
    void refreshLook();
    void adaptSize();
    void layoutChildren();
    void emit(TouchEventType type);

    Sprite* normal_ = nullptr;  // children
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    Label* title_ = nullptr;
    bool hasNormal_ = false, hasPressed_ = false, hasDisabled_ = false;
    std::string titleFont_;
    float titleFontSize_ = 24.f;
    Color3B titleColor_ = Color3B::WHITE;

    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool touchEnabled_ = true;
    bool swallow_ = true;
    bool pressedAction_ = true;
    bool pressedActionForced_ = false;
    float zoomScale_ = kDefaultZoomScale;
    bool adaptSize_ = true;
    bool adapting_ = false;

    int touchId_ = -1;
    Vec2 touchPoint_;  // where the holding finger is, in world points
    bool repeatWhileHeld_ = false;
    bool repeatsStopped_ = false;
    float heldFor_ = 0.f;
    float nextRepeatAt_ = 0.f;
    int repeats_ = 0;
    EventListenerTouchOneByOne* listener_ = nullptr;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
};

}  // namespace engine
