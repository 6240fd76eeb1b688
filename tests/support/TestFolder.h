#pragma once
// A folder of the running test's own: under the process's data directory (the temporary
// GLIMMORA_DATA_DIR of tests/unit/test_main.cpp) and named after the test, so cases run one after
// another in the same process never see each other's files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/DataDir.h"

namespace testsupport {

// The test's folder, emptied: removed with what it held, and made again when `create` is set.
inline std::filesystem::path freshTestFolder(bool create = true) {
    const std::filesystem::path dir = std::filesystem::path(engine::dataDirectory()) /
                                      testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    if (create) std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testsupport
