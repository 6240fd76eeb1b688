#include "Classes/store/MVLotScene.h"

#include "engine/base/Log.h"

namespace {

bool running = false;
int pushes = 0;

}  // namespace

void MVLotScene::push() {
    engine::logInfo("MVLotScene: daily draw pushed");
    running = true;
    ++pushes;
}

void MVLotScene::pop() {
    running = false;
}

bool MVLotScene::isRunning() {
    return running;
}

int MVLotScene::pushCount() {
    return pushes;
}
