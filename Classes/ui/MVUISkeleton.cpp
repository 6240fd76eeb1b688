// Placeholder bodies of the HUD, mini map and tab menu, so the harvest layer can be
// built against their interfaces;
// the screens replace this file.
#include "Classes/ui/MVUIGame.h"
#include "Classes/ui/MVUIMenu.h"
#include "Classes/ui/MVUIMiniMap.h"

namespace {
template <typename T>
T* createNode(T* node) {
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}
}  // namespace

MVUIGame* MVUIGame::create() {
    return createNode(new MVUIGame());
}
bool MVUIGame::init() {
    if (!Node::init()) return false;
    miniMap = MVUIMiniMap::create();
    if (miniMap != nullptr) addChild(miniMap, 3);
    return true;
}
void MVUIGame::update() {}
void MVUIGame::show(bool) {}
void MVUIGame::appearBoss() {}
void MVUIGame::disapearBoss() {}
void MVUIGame::reloadStageUI() {}
void MVUIGame::setTrainingMode(bool) {}

MVUIMiniMap* MVUIMiniMap::create() {
    return createNode(new MVUIMiniMap());
}
bool MVUIMiniMap::init() {
    return Node::init();
}
void MVUIMiniMap::reload() {}
void MVUIMiniMap::startRun(float) {}
void MVUIMiniMap::winBoss() {}
void MVUIMiniMap::showTrainingLayer(bool) {}

MVUIMenu* MVUIMenu::create() {
    return createNode(new MVUIMenu());
}
bool MVUIMenu::init() {
    return Node::init();
}
void MVUIMenu::openMenu(int) {}
void MVUIMenu::closeMenu() {}
void MVUIMenu::showTabButton(int) {}
void MVUIMenu::update() {}
