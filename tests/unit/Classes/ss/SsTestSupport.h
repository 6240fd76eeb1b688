#pragma once
// Shared by the animation tests: a running scene on a director without a renderer, fixture files
// in the test's own data directory on the search path, and a log recorder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/ss/DataRegistry.h"
#include "Classes/ss/Player.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"

namespace sstest {

// A folder of its own under the test's data directory, first on the search path.
inline std::string fixtureDir() {
    std::string dir = engine::dataDirectory() + "/fixtures";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeText(const std::string& relPath, const std::string& text) {
    std::filesystem::path p = std::filesystem::path(fixtureDir()) / relPath;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A 4 × 4 white PNG at `relPath` under the fixture folder.
void writeWhitePng(const std::string& relPath);

// An animation file with one part on "parts/dot.png": "move/anime_1" (10 frames at 30 fps, x from
// 0 to 90 linearly) and "blink/anime_1" (4 frames, opacity 255 → 0).
std::string simpleFile();

class LogRecorder {
  public:
    LogRecorder() {
        engine::setLogSink([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogRecorder() { engine::setLogSink(nullptr); }
    int count(const std::string& needle) const {
        int n = 0;
        for (const auto& l : lines)
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> lines;
};

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        director = &engine::Director::getInstance();
        director->reset();
        scene = engine::Scene::create();
        director->runWithScene(scene);
        engine::FileUtils::getInstance().addSearchPath(fixtureDir(), true);
        writeWhitePng("parts/dot.png");
        writeText("anim/simple.ssbp", simpleFile());
    }
    void TearDown() override {
        ss::DataRegistry::getInstance().removeAllData();
        director->reset();
    }
    // Frames of 1/60 s: two of them per animation frame at 30 fps.
    void frames(int n) { director->stepFrames(n, 1.f / 60.f); }
    ss::Player* makePlayer(const std::string& data = "simple") {
        EXPECT_EQ(ss::DataRegistry::getInstance().addData("anim/simple.ssbp"), "simple");
        ss::Player* p = ss::Player::create();
        p->setData(data);
        scene->addChild(p);
        return p;
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
};

}  // namespace sstest
