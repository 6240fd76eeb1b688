/*
 * Checks a dispatcher that calls the listeners of a name synchronously, in the order they were
 * added, and hands them the raiser's untyped pointer. Much of it covers changes made while a
 * dispatch is running: a removed listener is not called even if its turn was still to come, and an
 * added one waits for the next dispatch. The dispatcher is a singleton shared by the tests, so the
 * fixture empties it after each one. Most tests register through one helper that writes a tag to a
 * common log, and then compare the whole log.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"

using engine::EventCustom;
using engine::EventDispatcher;
using engine::ListenerId;

namespace {

class EventDispatcherTest : public testing::Test {
  protected:
    // Listeners capture this fixture and locals of the test, and the dispatcher outlives both. Any
    // left behind would be called with dangling references when a later test raises the same name.
    void TearDown() override { events().removeAllListeners(); }
    static EventDispatcher& events() { return EventDispatcher::getInstance(); }
    ListenerId record(const std::string& name, const std::string& tag) {
        // The tag is copied into the callable, because the caller's string may be a temporary that
        // is gone by the time of the dispatch.
        return events().addCustomEventListener(name, [this, tag](EventCustom*) { log_.push_back(tag); });
    }
    std::vector<std::string> log_;
};

TEST_F(EventDispatcherTest, ListenersRunInOrderOfAddingBeforeDispatchReturns) {
    record("pz_event_get_coin", "a");
    record("pz_event_get_coin", "b");
    record("pz_event_get_gold", "other");
    // Names are matched with regard to case, so this listener stays silent.
    record("PZ_EVENT_GET_COIN", "wrong case");
    record("pz_event_get_coin", "c");
    events().dispatchCustomEvent("pz_event_get_coin");
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(events().listenerCount("pz_event_get_coin"), 3u);
}

TEST_F(EventDispatcherTest, EventWithoutListenersIsDropped) {
    events().dispatchCustomEvent("nobody_listens");
    EventCustom event("nobody_listens");
    events().dispatchEvent(&event);
    // A null event is ignored.
    events().dispatchEvent(nullptr);
    EXPECT_EQ(events().listenerCount("nobody_listens"), 0u);
}

TEST_F(EventDispatcherTest, PayloadKindsArriveAsTheRaisersPointer) {
    int seenInt = -1;
    std::string seenPath;
    std::map<std::string, int> seenMap;
    bool sawNull = false;
    events().addCustomEventListener("pz_event_add_party", [&](EventCustom* e) {
        // The event carries an untyped pointer, so each listener must cast to exactly the type its
        // raiser passed: a Value here, a string and a map below.
        seenInt = static_cast<engine::Value*>(e->getUserData())->asInt();
    });
    events().addCustomEventListener("mv_event_save_shareimage", [&](EventCustom* e) {
        seenPath = *static_cast<std::string*>(e->getUserData());
    });
    events().addCustomEventListener("pz_event_tutorial_next", [&](EventCustom* e) {
        seenMap = *static_cast<std::map<std::string, int>*>(e->getUserData());
    });
    events().addCustomEventListener("pz_event_get_coin",
                                    [&](EventCustom* e) { sawNull = e->getUserData() == nullptr; });
    {
        // The payloads live only inside this block. That is enough because every listener runs
        // before its dispatch returns and copies what it needs; keeping the pointer itself would
        // leave it dangling.
        engine::Value index(7);
        events().dispatchCustomEvent("pz_event_add_party", &index);
        std::string path = "/tmp/tmp.png";
        EventCustom event("mv_event_save_shareimage");
        event.setUserData(&path);
        events().dispatchEvent(&event);
        std::map<std::string, int> page{{"type", 2}, {"page", 5}};
        events().dispatchCustomEvent("pz_event_tutorial_next", &page);
        // Raised without a payload, the event gives its listener a null pointer.
        events().dispatchCustomEvent("pz_event_get_coin");
    }
    EXPECT_EQ(seenInt, 7);
    EXPECT_EQ(seenPath, "/tmp/tmp.png");
    EXPECT_EQ(seenMap, (std::map<std::string, int>{{"type", 2}, {"page", 5}}));
    EXPECT_TRUE(sawNull);
}

TEST_F(EventDispatcherTest, RemovingByIdAndByName) {
    ListenerId a = record("e", "a");
    record("e", "b");
    record("f", "f");
    events().removeEventListener(a);
    events().removeEventListener(a);  // twice is harmless
    // Id 0 belongs to no listener, as it is what a refused registration returns, so removing it
    // changes nothing.
    events().removeEventListener(0);
    events().dispatchCustomEvent("e");
    EXPECT_EQ(log_, std::vector<std::string>{"b"});
    events().removeCustomEventListeners("e");
    events().dispatchCustomEvent("e");
    events().dispatchCustomEvent("f");
    EXPECT_EQ(log_, (std::vector<std::string>{"b", "f"}));
    EXPECT_EQ(events().listenerCount("e"), 0u);
}

TEST_F(EventDispatcherTest, OneShotReplacementLeavesOnlyTheNewListener) {
    record("ad_event_load_adsettings", "old1");
    record("ad_event_load_adsettings", "old2");
    // Removal by name takes both old listeners at once without needing their ids.
    events().removeCustomEventListeners("ad_event_load_adsettings");
    record("ad_event_load_adsettings", "new");
    events().dispatchCustomEvent("ad_event_load_adsettings");
    EXPECT_EQ(log_, std::vector<std::string>{"new"});
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfAndOthersDuringDispatch) {
    ListenerId self = 0, later = 0;
    // The id is known only after the registration returns, so the lambda captures both variables
    // by reference and reads them when it runs.
    self = events().addCustomEventListener("e", [&](EventCustom*) {
        log_.push_back("self");
        events().removeEventListener(self);
        events().removeEventListener(later);
    });
    record("e", "kept");
    later = record("e", "removed before its turn");
    // The first dispatch logs "self" and "kept" and skips the listener removed before its turn;
    // the second finds only "kept".
    events().dispatchCustomEvent("e");
    events().dispatchCustomEvent("e");
    EXPECT_EQ(log_, (std::vector<std::string>{"self", "kept", "kept"}));
}

TEST_F(EventDispatcherTest, ListenerRemovingEveryListenerOfItsNameStopsTheDispatch) {
    events().addCustomEventListener("pz_event_monster_next", [&](EventCustom*) {
        log_.push_back("first");
        // The captures of this lambda must stay alive until it returns.
        std::string capturedAfter = "still alive";
        events().removeCustomEventListeners("pz_event_monster_next");
        // Reaching log_ goes through the captured `this`, so the dispatcher may not destroy the
        // callable as soon as its listener is removed.
        log_.push_back(capturedAfter);
    });
    record("pz_event_monster_next", "second");
    events().dispatchCustomEvent("pz_event_monster_next");
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "still alive"}));
    EXPECT_EQ(events().listenerCount("pz_event_monster_next"), 0u);
}

TEST_F(EventDispatcherTest, RemoveAllInsideADispatch) {
    events().addCustomEventListener("e", [&](EventCustom*) {
        log_.push_back("first");
        // Clearing the whole dispatcher from inside a listener also ends the running dispatch, so
        // "second" is never logged.
        events().removeAllListeners();
    });
    record("e", "second");
    events().dispatchCustomEvent("e");
    EXPECT_EQ(log_, std::vector<std::string>{"first"});
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchWaitsForTheNextOne) {
    events().addCustomEventListener("e", [&](EventCustom*) {
        log_.push_back("adder");
        // Each run adds one more listener. The second dispatch calls the adder and the one added
        // during the first, while the newest waits again, so "added" appears once.
        record("e", "added");
    });
    events().dispatchCustomEvent("e");
    EXPECT_EQ(log_, std::vector<std::string>{"adder"});
    events().dispatchCustomEvent("e");
    EXPECT_EQ(log_, (std::vector<std::string>{"adder", "adder", "added"}));
}

TEST_F(EventDispatcherTest, NestedDispatchRunsInsideTheOuterOne) {
    events().addCustomEventListener("pz_event_win_boss_battle", [&](EventCustom*) {
        log_.push_back("win begins");
        int amount = 5;
        // The nested dispatch finishes before this call returns, so the address of a local is a
        // valid payload, and "gold 5" falls between the two "win" entries.
        events().dispatchCustomEvent("pz_event_show_gold", &amount);
        log_.push_back("win ends");
    });
    events().addCustomEventListener("pz_event_show_gold", [&](EventCustom* e) {
        log_.push_back("gold " + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    // Re-raising the same name from inside its own listener works too (bounded here).
    int depth = 0;
    events().addCustomEventListener("recurse", [&](EventCustom*) {
        // The depth reaches 3 on the third nested call, which raises nothing more, so the listener
        // runs three times.
        if (++depth < 3) events().dispatchCustomEvent("recurse");
    });
    events().dispatchCustomEvent("pz_event_win_boss_battle");
    events().dispatchCustomEvent("recurse");
    EXPECT_EQ(log_, (std::vector<std::string>{"win begins", "gold 5", "win ends"}));
    EXPECT_EQ(depth, 3);
}

TEST_F(EventDispatcherTest, NestedDispatchRemovingAnOuterListener) {
    ListenerId outerSecond = 0;
    events().addCustomEventListener("outer", [&](EventCustom*) {
        log_.push_back("outer first");
        events().dispatchCustomEvent("inner");
    });
    outerSecond = record("outer", "outer second");
    events().addCustomEventListener("inner", [&](EventCustom*) {
        log_.push_back("inner");
        // The outer dispatch is still between its first and second listener when this removal
        // happens, and it must notice it on resuming, even though the removal came from another
        // event's listener.
        events().removeEventListener(outerSecond);
    });
    events().dispatchCustomEvent("outer");
    EXPECT_EQ(log_, (std::vector<std::string>{"outer first", "inner"}));
}

TEST_F(EventDispatcherTest, EmptyCallableIsRefused) {
    // Registering an empty callable returns 0 and stores nothing, so the later dispatch has
    // nothing to call.
    EXPECT_EQ(events().addCustomEventListener("e", nullptr), 0u);
    EXPECT_EQ(events().listenerCount("e"), 0u);
    events().dispatchCustomEvent("e");
}

}  // namespace

namespace {

// Events are raised by views of their names: a view into a longer text names only its own part,
// and the event keeps a valid name even once its last listener is gone.
TEST_F(EventDispatcherTest, NamesAreMatchedByViewAndStayReadableWhenTheirListenersGo) {
    const std::string text = "pz_event_monster_next and more words";
    // The first 21 characters are exactly the event's name, but no terminator follows them in the
    // text, so the dispatcher has to respect the view's length.
    const std::string_view name = std::string_view(text).substr(0, 21);
    std::vector<std::string> heard;
    events().addCustomEventListener("pz_event_monster_next", [&](EventCustom* e) {
        // Removing the name's last listener before reading the event's name checks that the name
        // doesn't depend on the listener's entry.
        events().removeCustomEventListeners("pz_event_monster_next");
        heard.push_back(e->getEventName());
    });
    // This shorter name is a prefix of the raised one and must not match it.
    record("pz_event_monster", "prefix only");
    events().dispatchCustomEvent(text);  // the whole text is no event name
    EXPECT_TRUE(heard.empty());
    events().dispatchCustomEvent(name);
    EXPECT_EQ(heard, (std::vector<std::string>{"pz_event_monster_next"}));
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(events().listenerCount(name), 0u);
    events().dispatchCustomEvent(name);  // nobody left: nothing happens
    EXPECT_EQ(heard.size(), 1u);
    // A name listened to again after its listeners went works as a new one.
    record("pz_event_monster_next", "again");
    events().dispatchCustomEvent("pz_event_monster_next");
    EXPECT_EQ(log_, (std::vector<std::string>{"again"}));
}

}  // namespace
