#pragma once
// The daily-draw scene, pushed over the harvest scene once a calendar day.
// Until the director exists the scene is only requested: push() records the request and
// isRunning() reports it, so the daily check can be exercised and observed.
class MVLotScene {
  public:
    // Pushes a new daily-draw scene on top of the running one.
    static void push();
    // Pops it again (the scene's close button).
    static void pop();
    // The running scene is a daily-draw scene.
    static bool isRunning();
    // How many times the scene has been pushed in this process.
    static int pushCount();
};
