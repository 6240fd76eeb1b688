#include "Classes/store/MVLotScene.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"

MVLotScene* MVLotScene::create() {
    auto* scene = new MVLotScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool MVLotScene::init() {
    if (!engine::Scene::init()) return false;
    make();
    return true;
}

void MVLotScene::make() {
    engine::logInfo("MVLotScene: phase %d", phase);
}

void MVLotScene::next() {
    phase += 1;
    make();
}

bool MVLotScene::isRunning() {
    return dynamic_cast<MVLotScene*>(engine::Director::getInstance()->getRunningScene()) != nullptr;
}

void MVLotScene::pushNew() {
    MVLotScene* scene = create();
    if (scene == nullptr) {
        engine::logError("MVLotScene: the daily-draw scene could not be built");
        return;
    }
    engine::Director::getInstance()->pushScene(scene);
}
