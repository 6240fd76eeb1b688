#pragma once
// The giant vegetable in the ground left of the pair: shows the stage's vegetable, flinches at every
// pull, notices when its hit points reach zero, pays the harvest, advances the stage and flies off.
// The layer adds it at z 45; its children use layer coordinates.
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace ss {
class Player;
}

class MVEnemy : public engine::Node {
  public:
    static MVEnemy* create();
    bool init() override;

    void load();
    void attack();
    using engine::Node::update;
    void update();  // harvest check, every frame while the game is not paused
    void pop();
    void startChange();
    void endAnimation();

    ss::Player* animation = nullptr;
    engine::Sprite* holeSprite = nullptr;
    int enemyId = 0;
    bool isBoss = false;
    float enemyScale = 1.0f;

  protected:
    MVEnemy() = default;

  private:
    void endPlayer(ss::Player* player);
    void endBossAnimation(ss::Player* player);
    void flyAway(float rise);
    std::string dataName(const char* suffix) const;
    void preparePopupPictures();
    // The harvested vegetable's popup pictures, held from the harvest until the popup opens.
    std::vector<engine::RefPtr<engine::Texture2D>> popupPictures;
};
