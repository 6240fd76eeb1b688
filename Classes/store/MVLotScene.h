#pragma once
// The daily-draw scene, pushed over the harvest scene once a calendar day. Its screen (intro, the
// drawing animation, the wallpaper) is built by make() for the current phase.
#include "engine/nodes/Scene.h"

class MVLotScene : public engine::Scene {
  public:
    enum Phase { kIntro = 0, kDrawing = 1, kResult = 2 };

    static MVLotScene* create();
    bool init() override;

    // Rebuilds the screen for `phase`; next() moves on to the following phase.
    void make();
    void next();

    // The director's running scene is a daily-draw scene.
    static bool isRunning();
    // Pushes a new daily-draw scene on top of the running one (shown from the next frame on).
    static void pushNew();

    int phase = kIntro;
    int wallpaperIndex = -1;  // background 0–19, −1 before the draw
    int drawKind = -1;        // 0 friend, 1 vegetable, 100 a style of the pair
    int drawIndex = -1;
    int animationIndex = 0;
    bool showPairOverlay = false;

  protected:
    MVLotScene() = default;
};
