#pragma once
// The developer popup (type 14): a status line and eight buttons that change the game state for
// testing. Its texts are fixed Japanese strings. Only desktop builds have it (GLIMMORA_DEBUG_POPUP);
// a library built for a phone leaves it out.
#include <string>

#include "Classes/ui/MVPopupBase.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"

class MVPopupDebug : public MVPopupBase {
  public:
    enum Button {
        kLevelUpFriends = 0,
        kNextField = 1,
        kAutoMode = 2,
        kAcorns = 3,
        kSeeds = 4,
        kSkillRecovery = 5,
        kReset = 6,
        kHarvest = 7,
        kButtonCount = 8,
    };
    static constexpr float kQuitDelay = 0.5f;

    static MVPopupDebug* create();
    bool init() override;

    void updateLabel();
    void funcDebug(int button);
    // The status line for the current game state and the saved album.
    static std::string statusText();
    // Clears the saved progress (the all-reset button's keys) and flushes.
    static void clearProgress();

    engine::Scale9Sprite* panel = nullptr;
    engine::Label* statusLabel = nullptr;

  protected:
    friend class MVPopupBase;
    MVPopupDebug() = default;
};
