#pragma once
// Files the game reads by relative path ("ui/btn/red.png") through ordered search paths, and the
// writable directory (the data directory) for what the game writes.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils& getInstance();

    // Search paths are folders tried in order; the first that holds the file wins. A relative
    // search path is taken relative to the default resource root.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // The folder relative search paths hang from (the build's asset folder by default).
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return resourceRoot_; }
    // Changes whenever the search paths or the root change: what a cached lookup depends on.
    uint64_t getSearchGeneration() const { return searchGeneration_; }

    // Absolute path of `filename` (absolute paths are checked as they are), or "" when no search
    // path holds it; a miss is logged once per path.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;

    // Contents of a file found as above; empty (and `ok` false) when missing or unreadable.
    std::vector<uint8_t> getDataFromFile(const std::string& filename, bool* ok = nullptr) const;
    std::string getStringFromFile(const std::string& filename, bool* ok = nullptr) const;

    // The data directory, with a trailing "/".
    std::string getWritablePath() const;
    // Writes to a temporary file beside `path` and renames it over `path`, so a reader never sees
    // half a file. Creates missing parent folders. False (with a log line) on failure.
    bool writeFileAtomically(const std::string& path, const void* data, size_t size) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;

  private:
    FileUtils();
    std::vector<std::string> searchPaths_;
    std::string resourceRoot_;
    uint64_t searchGeneration_ = 0;
};

}  // namespace engine
