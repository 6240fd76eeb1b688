#pragma once
// The base of every popup: a dimmer over the play area (the banner strip stays undimmed), a touch
// blocker that claims every touch while the popup is shown, and the fading close that hands the
// popup's own type to the requester's close callback.
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

class MVPopupBase : public engine::Node {
  public:
    bool init() override;
    ~MVPopupBase() override;
    // Claims every touch that begins while the popup is shown, so nothing beneath hears it.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    // Fades the dimmer out over 0.1 s, then calls closeCallback with popupType and leaves the
    // parent. Further calls while the popup is closing do nothing.
    void closePopup();
    bool isClosing() const { return closing_; }

    std::function<void(int)> closeCallback;
    int popupType = -1;  // set by the dispatch from the request
    engine::Sprite* dimmer = nullptr;

  protected:
    MVPopupBase() = default;

    // Freezes the game (taps, the boss clock, the skill clocks) while this popup is up. Released
    // once: by releaseGamePause(), or at the latest when the popup goes, shown or not.
    void holdGamePause();
    void releaseGamePause();
    bool holdsGamePause() const { return holdsGamePause_; }

    // The engine's create pattern for popups whose init takes arguments.
    template <typename T, typename... Args>
    static T* make(Args&&... args) {
        T* popup = new T();
        if (popup->init(std::forward<Args>(args)...)) {
            popup->autorelease();
            return popup;
        }
        delete popup;
        return nullptr;
    }

  private:
    void finishClosing();
    bool closing_ = false;
    bool holdsGamePause_ = false;
    uint64_t pauseHeldOn_ = 0;  // the game manager that holds it (a restart makes a new one)
};
