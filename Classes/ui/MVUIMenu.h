#pragma once
// The tab menu at the bottom of the harvest screen; the harvest layer adds it at z 200.
#include "engine/nodes/Node.h"

class MVUIMenu : public engine::Node {
  public:
    static MVUIMenu* create();
    bool init() override;

    void openMenu(int tab);
    void closeMenu();  // closes the open panel, if any
    void showTabButton(int tab);
    // The per-frame update(dt) stays visible beside this one.
    using engine::Node::update;
    void update();  // the friends tab's badge; every second and on "MV_EVENT_RELOAD_MENU_UI"

  protected:
    MVUIMenu() = default;
};
