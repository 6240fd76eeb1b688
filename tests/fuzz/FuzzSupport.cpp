/*
 * Gives a fuzz process a scratch data directory, named to the engine both through the environment
 * and directly, and deletes it at exit. g_dir holds the path and doubles as the done mark: once it
 * is filled, later calls return at once, so each input may ask for the set-up again.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/DataDir.h"
#include "engine/base/Log.h"

namespace glimmora::fuzz {

namespace {

std::string g_dir;

void removeDir() {
    std::error_code ec;
    // The error code overload reports failure without throwing, as an exception leaving an exit
    // handler would end the process through std::terminate.
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

}  // namespace

void setUp() {
    if (!g_dir.empty()) return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "glimmora-fuzz-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) g_dir = made;
    setenv("GLIMMORA_DATA_DIR", g_dir.c_str(), 1);
    engine::setDataDirectory(g_dir);
    std::atexit(removeDir);
    engine::setLogLevel(engine::LogLevel::Error);
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
}

const std::string& dataDir() {
    return g_dir;
}

}  // namespace glimmora::fuzz

// libFuzzer calls this once before the first input; the replay main does too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    glimmora::fuzz::setUp();
    return 0;
}
