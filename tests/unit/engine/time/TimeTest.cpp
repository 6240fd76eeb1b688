/*
 * Checks three process-wide services: a clock that can be fixed and moved, a seeded random
 * generator, and a queue that carries work to the thread that drains it. Since their state
 * outlives a single test, each group starts or ends by resetting it: the clock fixture restores
 * system time and zone, the random tests seed first, and the queue tests drain leftovers before
 * counting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "engine/time/Clock.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Random.h"

using engine::Clock;
using engine::MainThreadQueue;
using engine::Random;

namespace {

class ClockTest : public testing::Test {
  protected:
    // Runs after a failed assertion too, so a fixed time or foreign zone cannot leak into later
    // tests.
    void TearDown() override {
        Clock::useSystemTime();
        Clock::setTimeZone("");
    }
};

TEST_F(ClockTest, FixedClockStaysAndAdvances) {
    Clock::setNow(1700000000);
    EXPECT_TRUE(Clock::isFixed());
    EXPECT_EQ(Clock::now(), 1700000000);
    // Exact comparison works because a double holds an integer of this size without rounding.
    EXPECT_EQ(Clock::nowPrecise(), 1700000000.0);
    Clock::advance(86400);
    EXPECT_EQ(Clock::now(), 1700086400);
    Clock::advance(-10);
    EXPECT_EQ(Clock::now(), 1700086390);
    Clock::useSystemTime();
    EXPECT_FALSE(Clock::isFixed());
    EXPECT_GT(Clock::now(), 1700000000);  // the machine's clock is past 2023
}

TEST_F(ClockTest, AdvancingTheSystemClockFixesIt) {
    int64_t before = Clock::now();
    Clock::advance(3600);
    EXPECT_TRUE(Clock::isFixed());
    // The range allows for the real clock ticking over between the two readings.
    EXPECT_GE(Clock::now(), before + 3600);
    EXPECT_LE(Clock::now(), before + 3602);
}

TEST_F(ClockTest, LocalDatesFollowTheTimeZone) {
    // 2023-11-14 22:13:20 UTC, a Tuesday.
    const int64_t t = 1700000000;
    // Weekdays count from Sunday as 0, so Tuesday is 2. Tokyo is nine hours ahead: 22 + 9 = 31,
    // which is 7 o'clock on Wednesday the 15th. "JST-9" is the POSIX form, where the sign is
    // reversed and -9 means east of UTC.
    struct Case {
        const char* zone;
        int day, hour, weekday;
        const char* dayString;
    } const cases[] = {
        {"UTC", 14, 22, 2, "2023-11-14"},
        {"Asia/Tokyo", 15, 7, 3, "2023-11-15"},
        {"America/Los_Angeles", 14, 14, 2, "2023-11-14"},
        {"JST-9", 15, 7, 3, "2023-11-15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Clock::setTimeZone(c.zone);
        engine::LocalDate d = Clock::localDate(t);
        EXPECT_EQ(d.year, 2023);
        EXPECT_EQ(d.month, 11);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.hour, c.hour);
        EXPECT_EQ(d.minute, 13);
        EXPECT_EQ(d.second, 20);
        EXPECT_EQ(d.weekday, c.weekday);
        EXPECT_EQ(Clock::formatLocal(t, "%Y-%m-%d"), c.dayString);
    }
}

TEST_F(ClockTest, EmptyZoneRestoresTheProcessZone) {
    const char* original = std::getenv("TZ");
    // Copied at once, because changing the environment may invalidate the pointer from getenv.
    std::string saved = original ? original : "";
    // Kept apart from the text so that an unset variable and one set to an empty string are told
    // apart.
    bool had = original != nullptr;
    Clock::setTimeZone("Asia/Tokyo");
    Clock::setTimeZone("");
    const char* now = std::getenv("TZ");
    EXPECT_EQ(now != nullptr, had);
    if (had && now) {
        EXPECT_EQ(saved, now);
    }
}

TEST_F(ClockTest, MidnightBoundaryChangesTheDayString) {
    Clock::setTimeZone("Asia/Tokyo");
    // 2024-01-01 00:00:00 in Tokyo is 2023-12-31 15:00:00 UTC.
    const int64_t midnight = 1704034800;
    // One second before midnight still belongs to the old day and the old year.
    EXPECT_EQ(Clock::formatLocal(midnight - 1, "%Y-%m-%d"), "2023-12-31");
    EXPECT_EQ(Clock::formatLocal(midnight, "%Y-%m-%d"), "2024-01-01");
    // An edge case for strftime-style formatting, where a length of 0 can mean either an empty
    // result or a buffer that is too small.
    EXPECT_EQ(Clock::formatLocal(midnight, ""), "");
}

TEST(Random, SameSeedSameSequence) {
    Random::seed(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(Random::next());
    Random::seed(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Random::next(), first[i]) << i;
    Random::seed(43);
    EXPECT_NE(Random::next(), first[0]);
    // Guards against a generator that repeats itself perfectly because it is stuck or has a tiny
    // cycle.
    EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 95u);
}

// Pins the exact algorithm, which the repeatability test cannot do: any deterministic generator
// would pass that one. Changing the generator or its seeding breaks these numbers.
TEST(Random, MatchesThePcg32Reference) {
    // PCG-XSH-RR with the default increment 1442695040888963407, seeded as pcg32_srandom(seed, ...)
    // does; the numbers come from an independent implementation of the reference code.
    Random::seed(42);
    EXPECT_EQ(Random::next(), 3270867926u);
    EXPECT_EQ(Random::next(), 1795671209u);
    EXPECT_EQ(Random::next(), 1924641435u);
    Random::seed(0);
    EXPECT_EQ(Random::next(), 3894649422u);
}

TEST(Random, RangesStayInsideTheirBounds) {
    Random::seed(7);
    std::set<int> seen;
    // With seven possible values, 2000 draws make missing one practically impossible, so the set
    // also proves that both ends are included.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
        float f = Random::uniform01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        int r = Random::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RAND_MAX);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(Random::range(5, 5), 5);
    // With the bounds reversed, the first argument is returned.
    EXPECT_EQ(Random::range(9, 2), 9);
    // This span has 2^32 values, a count that wraps to 0 in 32 bits, and a modulo by 0 would trap.
    int wide = Random::range(INT_MIN, INT_MAX);
    (void)wide;  // any int is right; it must only not trap
}

TEST(Random, OnePercentCriticalIsRoughlyOnePercent) {
    Random::seed(2024);
    int hits = 0;
    for (int i = 0; i < 100000; ++i)
        hits += Random::rand() % 100 == 0;
    // The expected count is 1000 with a standard deviation near 32, so the limits are about six
    // deviations away.
    EXPECT_GT(hits, 800);
    EXPECT_LT(hits, 1200);
}

TEST(MainThreadQueue, RunsTasksInOrderAndDefersTasksPostedWhileRunning) {
    auto& q = MainThreadQueue::getInstance();
    q.runPending();
    std::vector<int> ran;
    q.post([&] { ran.push_back(1); });
    // The inner task is posted while the queue is running and must wait for the next runPending,
    // which keeps a self-posting task from holding one call forever.
    q.post([&] {
        ran.push_back(2);
        q.post([&] { ran.push_back(3); });
    });
    // An empty task is dropped on posting, so the count below stays at 2.
    q.post(nullptr);
    EXPECT_EQ(q.pendingCount(), 2u);
    q.runPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(q.pendingCount(), 1u);
    q.runPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    q.runPending();
    EXPECT_EQ(ran.size(), 3u);
}

TEST(MainThreadQueue, PostsFromManyThreadsAllRunOnTheCallingThread) {
    auto& q = MainThreadQueue::getInstance();
    q.runPending();
    constexpr int kThreads = 8, kPerThread = 500;
    const auto mainId = std::this_thread::get_id();
    int ran = 0;  // touched only by runPending's thread
    std::atomic<bool> wrongThread{false};
    // Sized up front, one list per worker. Only the draining thread appends, so no lock is needed.
    std::vector<std::vector<int>> order(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are copied because the task runs later, when the worker's loop has moved
                // on.
                q.post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) wrongThread = true;
                    order[t].push_back(i);
                    ++ran;
                });
            }
        });
    }
    // Drain while the workers are still posting.
    while (ran < kThreads * kPerThread) {
        q.runPending();
        std::this_thread::yield();
    }
    for (auto& w : workers)
        w.join();
    // A last drain after the joins shows that nothing extra was queued: the total stays at 8 * 500
    // = 4000.
    q.runPending();
    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_FALSE(wrongThread);
    // Order is checked per worker only, as tasks from different threads may interleave freely.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(order[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(order[t][i], i) << "one thread's tasks keep their order";
    }
}

}  // namespace
