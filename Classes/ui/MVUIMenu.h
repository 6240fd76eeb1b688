#pragma once
// The tab menu at the bottom of the harvest screen; the harvest layer adds it at z 200.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"

class MVUIMenu : public engine::Node {
  public:
    static constexpr int kTabCount = 5;
    // Panel area above the tab row.
    static constexpr float kPanelWidth = 640.f;
    static constexpr float kPanelHeight = 216.f;

    static MVUIMenu* create();
    bool init() override;

    void pushMenuButton(engine::Ref* sender);
    void openMenu(int tab);
    void closeMenu();  // closes the open panel, if any
    void makeMenu(int tab);
    void showTabButton(int tab);
    // The per-frame update(dt) stays visible beside this one.
    using engine::Node::update;
    void update();  // the friends tab's badge; every second and on "MV_EVENT_RELOAD_MENU_UI"
    static std::string getIconImageName(int tab, bool on);

    std::vector<engine::RefPtr<engine::Button>> tabButtons;
    std::vector<engine::Sprite*> badges;
    engine::Node* panelRoot = nullptr;
    engine::Node* panel = nullptr;
    int currentTab = -1;

  protected:
    MVUIMenu() = default;
};
