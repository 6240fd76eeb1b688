#pragma once
// State kept for the life of the process (a singleton, a cache in a static) registers how to drop
// it, so that one call puts the process back as a fresh one has it: the runner's `restart` between
// two launches, and every test of the game. The owner registers where the state is made, so no
// hand-kept list can forget a new one.
#include <functional>
#include <string>

namespace engine {

// Adds `reset` under `name`, run by every runProcessResets() from now on: lower `order` first, equal
// orders by name. A name already registered keeps its first entry, so an owner may register each
// time it creates its state. A reset must leave its state as a fresh process has it; running it when
// there is nothing to drop does nothing.
void registerProcessReset(const std::string& name, int order, std::function<void()> reset);

// Runs every registered reset once, in order. A reset registered while they run (a singleton made
// again by another's reset) runs from the next call on.
void runProcessResets();

}  // namespace engine
