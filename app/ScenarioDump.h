#pragma once
// The dump: the game as one JSON document, made of separate sections (docs/scenario.md, "The
// dump"). A new section is one line in the table of ScenarioDump.cpp.
#include <nlohmann/json.hpp>
#include <string>
#include <typeinfo>
#include <vector>

namespace glimmora::scenario {

// What the runner knows that the game does not keep.
struct DumpExtras {
    nlohmann::json lastHostResult;        // the answer of the last `host` query (null when none)
    std::vector<std::string> adRequests;  // what the ad manager was asked since the last launch
};

// The game as a JSON document: the manager's public state, the store, the scene stack, the running
// scene's node tree and the runtime's own state.
nlohmann::json buildDump(const DumpExtras& extras = {});

// A picture's file as the dump shows it: relative to the asset folder it was found in.
std::string assetPathInDump(const std::string& fullPath);

// The class name of a scene or node, as written in the source.
std::string demangledClass(const std::type_info& type);

}  // namespace glimmora::scenario
