#pragma once
// The HUD: gauges, balances, field name, skill buttons, the boss banner and the mini map. The
// harvest layer adds it at z 100, calls update() every frame and forwards a few scene events.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/model/MVSkillData.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"

class MVUIMiniMap;

namespace ss {
class Player;
}

class MVUIGame : public engine::Node {
  public:
    static constexpr int kSkillButtonCount = MVSkill::kCount;
    static constexpr int kBlinkActionTag = 500;

    static MVUIGame* create();
    bool init() override;

    // The per-frame update(dt) stays visible beside this one.
    using engine::Node::update;
    void update();
    void show(bool visible);  // the parts under an open tab-menu panel
    void appearBoss();
    void disapearBoss();
    void reloadStageUI();
    void reloadSkillUI();
    void setTrainingMode(bool on);  // the training-mode indicator: the boss re-challenge button
    void pushSkillButton(engine::Ref* sender);
    void shakeUI(int index);
    void shakeCoinUI(engine::EventCustom* event);
    void shakeGoldUI(engine::EventCustom* event);
    bool isSkillShowOK() const;

    engine::Button* rebossButton = nullptr;
    MVUIMiniMap* miniMap = nullptr;
    std::vector<engine::RefPtr<engine::Sprite>> statusIcons;  // [0] golden seeds, [1] acorns
    std::vector<engine::RefPtr<engine::Label>> statusLabels;  // [0] golden seeds, [1] acorns
    MVUIHelpers::Gauge hpGauge, timeGauge;
    float gaugeWidth = 377.f;
    ss::Player* fightEffect = nullptr;
    engine::Sprite* stageIcon = nullptr;
    engine::Label* stageLabel = nullptr;
    engine::Node* skillMenu = nullptr;
    std::vector<engine::RefPtr<engine::Button>> skillButtons;
    engine::Sprite* touchBlocker = nullptr;

  protected:
    MVUIGame() = default;
    ~MVUIGame() override;

  private:
    // What a skill button shows, so a frame that changes nothing touches no picture or label.
    struct SkillLook {
        engine::Sprite* iconSprite = nullptr;  // children of the button, found once
        engine::Label* timer = nullptr;
        engine::Node* openCaption = nullptr;
        std::string normal, pressed, icon;
        int iconOpacity = -1;
        bool okShown = true;      // as built: the caption starts shown
        bool timerShown = false;  // and the timer hidden
        engine::Color3B timerColor{0, 0, 0};
    };

    void buildTouchBlocker();
    void buildSkillBar();
    void buildFightEffect();
    void buildStageName();
    void buildGauges();
    void buildStatusPanels();
    void setSkillButtonImages(size_t i, std::string_view normal, std::string_view pressed);
    void setSkillIcon(size_t i, std::string_view path);
    void setBalance(engine::Label* label, const std::string& text);

    std::array<SkillLook, kSkillButtonCount> looks_;
    float balanceWidth_ = 90.f;
    engine::ListenerId coinListener_ = 0;
    engine::ListenerId goldListener_ = 0;
};
