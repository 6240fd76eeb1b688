#pragma once
// How the model talks to the screens: custom events and popup requests.
#include <string>

class MVPopupData;

namespace engine {
class Ref;
}

class MVGameEvents {
  public:
    static void dispatch(const std::string& name);
    static void dispatchInt(const std::string& name, int value);  // payload: engine::Value(int)
    static void showPopup(MVPopupData& request);                  // raises "pz_event_show_popup"
    // The tag of a pressed dialog button (buttons carry their meaning in the tag); −1 without one.
    static int buttonTag(engine::Ref* button);
};
