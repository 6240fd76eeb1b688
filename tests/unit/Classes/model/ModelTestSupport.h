#pragma once
// A fresh game for every test: an empty store, a new manager and tutorial, a fixed clock and
// random seed, and a record of the events the model raises.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Classes/boot/ProcessState.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/MVSounds.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"
#include "tests/support/EventRecorder.h"

// A particle request as the model made it.
struct ParticleRequest {
    int type = 0;
    std::map<std::string, int> values;  // "value", "x", "y", "isCritical", "isParty"
};

struct RecordedEvent {
    std::string name;
    bool hasInt = false;
    int value = 0;
    MVPopupData popup;  // for "pz_event_show_popup"
    // What the listener saw of the balances while the event was dispatched.
    double coinDuring = 0.0;
    double goldDuring = 0.0;
};

class ModelTest : public testing::Test {
  protected:
    // Noon UTC, well away from midnight in UTC.
    static constexpr int64_t kNoon = 1700481600;  // 2023-11-20 12:00:00 UTC

    void SetUp() override {
        engine::Clock::setTimeZone("UTC");
        engine::Clock::setNow(kNoon);
        engine::Random::seed(12345);
        resetEverything();
    }

    void TearDown() override { glimmora::resetProcessState(); }

    static engine::Store& store() { return engine::Store::getInstance(); }

    // Keeps every particle request from now on in `requests`.
    static void recordParticles(std::vector<ParticleRequest>& requests) {
        MVParticleManager::getInstance()->setRequestListener(
            [&requests](int type, const std::map<std::string, int>& values) {
                requests.push_back({type, values});
            });
    }

    static MVGameManager* gm() { return MVGameManager::getInstance(); }

    // As a fresh process on an empty save (a sound played by an earlier test in this process no
    // longer holds back the same one here).
    void resetEverything() {
        glimmora::resetProcessState();
        store().removeAll();
        store().flush();
        listen();
    }

    // The process ends and starts again on the same data directory.
    void restart() {
        MVGameManager::destroyInstance();
        MVTutorialManager::destroyInstance();
        engine::Store::destroyInstance();
    }

    void listen() {
        listenTo({"pz_event_get_coin", "pz_event_get_gold", "pz_event_add_party", "pz_event_add_skill",
                  "pz_event_skill_on", "pz_event_skill_end", "MV_EVENT_MORPHING_START", "mv_event_start_boss",
                  "pz_event_lose_boss_battle", "pz_event_show_popup"});
    }

    // Records the events of `names` in `events` as well, from now on.
    void listenTo(std::initializer_list<const char*> names) {
        recorder_.listen(names, [](RecordedEvent& record, engine::EventCustom* event) {
            if (record.name == "pz_event_show_popup") {
                record.popup = *static_cast<MVPopupData*>(event->getUserData());
            } else if (event->getUserData() != nullptr) {
                record.hasInt = true;
                record.value = static_cast<engine::Value*>(event->getUserData())->asInt();
            }
            // Reading the manager here must not create it inside its own init.
            auto* manager = MVGameManager::getInstance();
            record.coinDuring = manager->coin;
            record.goldDuring = manager->gold;
        });
    }

    std::vector<RecordedEvent> eventsNamed(const std::string& name) const { return recorder_.named(name); }
    std::vector<std::string> eventNames() const { return recorder_.names(); }

    std::vector<MVPopupData> popups() const {
        std::vector<MVPopupData> found;
        for (const auto& event : eventsNamed("pz_event_show_popup"))
            found.push_back(event.popup);
        return found;
    }

    testsupport::EventRecorder<RecordedEvent> recorder_;
    std::vector<RecordedEvent>& events = recorder_.records;
};
