// The desktop's way into the developer popup: F12 in the window, and --debug once the harvest
// screen is up; both only over the harvest screen.
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/store/MVLotScene.h"
#include "host/desktop/DebugKeyWindow.h"
#include "tests/unit/Classes/ui/PopupTestSupport.h"

namespace {

// A window whose next poll reports the events queued in it.
class ScriptedWindow : public engine::Window {
  public:
    void pollEvents(std::vector<engine::InputEvent>& out) override {
        out.insert(out.end(), queued.begin(), queued.end());
        queued.clear();
    }
    std::vector<engine::InputEvent> queued;
};

engine::InputEvent key(int code) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::KeyPressed;
    e.key = code;
    return e;
}

class PopupDebugKeyTest : public PopupTest {
  protected:
    void SetUp() override {
        engine::Store::getInstance().setString("ud_mv_tutorial_now_index",
                                               "0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0");
        engine::Store::getInstance().setString("ud_mv_lot_time", "2000000000");  // today's draw is done
        MVTutorialManager::destroyInstance();
        PopupTest::SetUp();
    }

    // The window the director would poll, wrapped in the debug-key rule.
    void makeWindow(bool openAtStart) {
        auto inner = std::make_unique<ScriptedWindow>();
        window = inner.get();
        debugWindow = std::make_unique<glimmora::DebugKeyWindow>(std::move(inner), openAtStart);
    }

    size_t debugRequests() const {
        return static_cast<size_t>(std::count(requested.begin(), requested.end(), 14));
    }
    void poll() {
        std::vector<engine::InputEvent> out;
        debugWindow->pollEvents(out);
    }

    ScriptedWindow* window = nullptr;
    std::unique_ptr<glimmora::DebugKeyWindow> debugWindow;
};

TEST_F(PopupDebugKeyTest, F12OpensThePopupOverTheHarvestScreenOnly) {
    makeWindow(false);
    window->queued = {key(glimmora::DebugKeyWindow::kDebugKey)};
    poll();
    EXPECT_EQ(debugRequests(), 0u) << "no harvest screen yet";

    director->pushScene(MVGameScene::create());  // the fixture's scene stays below
    frames(2);
    window->queued = {key('a'), key(glimmora::DebugKeyWindow::kDebugKey + 1)};
    poll();
    EXPECT_EQ(debugRequests(), 0u) << "other keys mean nothing";
    window->queued = {key(glimmora::DebugKeyWindow::kDebugKey)};
    poll();
    EXPECT_EQ(debugRequests(), 1u);

    director->pushScene(MVLotScene::create());
    frames(1);
    window->queued = {key(glimmora::DebugKeyWindow::kDebugKey)};
    poll();
    EXPECT_EQ(debugRequests(), 1u) << "not over the daily draw";
}

TEST_F(PopupDebugKeyTest, DebugOptionOpensItOnceTheHarvestScreenIsUp) {
    makeWindow(true);
    poll();
    EXPECT_EQ(debugRequests(), 0u);
    director->pushScene(MVGameScene::create());  // the fixture's scene stays below
    frames(2);
    poll();
    poll();
    EXPECT_EQ(debugRequests(), 1u) << "once";
}

}  // namespace
