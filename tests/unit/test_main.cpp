// Every test process gets its own data directory, so tests never touch a player's save and can run in
// parallel. The directory is removed when the process ends normally.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "glimmora-test-XXXXXX").string();
    char* dir = mkdtemp(tmpl.data());
    if (dir == nullptr) return 3;
    setenv("GLIMMORA_DATA_DIR", dir, 1);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
