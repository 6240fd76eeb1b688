#pragma once
// The tutorial: eighteen read flags (flag 1 records the opening story, tutorials 2–16 are each shown
// once), the tutorial being shown and its step, the harvest counter some steps show, and the
// drawing every step is made of. The flags, the tutorial shown and the counter are the model's
// (MVTutorialState); this class answers for them under the same names (message box, balloon, gray covers,
// arrows, tap points, the yellow frame). The content of each step is the step table (MVTutorialStep*.cpp);
// the harvest layer hears "pz_event_tutorial_next" for the parts of a step that belong to its own screen.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/model/MVTutorialState.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {
class EventCustom;
class EventListenerTouchOneByOne;
class Node;
}  // namespace engine

class MVTutorialManager {
  public:
    static constexpr int kFlagCount = MVTutorialState::kFlagCount;
    // The most the steps ever ask to be harvested; a saved counter above it is damaged.
    static constexpr int kTargetMax = MVTutorialState::kTargetMax;

    // Tags inside layerNode.
    enum Tag : int {
        kTagMessage = 100,
        kTagMessageArrow = 101,
        kTagMessageChara = 102,
        kTagMessageText = 103,
        kTagCountdown = 500,
        kTagBalloon = 501,
        kTagBalloonText = 502,
        kTagLosePopup = 503,
        kTagYellowFrame = 506,
        kTagGray = 507,
        kTagPoint = 508,
        kTagAcorn = 509,
        kTagCounter = 510,
        kTagCounterText = 511,
        kTagSkillPopup = 512,
        kTagSkillsPicture = 513,
    };

    static MVTutorialManager* getInstance();
    static void destroyInstance();  // tests: the next getInstance() reloads the flags

    virtual ~MVTutorialManager();

    bool isRead(int k) const { return state.isRead(k); }
    void read(int k) { state.read(k); }  // sets flag k and saves
    bool isReading(int k) const { return type == k; }
    void save() { state.save(); }  // "ud_mv_tutorial_now_index", flushed

    // Starts tutorial k at its first step; `callback` is called with k when it closes. While
    // another tutorial is shown, k waits and opens as soon as that one closes.
    void open(int k, std::function<void(int)> callback);
    // Marks `from` read and continues with `to` at its first step.
    void skip(int from, int to);
    void close();
    // The common end of a tutorial: lets the game run again, then close().
    void finish();
    // Shows the current step: clears the step's highlights, raises "pz_event_tutorial_next"
    // with "type" and "page" for the harvest layer, and draws the step; past the last, closes.
    void next();
    // Goes on to the following step (an accepted tap, or the game finishing what a step waits for).
    void advance();

    // ---- drawing ----
    void makeMessage(const std::string& text, const engine::Vec2& position,
                     const std::string& picture = "chara/walk/00_0_01.png", bool showArrow = true,
                     bool big = false, bool red = false);
    void hideMessage();
    void makeBalloon(const std::string& text, const engine::Vec2& position, bool remove);
    void makeGray(const engine::Rect& hole, bool keep = false);
    void removeGray();
    void makeArrow(const engine::Vec2& position, bool up);
    // The two hands. Every step places its pointing hand 165 right of and 30 above the spot it
    // points at (its picture was wide, the fingertip at the left), and its tap mark 20 right of
    // and 135 above it; the pictures are drawn so that the fingertip lands on that spot.
    static constexpr float kPointTipX = -165.f, kPointTipY = -30.f;
    static constexpr float kMarkTipX = -20.f, kMarkTipY = -135.f;
    // Where the fingertip is in the hand pictures, as a share of their size.
    static constexpr float kFingertipX = 0.55f, kFingertipY = 0.55f;
    void makePoint(const engine::Vec2& position, bool large = false, bool keep = false);
    void removePoint();
    void makeTapMark(const engine::Vec2& position);
    engine::Size makeYellowFrame();
    void removeYellowFrame();
    // A picture for this step only (or, with `tag`, one a later step removes by its tag).
    engine::Node* addPicture(const std::string& path, const engine::Vec2& position, int tag = -1);
    void clear();
    // Taps count at once on this step instead of after the usual second.
    void enableTapNow();

    // The harvest counter ("ud_mv_tutorial_target_num"): shown while non-zero, counted down by
    // every harvest ("MV_EVENT_TUTORIAL_MOB_NEXT") while shown.
    void showCounter();
    void reloadCounter(engine::EventCustom* event);
    void removeCounter();
    bool isCounterShown() const { return counterShown; }
    static int getTargetNum() { return MVTutorialState::getTargetNum(); }
    static void setTargetNum(int remaining) { MVTutorialState::setTargetNum(remaining); }

    // A touch on the tutorial's layer: true when it advanced the step. Every touch is taken
    // while a tutorial is open, whether it counts or not.
    bool onTouch(const engine::Vec2& location);

  private:
    MVTutorialState& state;  // declared first: the two names below are its fields

  public:
    engine::RefPtr<engine::Node> layerNode;  // everything the tutorial draws; the harvest layer adds it
    int& type;                               // tutorial being shown, −1 when none
    std::vector<int>& readFlags;
    bool tapEnabled = false;
    int page = 0;
    std::function<void(int)> closeCallback;
    std::vector<engine::RefPtr<engine::Node>> fadingNodes;  // message box parts, faded out on close
    std::vector<engine::RefPtr<engine::Node>> stepNodes;    // highlights of the current step
    engine::Rect tapArea;                                   // when not empty, only taps inside advance
    bool tapBlocked = false;

    // What a step is waiting for from outside: an event it listens to until it arrives.
    void listenOnce(const char* name, std::function<void()> onArrival);
    void stopListening();

  private:
    MVTutorialManager();
    void clearStepNodes();
    void showStep();
    void openPending();
    engine::Node* messageBox();

    bool counterShown = false;
    uint64_t harvestListener = 0;
    uint64_t stepListener = 0;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::RefPtr<engine::Node> messageBox_;
    std::vector<engine::RefPtr<engine::Node>> keptGray;
    engine::RefPtr<engine::Node> keptPoint;
    std::vector<std::pair<int, std::function<void(int)>>> pending;
};

// The step table: draws step `page` of tutorial `type`; false when the tutorial has no such step.
namespace MVTutorialSteps {
bool show(MVTutorialManager& tutorial, int type, int page);
}
