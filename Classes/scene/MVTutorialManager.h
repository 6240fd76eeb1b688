#pragma once
// The tutorial: eighteen read flags (flag 1 records the opening story, tutorials 2–16 are each shown
// once), the tutorial being shown and its step, and the harvest counter some steps show. The
// content and drawing of each step belong to the harvest scene; this manager keeps the state they
// share and works without a screen.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {
class EventCustom;
class Node;
}  // namespace engine

class MVTutorialManager {
  public:
    static constexpr int kFlagCount = 18;

    static MVTutorialManager* getInstance();
    static void destroyInstance();  // tests: the next getInstance() reloads the flags

    virtual ~MVTutorialManager();

    bool isRead(int k) const;
    void read(int k);  // sets flag k and saves
    bool isReading(int k) const { return type == k; }
    void save();  // "ud_mv_tutorial_now_index", flushed

    // Starts tutorial k at its first step; `callback` is called with k when it closes.
    void open(int k, std::function<void(int)> callback);
    // Marks `from` read and continues with `to` at its first step.
    void skip(int from, int to);
    void close();
    // Shows the current step: clears the step's highlights and raises "pz_event_tutorial_next"
    // with "type" and "page" for the harvest layer, which draws the step.
    void next();

    // The harvest counter ("ud_mv_tutorial_target_num"): shown while non-zero, counted down by
    // every harvest ("MV_EVENT_TUTORIAL_MOB_NEXT") while shown.
    void showCounter();
    void reloadCounter(engine::EventCustom* event);
    bool isCounterShown() const { return counterShown; }
    static int getTargetNum();
    static void setTargetNum(int remaining);

    engine::RefPtr<engine::Node> layerNode;  // everything the tutorial draws; the harvest layer adds it
    int type = -1;                           // tutorial being shown, −1 when none
    std::vector<int> readFlags;
    bool tapEnabled = false;
    int page = 0;
    std::function<void(int)> closeCallback;
    std::vector<engine::RefPtr<engine::Node>> fadingNodes;  // message box parts, faded out on close
    std::vector<engine::RefPtr<engine::Node>> stepNodes;    // highlights of the current step
    engine::Rect tapArea;                                   // when not empty, only taps inside advance
    bool tapBlocked = false;

  private:
    MVTutorialManager();
    void clearStepNodes();

    bool counterShown = false;
    uint64_t harvestListener = 0;
};
