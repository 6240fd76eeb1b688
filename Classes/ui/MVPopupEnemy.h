#pragma once
// A vegetable's picture-book card: number, name, picture, description and the share row. Tapping
// the picture cycles it through the vegetable's animations (a boss adds its knock-out).
#include "Classes/ss/Player.h"
#include "Classes/ui/MVPopupBase.h"

class MVPopupEnemy : public MVPopupBase {
  public:
    static MVPopupEnemy* create(int vegetableId);
    // False for an id without a vegetable record.
    virtual bool init(int vegetableId);
    void onClickThumbnail(engine::Ref* sender);
    void share(engine::Ref* button);

    int vegetableId = 0;
    int tapCount = 0;
    bool isBoss = false;
    engine::Sprite* picture = nullptr;
    ss::Player* animation = nullptr;

  protected:
    friend class MVPopupBase;
    MVPopupEnemy() = default;
    using MVPopupBase::init;

  private:
    void play(const char* dataPattern, const char* animationName);
};
