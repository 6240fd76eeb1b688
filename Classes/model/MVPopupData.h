#pragma once
// A popup request: the requester fills it and raises "pz_event_show_popup" with its address; the
// harvest layer builds the popup of `type` and copies what it needs during the dispatch.
#include <functional>
#include <string>

namespace engine {
class Ref;
}

class MVPopupData {
  public:
    virtual ~MVPopupData() = default;

    int type = 0;
    int value = 0;
    std::string text;
    std::function<void(engine::Ref*)> buttonCallback;  // dialogs only: called with the pressed button
    std::function<void(int)> closeCallback;            // called with the popup type once it has closed

    // The tag of the pressed dialog button a buttonCallback is given (buttons carry their meaning
    // in the tag); −1 without one.
    static int pressedButtonTag(engine::Ref* button);
};
