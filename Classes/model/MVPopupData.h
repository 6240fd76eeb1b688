#pragma once
// A popup request: the requester fills it and raises "pz_event_show_popup" with its address; the
// harvest layer builds the popup of `type` and copies what it needs during the dispatch.
#include <functional>
#include <string>

namespace engine {
class Node;
class Ref;
}  // namespace engine

class MVPopupData {
  public:
    virtual ~MVPopupData() = default;

    int type = 0;
    int value = 0;
    std::string text;
    std::function<void(engine::Ref*)> buttonCallback;  // dialogs only: called with the pressed button
    std::function<void(int)> closeCallback;            // called with the popup type once it has closed
    // Answered by the harvest layer: the popup it put on the screen for this request, or nullptr
    // when the request was dropped.
    engine::Node* shown = nullptr;

    // The tag of the pressed dialog button a buttonCallback is given (buttons carry their meaning
    // in the tag); −1 without one.
    static int pressedButtonTag(engine::Ref* button);
};
