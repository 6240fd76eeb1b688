/*
 * Loads animation files, keeps the parsed packs in memory by base name and hands them out as
 * shared pointers. addData turns the path into a name, reads and parses the text, and stores the
 * pack once both steps have succeeded; getData then finds it by that name. A failed load returns
 * an empty name and leaves a pack stored earlier under that name in place. The process reset
 * empties the map, while packs still held elsewhere live on.
 */
#include "Classes/ss/DataRegistry.h"

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"

namespace ss {

DataRegistry& DataRegistry::getInstance() {
    static DataRegistry registry;
    // A new run reads the files again, as a new process would (another asset folder, a file
    // rewritten since). After the game's screens and managers that hold players (MVResetOrder).
    static const bool registered =
        (engine::registerProcessReset("ss::DataRegistry", 55, [] { registry.removeAllData(); }), true);
    (void)registered;
    return registry;
}

std::string DataRegistry::dataNameForPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // A dot at the very start stays: ".ssbp" keeps its whole name, while "a.b.ssbp" loses its last
    // ending and gives "a.b".
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

std::string DataRegistry::addData(const std::string& path) {
    std::string name = dataNameForPath(path);
    if (name.empty()) {
        engine::logOnce("ss-bad-path:" + path, "animation: no data name in path \"" + path + "\"");
        return "";
    }
    auto known = packs_.find(name);
    if (known != packs_.end() && known->second->path == path) return name;

    bool ok = false;
    std::string text = engine::FileUtils::getInstance().getStringFromFile(path, &ok);
    if (!ok) {
        engine::logOnce("ss-missing:" + path, "animation: file \"" + path + "\" not found");
        return "";
    }
    std::string error;
    auto pack = parseDataPack(text, path, &error);
    if (!pack) {
        engine::logOnce("ss-damaged:" + path, "animation: file \"" + path + "\" is damaged: " + error);
        return "";
    }
    // Logged before the assignment below, which replaces the pack that known points at and with it
    // the old path.
    if (known != packs_.end())
        engine::logInfo("animation: data \"%s\" now comes from %s (was %s)", name.c_str(), path.c_str(),
                        known->second->path.c_str());
    packs_[name] = std::move(pack);
    return name;
}

bool DataRegistry::hasData(const std::string& dataName) const {
    return packs_.count(dataName) != 0;
}

std::shared_ptr<const DataPack> DataRegistry::getData(const std::string& dataName) const {
    auto it = packs_.find(dataName);
    return it == packs_.end() ? nullptr : it->second;
}

void DataRegistry::removeAllData() {
    packs_.clear();
}

}  // namespace ss
