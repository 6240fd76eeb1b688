#pragma once
// The save store's tests share a folder of their own per test, the log lines at warning and above,
// and the file helpers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "tests/support/Files.h"
#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;
using engine::Bytes;
using engine::Store;
using engine::StoreType;

namespace storetest {

// Each test works in its own folder, so the cases also pass when run together in one process.
class StoreTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::freshTestFolder();
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) logLines_.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::Clock::useSystemTime();
        Store::destroyInstance();
        engine::setDataDirectory("");
    }
    std::string dbPath() const { return (dir_ / "save.db").string(); }
    std::vector<std::string> movedAside() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("save.db.corrupt-", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static void writeFile(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    static std::string readFile(const std::string& path) { return testsupport::readWholeFile(path); }

    fs::path dir_;
    std::vector<std::string> logLines_;
};

// The size and first byte of the album as a new game saves it.
inline Bytes emptyAlbumLike() {
    Bytes b(2168, 0xc2);
    b[0] = 0x93;
    return b;
}

}  // namespace storetest
