#pragma once
// Everything a process keeps between frames, reset to how a fresh process has it: what the runner's
// `restart` does between two launches, and what tests do so each starts as a new process would.
namespace glimmora {

// Drops queued work, the scene stack, every listener, the caches, the game's singletons and the
// open store (without a flush, as a killed process would). A new singleton that keeps state for the
// life of the process registers its own reset (engine/base/ProcessReset.h) where it makes it.
void resetProcessState();

}  // namespace glimmora
