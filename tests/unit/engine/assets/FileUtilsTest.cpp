// Search paths, reading, the writable directory and atomic writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

// FileUtils is one shared object, so its root and search paths outlive a test. SetUp points both
// at a known state before each body runs, which is why no TearDown is needed.
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The running test's name becomes part of the folder, for example
        // assets-FirstSearchPathHoldingTheFileWins, so files put by one test cannot answer a
        // lookup made in another.
        root = engine::dataDirectory() + "/assets-" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        files().setDefaultResourceRootPath(root);
        files().setSearchPaths({});
    }
    static FileUtils& files() { return FileUtils::getInstance(); }
    void put(const std::string& rel, const std::string& text) {
        fs::path p = fs::path(root) / rel;
        // An ofstream does not create folders, so the parents must exist first or the write would
        // silently produce nothing.
        fs::create_directories(p.parent_path());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it before the test reads the file back.
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string root;
};

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheFileWins) {
    put("override/ui/btn.png", "override");
    put("morvel/ui/btn.png", "pack");
    put("morvel/ui/only.png", "pack-only");
    put("rootfile.txt", "root");
    // Relative entries are taken below the root, and list order is priority: btn.png exists under
    // both and comes from override, while only.png falls through to morvel.
    files().setSearchPaths({"override", "morvel"});
    EXPECT_EQ(files().getStringFromFile("ui/btn.png"), "override");
    EXPECT_EQ(files().getStringFromFile("ui/only.png"), "pack-only");
    EXPECT_EQ(files().fullPathForFilename("ui/only.png"), root + "/morvel/ui/only.png");
    EXPECT_EQ(files().getStringFromFile("rootfile.txt"), "root");  // the root is looked at last

    // Adding to the front changes the winner; an absolute search path works as well.
    put("elsewhere/ui/only.png", "front");
    files().addSearchPath(root + "/elsewhere", true);
    EXPECT_EQ(files().getStringFromFile("ui/only.png"), "front");
    files().addSearchPath(root + "/elsewhere");  // already there: no duplicate
    EXPECT_EQ(files().getSearchPaths().size(), 3u);

    // Absolute file names are taken as they are.
    EXPECT_EQ(files().getStringFromFile(root + "/morvel/ui/btn.png"), "pack");
}

TEST_F(FileUtilsTest, MissingFileIsLoggedOncePerPathAndReadsEmpty) {
    int lines = 0;
    // The sink holds a reference to the local counter, so it has to be removed before the test
    // returns.
    engine::setLogSink([&](engine::LogLevel, const std::string& line) {
        if (line.find("ui/gone.png") != std::string::npos) ++lines;
    });
    bool ok = true;
    // Each round looks the name up twice and isFileExist asks once more, seven lookups in all, yet
    // the count below must be one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(files().getDataFromFile("ui/gone.png", &ok).empty());
        EXPECT_FALSE(ok);
        EXPECT_EQ(files().fullPathForFilename("ui/gone.png"), "");
    }
    EXPECT_FALSE(files().isFileExist("ui/gone.png"));
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines, 1);

    put("empty.bin", "");
    // The loop left ok false, so this read has to set it to true itself.
    EXPECT_TRUE(files().getDataFromFile("empty.bin", &ok).empty());
    EXPECT_TRUE(ok) << "an empty file is not a missing one";
    fs::create_directories(root + "/folder.png");
    EXPECT_FALSE(files().isFileExist("folder.png")) << "a folder is not a file";
}

TEST_F(FileUtilsTest, WritableDirectoryIsTheDataDirectory) {
    EXPECT_EQ(files().getWritablePath(), engine::dataDirectory() + "/");
}

TEST_F(FileUtilsTest, AtomicWritesReplaceWholeFilesAndLeaveNoTemporaries) {
    std::string rel = "downloads/banner/a.txt";
    ASSERT_TRUE(files().writeStringToFile("first", rel));  // relative: into the writable directory
    std::string full = files().getWritablePath() + rel;
    EXPECT_EQ(files().getStringFromFile(full), "first");
    ASSERT_TRUE(files().writeStringToFile("second, longer", full));
    EXPECT_EQ(files().getStringFromFile(full), "second, longer");
    // Going from 14 bytes to none shows that nothing of the longer old content survives a shorter
    // write.
    ASSERT_TRUE(files().writeStringToFile("", full));
    EXPECT_EQ(fs::file_size(full), 0u);
    int entries = 0;
    // The count is exact only while no other test writes to downloads/banner, because the writable
    // directory is not private to one test as root is.
    for (const auto& e : fs::directory_iterator(fs::path(full).parent_path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file is left beside the target";
}

TEST_F(FileUtilsTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    std::string full = files().getWritablePath() + "keep.txt";
    ASSERT_TRUE(files().writeStringToFile("precious", full));
    // A folder where the file should go cannot be replaced by a rename.
    std::string blocked = files().getWritablePath() + "blocked";
    // The inner folder makes the target non-empty, so it cannot be swapped out as an empty folder
    // might be.
    fs::create_directories(blocked + "/inside");
    EXPECT_FALSE(files().writeStringToFile("x", blocked));
    EXPECT_TRUE(fs::is_directory(blocked));
    // A parent that is a file cannot hold anything.
    EXPECT_FALSE(files().writeStringToFile("x", full + "/child.txt"));
    EXPECT_EQ(files().getStringFromFile(full), "precious");
    // An empty name gives no file to write to and must be reported as a failure.
    EXPECT_FALSE(files().writeStringToFile("x", ""));
}

}  // namespace
