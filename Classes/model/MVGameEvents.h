#pragma once
// How the model talks to the screens: custom events and popup requests.
#include <string_view>

class MVPopupData;

class MVGameEvents {
  public:
    static void dispatch(std::string_view name);
    static void dispatchInt(std::string_view name, int value);  // payload: engine::Value(int)
    static void showPopup(MVPopupData& request);                // raises "pz_event_show_popup"
};
