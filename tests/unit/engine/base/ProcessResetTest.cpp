// The process-reset registry: resets run lower order first (equal orders by name) whatever order
// their owners registered in, a name registers once, and a reset made during a run waits for the
// next. The registry lives as long as the process: each test uses names of its own, and its resets
// touch only statics, so the cases also pass when run together in one process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ProcessReset.h"

namespace {

std::vector<std::string> ran;  // the names of the ordered test's resets, as they ran

TEST(ProcessReset, RunsByOrderThenNameWhateverTheRegistrationOrder) {
    auto add = [](const std::string& name, int order) {
        engine::registerProcessReset("ordered/" + name, order, [name] { ran.push_back(name); });
    };
    add("store", 90);
    add("b-manager", 10);
    add("sounds", 50);
    add("a-manager", 10);
    ran.clear();
    engine::runProcessResets();
    EXPECT_EQ(ran, (std::vector<std::string>{"a-manager", "b-manager", "sounds", "store"}));

    // Run twice: each reset again, once, in the same order.
    ran.clear();
    engine::runProcessResets();
    EXPECT_EQ(ran, (std::vector<std::string>{"a-manager", "b-manager", "sounds", "store"}));
}

TEST(ProcessReset, AnOwnerRegisteringOnEveryCreationIsRunOnce) {
    // A singleton registers each time it is made; its second creation must not run it twice.
    static int* instance = nullptr;
    static int made = 0, dropped = 0;
    auto getInstance = [] {
        if (instance == nullptr) {
            engine::registerProcessReset("singleton", 10, [] {
                if (instance == nullptr) return;  // a reset with nothing to drop does nothing
                delete instance;
                instance = nullptr;
                ++dropped;
            });
            instance = new int(++made);
        }
        return instance;
    };
    getInstance();
    engine::runProcessResets();
    engine::runProcessResets();  // nothing left: harmless
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(*getInstance(), 2);
    engine::runProcessResets();
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(instance, nullptr);
}

TEST(ProcessReset, AnOwnerRegisteredDuringARunResetsFromTheNextRun) {
    static int late = 0;
    engine::registerProcessReset("first", 10,
                                 [] { engine::registerProcessReset("made-by-first", 5, [] { ++late; }); });
    late = 0;
    engine::runProcessResets();
    EXPECT_EQ(late, 0);
    engine::runProcessResets();
    EXPECT_EQ(late, 1);
}

}  // namespace
