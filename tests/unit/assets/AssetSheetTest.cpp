// glimmora --asset-sheet, run as the built binary: a contact sheet of a pack folder, and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/Image.h"
#include "engine/base/DataDir.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& args) {
    std::string command = std::string(GLIMMORA_BINARY) + " --asset-sheet " + args + " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AssetSheet, DrawsEveryPictureOfAFolderInAGrid) {
    struct Case {
        const char* folder;
        int pictures;
    } cases[] = {
        {"map/enemy", 55},  // the default folder: every vegetable
        {"enemy", 110},     // only subfolders: their pictures (knocked-out and full)
        {"bg --deep", 82},  // the hole, the sign and four layers of 20 fields
        {"ui/popup --lang zh", 13},
    };
    for (const auto& c : cases) {
        std::string out = engine::dataDirectory() + "/sheet.png";
        fs::remove(out);
        ASSERT_EQ(run(out + " " + c.folder), 0) << c.folder;
        engine::Image sheet;
        ASSERT_TRUE(sheet.initWithFile(out)) << c.folder;
        // 8 columns of 216-point cells, 262-point rows under a 48-point title
        int columns = std::min(c.pictures, 8), rows = (c.pictures + 7) / 8;
        EXPECT_EQ(sheet.getWidth(), columns * 216) << c.folder;
        EXPECT_EQ(sheet.getHeight(), 48 + rows * 262) << c.folder;
    }
}

TEST(AssetSheet, RefusesFoldersOutsideThePackAndBadArguments) {
    std::string out = engine::dataDirectory() + "/refused.png";
    EXPECT_EQ(run(out + " no/such/folder"), 1);
    EXPECT_EQ(run(out + " ../.."), 1);
    EXPECT_EQ(run(out + " /etc"), 1);
    EXPECT_EQ(run(out + " sound/se"), 1) << "a folder without pictures";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(run(""), 2) << "the output path is required";
    EXPECT_EQ(run(out + " map/enemy --lang fr"), 2);
    EXPECT_EQ(run(out + " map/enemy --bogus"), 2);
}

}  // namespace
