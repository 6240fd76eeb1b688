#pragma once
// The tutorial's read flags and the tutorial being shown. Flag 1 records the opening story; flags
// 2–16 the tutorials, each shown once.
#include <functional>
#include <vector>

class MVTutorialManager {
  public:
    static constexpr int kFlagCount = 18;

    static MVTutorialManager* getInstance();
    static void destroyInstance();  // tests: the next getInstance() reloads the flags

    virtual ~MVTutorialManager() = default;

    bool isRead(int k) const;
    void read(int k);  // sets flag k and saves
    bool isReading(int k) const { return type == k; }
    void save();  // "ud_mv_tutorial_now_index", flushed

    // Starts tutorial k at its first step; `callback` is called with k when it closes.
    void open(int k, std::function<void(int)> callback);
    // Marks `from` read and continues with `to` at its first step.
    void skip(int from, int to);
    void close();

    int type = -1;  // tutorial being shown, −1 when none
    std::vector<int> readFlags;
    bool tapEnabled = false;
    int page = 0;
    std::function<void(int)> closeCallback;
    bool tapBlocked = false;

  private:
    MVTutorialManager();
};
