// Saved keys have one home: a key spelt out anywhere else can drift from it and read a default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::regex kKeyLiteral(R"xx("((ud_mv|UD_MV)_\w+)")xx");

// The code part of a line: a key quoted in a comment documents it and is no copy.
std::string codeOf(const std::string& line) {
    const size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

TEST(SaveKeys, NoKeyIsSpeltOutsideItsHeader) {
    const char* source = std::getenv("GLIMMORA_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // The review popup's closing event wears the keys' prefix; events have their own home.
    const std::set<std::string> homes = {"Classes/shell/MVSaveKeys.h", "Classes/shell/MVEventNames.h"};
    std::vector<std::string> found;
    for (const char* folder : {"Classes", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(source) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string name = entry.path().lexically_relative(source).string();
            if (homes.count(name)) continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                if (std::regex_search(codeOf(line), kKeyLiteral))
                    found.push_back(name + ":" + std::to_string(n));
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST(SaveKeys, EveryNameHoldsAKeyOfItsOwn) {
    const char* source = std::getenv("GLIMMORA_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(fs::path(source) / "Classes/shell/MVSaveKeys.h");
    ASSERT_TRUE(in.good());
    std::set<std::string> keys;
    std::vector<std::string> twice;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, kKeyLiteral)) continue;
        if (!keys.insert(m[1]).second) twice.push_back(m[1]);
    }
    EXPECT_GE(keys.size(), 40u);
    EXPECT_EQ(twice, std::vector<std::string>{});
}

}  // namespace
