#pragma once
// The daily-draw scene, pushed over the harvest scene once a calendar day. Its screen (intro, the
// drawing animation, the wallpaper) is built by make() for the current phase; a paid redraw goes
// back to the drawing animation with a fresh draw.
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

class MVLotScene : public engine::Scene {
  public:
    enum Phase { kIntro = 0, kDrawing = 1, kResult = 2 };
    enum Kind { kFriend = 0, kVegetable = 1, kStyle = 100 };
    static constexpr int kAnimationCount = 5;
    static constexpr int kWallpaperCount = 20;
    static constexpr double kRedrawPrice = 3.0;
    static constexpr float kDrawingSeconds = 5.f;

    static MVLotScene* create();
    bool init() override;

    // Rebuilds the screen for `phase`; next() moves on to the following phase.
    void make();
    void next();
    // The drawing animation's clock: its first call, 5 s into phase 1, shows the result.
    void timeout(float dt);
    // The redraw dialog over the result.
    void openPopup();
    void closePopup();
    // The dialog's buttons: tag 0 closes it, tag 1 pays 3 seeds for a new draw.
    void onPopupButton(int tag);

    // Makes today's draw (kind, character, background, overlay), saves it and adds it to the album.
    void drawLot();
    // The two halves of drawLot: the random picks, and writing them with the album (unflushed).
    void pickLot();
    void recordDraw();
    std::string wallpaperPath() const;
    std::string characterPath() const;
    // The pictures the result will show ("" for none): the wallpaper, the character, the pair.
    std::vector<std::string> resultPicturePaths() const;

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

    engine::Node* phaseNodes = nullptr;   // "lotPhase": removed as a group when the phase changes
    engine::Node* dialogNodes = nullptr;  // "lotDialog": the redraw dialog while it is open
    engine::Label* titleLabel = nullptr;
    // The result's pictures, decoding on the worker while the drawing animation plays.
    std::vector<engine::RefPtr<engine::Texture2D>> resultPictures;

  protected:
    MVLotScene() = default;

  private:
    void makeIntro();
    void makeDrawing();
    void makeResult();
    void preloadResult();
    void setTitle(int row);
    float width() const;
    float height() const;
};
