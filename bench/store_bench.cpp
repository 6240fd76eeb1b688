// The save store against bare SQLite: set + flush of one key versus a single-row commit with the same
// file settings (WAL, synchronous=NORMAL, same table, prepared statement), and reads from memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/store/Store.h"

namespace {

// The scratch directory for the databases. main fills it in before the first benchmark runs and
// deletes it after the last one, so freshPath is valid only in between.
std::string g_dir;

std::string freshPath(const char* name) {
    std::string path = g_dir + "/" + name;
    // In WAL mode SQLite keeps a log and an index file beside the database. A log left from an
    // earlier call could be read into the new database, so all three go; removing a missing file
    // is no error.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    return path;
}

void BM_StoreSetFlushOneKey(benchmark::State& state) {
    engine::Store store(freshPath("store.db"));
    double coins = 0;
    for (auto _ : state) {
        // The value differs on each pass, so every flush has something new to store.
        store.setDouble("ud_mv_coin_count", coins += 1.5);
        // The error marks the run, and Reporter then leaves it out of `seconds`.
        if (!store.flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_StoreSetFlushOneKey);

void BM_BareSqliteSingleRowCommit(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(freshPath("bare.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    double coins = 0;
    for (auto _ : state) {
        sqlite3_bind_text(upsert, 1, "ud_mv_coin_count", -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, "double", -1, SQLITE_STATIC);
        sqlite3_bind_double(upsert, 3, coins += 1.5);
        // With no BEGIN around it, each step is a transaction of its own. The first pass inserts
        // the row, later ones take the conflict branch and update it.
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError("commit failed");
        // SQLite refuses new bindings on a stepped statement until it is reset.
        sqlite3_reset(upsert);
    }
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteSingleRowCommit);

void BM_StoreRead(benchmark::State& state) {
    engine::Store store(freshPath("reads.db"));
    // About as many keys as the game saves.
    for (int i = 0; i < 60; ++i)
        store.setInt("ud_mv_key_" + std::to_string(i), i);
    store.setDouble("ud_mv_coin_count", 12.5);
    const std::string key = "ud_mv_coin_count";
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getDouble(key));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreRead);

// Keeps each run's time per iteration so the ratio can be printed after the table.
class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // A repeated benchmark overwrites its entry, so the last run counts. Another time
                // unit on a benchmark would need another factor here.
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e-9;  // time unit is ns
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "glimmora-store-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so g_dir is copied from it only
    // afterwards.
    if (mkdtemp(tmpl.data()) == nullptr) return 3;
    g_dir = tmpl;
    engine::setLogLevel(engine::LogLevel::Warn);

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir);

    // Looking up a name that was not recorded yields 0, which the checks below use to avoid
    // dividing by it.
    double ours = reporter.seconds["BM_StoreSetFlushOneKey"];
    double bare = reporter.seconds["BM_BareSqliteSingleRowCommit"];
    double read = reporter.seconds["BM_StoreRead"];
    if (read > 0) std::printf("store reads per second: %.0f\n", 1.0 / read);
    if (ours > 0 && bare > 0) {
        // Below 1 the store is faster: 3 µs against 4 µs prints 0.750.
        std::printf("store flush ratio: %.3f\n", ours / bare);
    } else {
        std::printf("store flush ratio: unavailable (a benchmark was filtered out or failed)\n");
    }
    return 0;
}
