#include "engine/base/ProcessReset.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace engine {

namespace {

struct Entry {
    std::string name;
    int order;
    std::function<void()> reset;
};

// Kept sorted: registration is rare, a reset run walks the list as it is.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace

void registerProcessReset(const std::string& name, int order, std::function<void()> reset) {
    auto& list = entries();
    for (const Entry& entry : list)
        if (entry.name == name) return;
    auto at = std::find_if(list.begin(), list.end(), [&](const Entry& entry) {
        return std::tie(order, name) < std::tie(entry.order, entry.name);
    });
    list.insert(at, Entry{name, order, std::move(reset)});
}

void runProcessResets() {
    // A copy: a reset may register another owner (one singleton's going can make another again).
    const std::vector<Entry> now = entries();
    for (const Entry& entry : now)
        if (entry.reset) entry.reset();
}

}  // namespace engine
