#pragma once
// What a test hears of the game's custom events: each event of the names it listens to, in the
// order they were raised, kept as the test's own `Record` (a name and whatever the test copies of
// the payload while the event is dispatched; the payload is gone after that).
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/EventDispatcher.h"

namespace testsupport {

struct NamedEvent {
    std::string name;
};

template <class Record = NamedEvent>
class EventRecorder {
  public:
    // Copies what the test reads of an event into its record (the name is already set).
    using Fill = std::function<void(Record& record, engine::EventCustom* event)>;

    EventRecorder() = default;
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;
    ~EventRecorder() { stop(); }

    // Records every event of `names` raised from now on, until stop() or until the dispatcher drops
    // all its listeners (a process reset).
    void listen(std::initializer_list<const char*> names, Fill fill = nullptr) {
        auto& events = engine::EventDispatcher::getInstance();
        for (const char* each : names) {
            std::string name = each;
            ids_.push_back(
                events.addCustomEventListener(name, [this, name, fill](engine::EventCustom* event) {
                    Record record{};
                    record.name = name;
                    if (fill) fill(record, event);
                    records.push_back(std::move(record));
                }));
        }
    }

    void stop() {
        for (engine::ListenerId id : ids_)
            engine::EventDispatcher::getInstance().removeEventListener(id);
        ids_.clear();
    }

    int count(std::string_view name) const {
        int n = 0;
        for (const Record& record : records)
            n += record.name == name ? 1 : 0;
        return n;
    }

    std::vector<Record> named(std::string_view name) const {
        std::vector<Record> found;
        for (const Record& record : records)
            if (record.name == name) found.push_back(record);
        return found;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const Record& record : records)
            all.push_back(record.name);
        return all;
    }

    std::vector<Record> records;

  private:
    std::vector<engine::ListenerId> ids_;
};

}  // namespace testsupport
