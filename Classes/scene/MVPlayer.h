#pragma once
// The pair, Nuvo and Tivvy, with their rope and the stake in front of the vegetable. Children use
// harvest-layer coordinates; the layer adds the pair at getPartyZPos(0, false).
#include "Classes/scene/MVCharaAnimation.h"
#include "engine/assets/Texture2D.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace ss {
class Player;
}

// The integer a damage number shows: the whole part, capped at the largest 32-bit value; 0 for a
// NaN or a negative amount.
int damageNumberValue(double amount);

class MVPlayer : public engine::Node {
  public:
    static MVPlayer* create();
    bool init() override;

    void initCharaSprite();
    void changeCharaAnimation(int type);
    void finishAnimation() { changeCharaAnimation(eCHARA_ANIMATION_TYPE_WAIT); }
    using engine::Node::update;
    void update();  // every frame, paused or not
    void moveRope(float duration);
    void startEffect(int skill);
    void stopEffect(int skill);
    void lvup();
    void updateVisualLv();
    // The damage of one pull, applied to the vegetable.
    void attack();

    engine::Sprite* charaSprite = nullptr;
    ss::Player* magicalEffect = nullptr;
    ss::Player* levelUpEffect = nullptr;
    engine::Node* ropeNode = nullptr;
    float ropeLength = 0.f;
    int visualLv = 0;
    engine::Sprite* stakeSprite = nullptr;

    // The damage of the last pull and whether it was critical (for the dump and tests).
    double lastDamage = 0.0;
    bool lastCritical = false;

  protected:
    MVPlayer() = default;
    ~MVPlayer() override;

  private:
    engine::Sprite* ropeSprite() const;
    void setRopePicture(const char* path);
    void applyZOrders();
    // The frames of animation `type` in the current style, kept between uses: the pair pulls on
    // every tap, and a picture found by file name has its path resolved on disk each time.
    engine::Animation* charaAnimation(int type, const char* folder, float delay);

    engine::RefPtr<engine::Animation> charaAnimations_[eCHARA_ANIMATION_TYPE_CHEER + 1];
    int charaAnimationStyles_[eCHARA_ANIMATION_TYPE_CHEER + 1] = {-1, -1, -1, -1};  // made for
    engine::RefPtr<engine::Texture2D> ropeDownPicture_, ropePulledPicture_;

    engine::ListenerId morphingStart_ = 0;
    engine::ListenerId morphingEnd_ = 0;
};
