#pragma once
// The process-wide registry of animation files. A file is added by its asset path and then known by
// its base name ("effect/tap/tap.ssbp" → "tap"). Callers add a file each time they need it: adding
// it again is cheap and changes nothing. Players keep the data they use alive, so removing a name
// never pulls pictures from under a running animation.
#include <map>
#include <memory>
#include <string>

#include "Classes/ss/AnimationData.h"

namespace ss {

class DataRegistry {
  public:
    static DataRegistry& getInstance();

    // The data name of the file, or "" when the file is missing or damaged (logged once per path).
    std::string addData(const std::string& path);
    bool hasData(const std::string& dataName) const;
    // nullptr when the name is unknown.
    std::shared_ptr<const DataPack> getData(const std::string& dataName) const;
    void removeAllData();
    size_t size() const { return packs_.size(); }

    // "effect/tap/tap.ssbp" → "tap".
    static std::string dataNameForPath(const std::string& path);

    DataRegistry(const DataRegistry&) = delete;
    DataRegistry& operator=(const DataRegistry&) = delete;

  private:
    DataRegistry() = default;
    std::map<std::string, std::shared_ptr<const DataPack>> packs_;
};

}  // namespace ss
