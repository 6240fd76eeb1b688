#include "Classes/boot/ProcessState.h"

#include "Classes/boot/GameWiring.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/DataDir.h"
#include "engine/base/ProcessReset.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"

namespace glimmora {

void resetProcessState() {
    // First what could still arrive: loads finishing on a worker, work queued for the next frame.
    engine::TextureCache::getInstance().unbindAllImageAsync();
    engine::MainThreadQueue::getInstance().discardPending();
    engine::Director::getInstance().reset();
    engine::EventDispatcher::getInstance().removeAllListeners();
    // A killed process makes no more sound.
    auto& audio = engine::AudioEngine::getInstance();
    audio.stopBackgroundMusic(true);
    audio.stopAllEffects();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();

    // The game's singletons and kept state, each created again on first use: every owner registered
    // its own reset where it made its state (MVResetOrder gives their order).
    engine::runProcessResets();

    // Last, since the managers above may still read it while they go. A launch names its data
    // directory again; until then it is the environment's, as in a new process.
    engine::Store::destroyInstance();
    engine::setDataDirectory("");
    // A fresh process has its floors wired as a launch wires them.
    wireGame();
}

}  // namespace glimmora
