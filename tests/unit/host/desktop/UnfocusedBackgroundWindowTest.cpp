// The desktop's rule that a long loss of focus is going to the background, on a scripted window
// and a play clock the test moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director/Application.h"
#include "host/desktop/UnfocusedBackgroundWindow.h"

namespace {

using engine::InputEvent;
using Type = InputEvent::Type;

// Feeds scripted window events and clock times to the focus rule and compares the names of the
// events that come out. The fixture's poll sets the time, loads the inner window's queue, polls
// the rule once and passes lifecycle events on to the Application singleton. Each test is a
// sequence of such polls in which the rule remembers earlier ones, so their order and times
// matter.
class ScriptedWindow : public engine::Window {
  public:
    void pollEvents(std::vector<InputEvent>& out) override {
        for (Type t : queued)
            out.push_back({t, 0, {}, {}});
        queued.clear();
    }
    std::vector<Type> queued;
};

class FocusRule : public testing::Test {
  protected:
    FocusRule() {
        auto inner = std::make_unique<ScriptedWindow>();
        // Taken before the move below hands ownership to rule; the pointer is valid only as long
        // as rule keeps the inner window.
        window = inner.get();
        rule =
            std::make_unique<glimmora::UnfocusedBackgroundWindow>(std::move(inner), [this] { return now; });
    }
    // One poll at play time `at`, with the window reporting `events`; what the director would get.
    std::vector<std::string> poll(double at, std::vector<Type> events = {}) {
        // The clock callback reads now when the rule calls it, so the time must be set before
        // pollEvents.
        now = at;
        window->queued = std::move(events);
        std::vector<InputEvent> out;
        rule->pollEvents(out);
        std::vector<std::string> names;
        for (const InputEvent& e : out) {
            names.push_back(e.type == Type::EnterBackground   ? "background"
                            : e.type == Type::EnterForeground ? "foreground"
                            : e.type == Type::FocusLost       ? "focus lost"
                            : e.type == Type::FocusGained     ? "focus gained"
                                                              : "other");
            // The director hands the lifecycle events to the application.
            if (e.type == Type::EnterBackground) engine::Application::getInstance().enterBackground();
            if (e.type == Type::EnterForeground) engine::Application::getInstance().enterForeground();
        }
        return names;
    }
    using Names = std::vector<std::string>;
    static constexpr double kLimit = glimmora::UnfocusedBackgroundWindow::kUnfocusedBackgroundSeconds;

    double now = 0.0;
    ScriptedWindow* window = nullptr;
    std::unique_ptr<glimmora::UnfocusedBackgroundWindow> rule;
};

TEST_F(FocusRule, TheWindowsOwnEventsPassAndOnlyALongAbsenceSendsTheGameAway) {
    EXPECT_EQ(poll(1.0, {Type::FocusLost}), Names{"focus lost"});
    EXPECT_EQ(poll(1.0 + kLimit - 0.5), Names{});
    // Both events arrive in one poll, and the wait now runs from kLimit + 0.9. The next poll, at
    // kLimit + 2.0, is past the first deadline of kLimit + 1.0 but only 1.1 s into the new wait.
    // The poll at 2 * kLimit + 1.0 is 0.1 s past the new deadline.
    EXPECT_EQ(poll(1.0 + kLimit - 0.1, {Type::FocusGained, Type::FocusLost}),
              (Names{"focus gained", "focus lost"}))
        << "a glance away and back restarts the wait";
    EXPECT_EQ(poll(1.0 + kLimit + 1.0), Names{});
    EXPECT_EQ(poll(1.0 + 2 * kLimit), Names{"background"});
    EXPECT_EQ(poll(100.0 + 2 * kLimit), Names{}) << "said once";
    EXPECT_EQ(poll(100.0 + 2 * kLimit, {Type::FocusGained}), (Names{"focus gained", "foreground"}));
    EXPECT_FALSE(engine::Application::getInstance().isInBackground());
}

TEST_F(FocusRule, OnceMinimisedOnlyTheWindowsReturnBringsTheGameBack) {
    poll(0.0, {Type::FocusLost});
    // A wait of exactly kLimit is already long enough.
    ASSERT_EQ(poll(kLimit), Names{"background"});
    // The window's own background event still passes after the rule has sent one, and from then on
    // regained focus no longer brings the foreground event.
    EXPECT_EQ(poll(kLimit, {Type::EnterBackground}), Names{"background"});
    EXPECT_EQ(poll(kLimit, {Type::FocusGained}), Names{"focus gained"});
    EXPECT_EQ(poll(kLimit, {Type::EnterForeground}), Names{"foreground"});
    EXPECT_FALSE(engine::Application::getInstance().isInBackground());
}

TEST_F(FocusRule, ARestartedPlayClockStartsTheWaitAgain) {
    poll(500.0, {Type::FocusLost});
    // The game restarted: its play time counts from zero, the window is still unfocused.
    EXPECT_EQ(poll(0.0), Names{});
    // The wait counts from the poll at 0.0; measured from 500.0 it would not end until 500 +
    // kLimit.
    EXPECT_EQ(poll(kLimit - 1.0), Names{});
    EXPECT_EQ(poll(kLimit), Names{"background"});
    // Regaining focus makes the rule report the foreground, which takes the shared Application out
    // of the background again.
    poll(kLimit, {Type::FocusGained});
}

}  // namespace
