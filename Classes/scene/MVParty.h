#pragma once
// A hired friend standing in its row and pulling on its own, and the giant squid (friend 18), which
// hangs from the top of the screen instead. Children use harvest-layer coordinates.
#include "Classes/model/MVPartyData.h"
#include "Classes/scene/MVCharaAnimation.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace ss {
class Player;
}

class MVParty : public engine::Node {
  public:
    static constexpr int kSquidId = 18;

    static MVParty* create();

    virtual bool initWithType(int id);
    virtual void updateParty(float dt);
    virtual void changeCharaAnimation(eCHARA_ANIMATION_TYPE type);

    void lvUp();
    void attack() { changeCharaAnimation(eCHARA_ANIMATION_TYPE_ATTACK); }
    void finishAnimation() { changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT); }

    MVPartyData partyData;
    ss::Player* levelUpEffect = nullptr;
    engine::Sprite* charaSprite = nullptr;
    // The last animation asked for (for the dump and tests).
    int animationType = eCHARA_ANIMATION_TYPE_WAIT;

  protected:
    MVParty() = default;
    void createLevelUpEffect(const engine::Vec2& position, float scale);
    // "cheer/" while the cheer skill is active at the moment a picture is chosen.
    static const char* picturePrefix();

  private:
    // Frame 0 (standing) or 1 (pulling) of the current folder. Every friend changes picture twice a
    // second; looked up by file name each time, the path would be resolved on disk again.
    engine::Texture2D* pullPicture(int frame);

    const char* pullPrefix_ = nullptr;  // the folder the two pictures below come from
    engine::RefPtr<engine::Texture2D> pullPictures_[2];
};

class MVPartySquid : public MVParty {
  public:
    static MVPartySquid* create();

    bool initWithType(int id) override;
    void updateParty(float dt) override;
    void changeCharaAnimation(eCHARA_ANIMATION_TYPE type) override;

    // Added to the harvest layer at z −26 by the layer, behind the ground.
    engine::RefPtr<engine::Sprite> bodySprite;

  protected:
    MVPartySquid() = default;
    ~MVPartySquid() override;
};
