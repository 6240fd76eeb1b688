#pragma once
// How the model talks to the screens: custom events and popup requests.
#include <string>

class MVPopupData;

class MVGameEvents {
  public:
    static void dispatch(const std::string& name);
    static void dispatchInt(const std::string& name, int value);  // payload: engine::Value(int)
    static void showPopup(MVPopupData& request);                  // raises "pz_event_show_popup"
};
