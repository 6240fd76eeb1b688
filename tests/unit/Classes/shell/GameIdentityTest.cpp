// The game tells the engine its own names; the engine's sources hold none of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "engine/assets/FontMap.h"
#include "engine/director/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"

namespace fs = std::filesystem;

namespace {

// The names and the design area are set by two separate calls, and the second needs a renderer
// already given to the director.
TEST(GameIdentity, TheGamesFontsDesignAreaAndUserAgentAreGivenToTheEngine) {
    glimmora::registerGameIdentity();
    EXPECT_EQ(engine::Button::getDefaultTitleFontName(), "MiuraLiner-Midashi.ttf");
    EXPECT_EQ(engine::HttpClient::getInstance().getUserAgent(), "Glimmora/1.0");

    // The screen is 1080 by 1920 and the design area 640 by 1136. The two ratios differ slightly,
    // 0.5926 across and 0.5917 down, and the content scale follows the height.
    auto renderer = engine::createNullRenderer(1080, 1920);
    auto& director = engine::Director::getInstance();
    director.setRenderer(renderer.get());
    glimmora::applyDesignResolution();
    EXPECT_EQ(director.getWinSize(), engine::Size(640, 1136));
    EXPECT_EQ(renderer->getDesignSize(), engine::Size(640, 1136));
    EXPECT_FLOAT_EQ(director.getContentScaleFactor(), 1136.f / 1920.f);
    // The director was given a bare pointer to a local renderer. It is cleared before the font
    // check because GTEST_SKIP returns from the test right there.
    director.setRenderer(nullptr);

    if (!fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")) GTEST_SKIP() << "no Noto CJK";
    auto& fonts = engine::FontMap::getInstance();
    struct Case {
        const char* font;
        const char* file;
        long face;  // 0 Japanese, 3 traditional Chinese
    } const cases[] = {{"MiuraLiner-Midashi.ttf", "NotoSansCJK-Bold.ttc", 0},
                       {"LiHei Pro.ttf", "NotoSansCJK-Regular.ttc", 3},
                       {"SomethingElse.ttf", "NotoSansCJK-Bold.ttc", 0}};  // drawn as the title font
    // The files are only compared by name, and the face index picks the language within the
    // collection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        engine::FontFace face = fonts.resolve(c.font);
        EXPECT_EQ(fs::path(face.path).filename(), c.file);
        EXPECT_EQ(face.faceIndex, c.face);
    }
}

TEST(GameIdentity, TheEngineSourcesNameNothingOfTheGame) {
    const char* source = std::getenv("GLIMMORA_TEST_SOURCE_DIR");
    // Stops here when the variable is unset, since a path can't be built from a null pointer.
    ASSERT_NE(source, nullptr);
    // The game's name, its fonts, its pack and its design size.
    const std::regex game(R"(glimmora|miuraliner|lihei|morvel|\b1136\b|\b640\b)", std::regex::icase);
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(source) / "engine")) {
        const std::string ext = entry.path().extension().string();
        // Whole lines are searched in these files, so a game name in a comment counts too. The
        // word boundaries let 11360 pass but not 1136.
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, game))
                found.push_back(entry.path().lexically_relative(source).string() + ":" + std::to_string(n));
    }
    // Comparing with an empty list makes a failure print every place found, as file:line.
    EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
