#pragma once
// The dump: the game as one JSON document, made of separate sections (docs/scenario.md, "The
// dump"). A new section is one line in the table of ScenarioDump.cpp.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {
class Store;
}

namespace glimmora::scenario {

// What the runner knows that the game does not keep.
struct DumpExtras {
    nlohmann::json lastHostResult;        // the answer of the last `host` query (null when none)
    std::vector<std::string> adRequests;  // what the ad manager was asked since the last launch
    // What the last `restart` found in the file against what the killed game held (null before one).
    nlohmann::json restartCheck;
};

// The game as a JSON document: the manager's public state, the store, the scene stack, the running
// scene's node tree and the runtime's own state.
nlohmann::json buildDump(const DumpExtras& extras = {});

// Every key of `store` with its type and value ({"key": {"type": ..., "value": ...}}), for comparing
// one store with another.
nlohmann::json storeContents(const engine::Store& store);

// Nodes in the running scene's tree, the scene itself included (0 without one).
int64_t runningSceneNodeCount();

// The process's resident memory in KiB (from /proc/self/statm), or -1 where it cannot be read.
int64_t residentKiB();

// A picture's file as the dump shows it: relative to the asset folder it was found in.
std::string assetPathInDump(const std::string& fullPath);

// The class name of a scene or node, as written in the source.
std::string demangledClass(const std::type_info& type);

}  // namespace glimmora::scenario
