// Every test process gets its own data directory, so tests never touch a player's save and can run in
// parallel. The directory is removed when the process ends normally.
//
// Tests of the game (built with GLIMMORA_TEST_GAME_MAIN) also end every test with the game's
// process-state reset, so a test run in the same process as another starts as a fresh process would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef GLIMMORA_TEST_GAME_MAIN
#include "Classes/boot/GameRuntime.h"

namespace {

class FreshProcessPerTest : public testing::EmptyTestEventListener {
    // stopRuntime ends a running game and then resets the rest of the process state.
    void OnTestEnd(const testing::TestInfo&) override { glimmora::stopRuntime(); }
};

}  // namespace
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef GLIMMORA_TEST_GAME_MAIN
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessPerTest);
#endif
    std::string tmpl = (std::filesystem::temp_directory_path() / "glimmora-test-XXXXXX").string();
    char* dir = mkdtemp(tmpl.data());
    if (dir == nullptr) return 3;
    setenv("GLIMMORA_DATA_DIR", dir, 1);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
