// A whole share on the desktop: the picture is composed, handed to the host's share sheet with the
// message, written into shares/ and reported back as done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Classes/shell/MVUtil.h"
#include "engine/assets/BackgroundWorker.h"
#include "engine/base/DataDir.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/time/MainThreadQueue.h"
#include "host/desktop/DesktopHost.h"
#include "tests/unit/Classes/model/ModelTestSupport.h"

namespace {

namespace fs = std::filesystem;

class ShareFlow : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        engine::Director::getInstance().reset();
        renderer = engine::createOffscreenRenderer(640, 1136);
        engine::Director::getInstance().setRenderer(renderer.get());
        glimmora::setHost(std::make_shared<glimmora::DesktopHost>());
    }
    void TearDown() override {
        glimmora::setHost(nullptr);
        engine::Director::getInstance().setRenderer(nullptr);
        engine::Director::getInstance().reset();
        ModelTest::TearDown();
    }
    // What the frame loop does between frames: background work finishing, then the main-thread queue.
    static void nextFrames() {
        for (int i = 0; i < 5; ++i) {
            engine::BackgroundWorker::getInstance().waitIdle();
            engine::MainThreadQueue::getInstance().runPending();
        }
    }
    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(ShareFlow, FromPictureToCompletedShare) {
    if (!renderer) GTEST_SKIP() << "no offscreen renderer";
    auto& events = engine::EventDispatcher::getInstance();
    std::vector<std::string> sequence;
    const int target = 2;
    // As a popup does it: one pending share at a time, each listener replacing the previous one.
    events.removeCustomEventListeners("mv_event_save_shareimage");
    events.addCustomEventListener("mv_event_save_shareimage", [&](engine::EventCustom* event) {
        const std::string path = *static_cast<std::string*>(event->getUserData());
        sequence.push_back("picture " + fs::path(path).filename().string());
        engine::EventDispatcher::getInstance().removeCustomEventListeners("mv_event_share");
        engine::EventDispatcher::getInstance().addCustomEventListener(
            "mv_event_share",
            [&](engine::EventCustom*) { sequence.push_back("shared " + MVUtil::getShareType(target)); });
        MVUtil::share(target, "New vegetables harvested!", path);
    });
    ASSERT_TRUE(MVUtil::canShare(target));
    MVUtil::getShareImage(2, 4, nullptr);
    EXPECT_TRUE(sequence.empty()) << "the picture is written in the background";
    nextFrames();
    EXPECT_EQ(sequence, (std::vector<std::string>{"picture tmp.png", "shared Line"}));

    const fs::path shares = fs::path(engine::dataDirectory()) / "shares";
    std::ifstream message(shares / "share-0001-line.txt");
    std::stringstream text;
    text << message.rdbuf();
    EXPECT_EQ(text.str(), "New vegetables harvested! " + MVUtil::getShareLink() + "\n");
    EXPECT_GT(fs::file_size(shares / "share-0001-line.png"), 0u);
}

}  // namespace
