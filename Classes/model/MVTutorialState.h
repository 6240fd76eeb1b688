#pragma once
// What the game remembers of the tutorial: the eighteen read flags ("ud_mv_tutorial_now_index"),
// the tutorial on screen, and the harvest counter some steps show ("ud_mv_tutorial_target_num").
// The model and the screens ask it; drawing and running the steps is MVTutorialManager's (scene/),
// which keeps these under its own names.
#include <vector>

class MVTutorialState {
  public:
    static constexpr int kFlagCount = 18;
    // The most the steps ever ask to be harvested; a saved counter above it is damaged.
    static constexpr int kTargetMax = 2;

    // Loaded from the store on first use after a start or a forget().
    static MVTutorialState* getInstance();
    // The next getInstance() reads the flags again and no tutorial is on screen (a new process).
    static void forget();

    bool isRead(int k) const;
    void read(int k);  // sets flag k and saves
    bool isReading(int k) const { return type == k; }
    void save();  // "ud_mv_tutorial_now_index", flushed

    static int getTargetNum();
    static void setTargetNum(int remaining);

    int type = -1;  // tutorial being shown, −1 when none
    std::vector<int> readFlags;

  private:
    MVTutorialState() = default;
    static MVTutorialState& object();
    void load();
    // A save unread at launch has just been read: a step read in either counts as read.
    void mergeFileFlags();

    bool loaded = false;
};
