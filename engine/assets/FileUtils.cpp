/*
 * Finds files by trying the search folders in order and then the resource root, reads them whole,
 * and writes files by renaming a finished temporary copy into place. Reads go through
 * fullPathForFilename, which logs a miss; isFileExist walks the same order silently, so the two
 * must be changed together. Changes to the folders raise searchGeneration_, which tells holders of
 * cached lookups, such as FontMap, that their answers may be out of date.
 */
#include "engine/assets/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/base/DataDir.h"
#include "engine/base/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// An empty folder stays empty, since adding a slash would turn it into the filesystem root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The error_code form does not throw: a missing path, a folder or one that cannot be examined all
// give false.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

FileUtils::FileUtils() {
#ifdef ENGINE_DEFAULT_ASSET_ROOT
    resourceRoot_ = withSlash(ENGINE_DEFAULT_ASSET_ROOT);
#else
    resourceRoot_ = "./";
#endif
}

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    ++searchGeneration_;
    searchPaths_.clear();
    for (const auto& p : paths)
        if (!p.empty()) searchPaths_.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;
    std::string dir = withSlash(path);
    // Compared after the slash is added, so "ui" and "ui/" are one folder. A folder already listed
    // keeps its place, even when `front` is set, and the generation stays as it was.
    for (const auto& p : searchPaths_)
        if (p == dir) return;
    ++searchGeneration_;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), dir);
    else
        searchPaths_.push_back(dir);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    ++searchGeneration_;
    resourceRoot_ = withSlash(path);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolute(filename)) {
        if (isRegularFile(filename)) return filename;
        logOnce("missing-file:" + filename, "file not found: " + filename);
        return "";
    }
    for (const auto& dir : searchPaths_) {
        // With root "/game/" and search path "ui/", "red.png" is tried as "/game/ui/red.png" and,
        // after the loop, as "/game/red.png".
        std::string candidate = (isAbsolute(dir) ? dir : resourceRoot_ + dir) + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    // The resource root itself is always the last place looked at.
    if (std::string candidate = resourceRoot_ + filename; isRegularFile(candidate)) return candidate;
    logOnce("missing-file:" + filename, "file not found in the search paths: " + filename);
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    if (isAbsolute(filename)) return isRegularFile(filename);
    for (const auto& dir : searchPaths_)
        if (isRegularFile((isAbsolute(dir) ? dir : resourceRoot_ + dir) + filename)) return true;
    return isRegularFile(resourceRoot_ + filename);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename, bool* ok) const {
    std::vector<uint8_t> data;
    if (ok) *ok = false;
    std::string path = fullPathForFilename(filename);
    if (path.empty()) return data;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logOnce("unreadable-file:" + path, "cannot open " + path);
        return data;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        logOnce("unreadable-file:" + path, "cannot read " + path);
        return data;
    }
    data.resize(static_cast<size_t>(size));
    // An empty file skips the read and still succeeds, so `ok` is what tells it from a failure. A
    // short read counts as a failure, and the partial bytes are dropped.
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
        logOnce("unreadable-file:" + path, "cannot read " + path);
        data.clear();
        return data;
    }
    if (ok) *ok = true;
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename, bool* ok) const {
    std::vector<uint8_t> data = getDataFromFile(filename, ok);
    return std::string(data.begin(), data.end());
}

std::string FileUtils::getWritablePath() const {
    return withSlash(dataDirectory());
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) const {
    if (path.empty()) {
        logError("writeFileAtomically: empty path");
        return false;
    }
    // Relative names land in the writable directory, never in whatever the working directory is.
    std::string target = isAbsolute(path) ? path : getWritablePath() + path;
    std::error_code ec;
    fs::path parent = fs::path(target).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        logError("cannot create folder %s: %s", parent.c_str(), ec.message().c_str());
        return false;
    }
    static std::atomic<unsigned> counter{0};
    // Kept in the target's folder, because a rename replaces a file in one step only within one
    // filesystem. The process id and the counter keep writers in different processes or threads
    // off each other's temporary file.
    std::string tmp = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool good = true;
    while (left > 0) {
        // A write may take fewer bytes than asked: if 4096 of 10000 go out, the next pass sends
        // the other 5904. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            good = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data is flushed before the rename; otherwise a power loss could leave the target's name
    // on an empty or partial file.
    if (good && ::fsync(fd) != 0) good = false;
    // Saved now because close may overwrite the errno of a failed write or fsync.
    int err = errno;
    if (::close(fd) != 0) good = false;
    // Reached with `good` still set only after a full write, flush and close, so an earlier
    // failure leaves the old target untouched.
    if (good && std::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        good = false;
    }
    if (!good) {
        logError("cannot write %s: %s", target.c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeFileAtomically(path, text.data(), text.size());
}

}  // namespace engine
