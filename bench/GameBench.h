#pragma once
// What the benchmarks that boot the real game (scene_bench, session_bench) share: a temporary data
// directory of their own with the clock held, a save past every tutorial, the launch, the hiring
// of every friend, and the tear-down.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/MVSaveKeys.h"
#include "engine/base/DataDir.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"

namespace gamebench {

constexpr int64_t kStartTime = 1767268800;  // 2026-01-01 12:00 UTC: the wall clock is held still

// A fresh data directory named after `name`, with the clock held at kStartTime; empty (and the
// benchmark marked skipped) when none can be made.
inline std::string makeDataDir(benchmark::State& state, const std::string& name) {
    std::string pattern = "/tmp/glimmora-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary data directory");
        return {};
    }
    setenv("GLIMMORA_DATA_DIR", pattern.c_str(), 1);
    engine::setDataDirectory(pattern);
    engine::Clock::setNow(kStartTime);
    return pattern;
}

// Every tutorial read and today's draw done, at `stage`; the caller adds its own keys and flushes.
inline void presetSave(int stage) {
    auto& store = engine::Store::getInstance();
    store.setString(MVSaveKey::kTutorialNowIndex,
                    MVSaveFormat::joinIntegers(std::vector<int>(MVTutorialManager::kFlagCount, 1)));
    store.setString(MVSaveKey::kLotTime, MVSaveFormat::formatTimeStamp(kStartTime));
    store.setInt(MVSaveKey::kStageNum, stage);
}

// The game launched headless in English on `dataDir`; false (and the benchmark skipped) when not.
inline bool startGame(benchmark::State& state, const std::string& dataDir) {
    glimmora::RuntimeOptions options;
    options.dataDir = dataDir;
    options.headless = true;
    options.lang = 1;
    if (glimmora::startRuntime(options, nullptr)) return true;
    state.SkipWithError("the game did not start");
    return false;
}

// Every friend hired and levelled, the pair levelled, every skill learned and started, through the
// game manager as the menus would do it.
inline void hireEveryone(MVGameManager* m, int pairLevel, int friendLevel) {
    m->setNowCoin(1e15);
    m->addGold(1000);
    for (int lv = 1; lv < pairLevel; ++lv)
        m->partyLvUp(0);
    for (int id = 1; id < m->partyCount; ++id)
        for (int lv = 0; lv < friendLevel; ++lv)
            m->partyLvUp(id);
    for (int i = 0; i < m->skillCount; ++i) {
        while (m->getSkillData(i).level < 1)
            m->skillLvUp(i);
        m->startSkill(i, false);
    }
}

inline void stopGame(const std::string& dataDir) {
    glimmora::stopRuntime();
    engine::Clock::useSystemTime();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

}  // namespace gamebench
