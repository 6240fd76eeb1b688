#include "Classes/scene/MVCharaAnimation.h"

namespace MVCharaAnimation {

engine::Animate* twoFrames(const std::string& first, const std::string& second, float delay) {
    engine::Animation* animation = engine::Animation::create();
    animation->addSpriteFrameWithFile(first);
    animation->addSpriteFrameWithFile(second);
    if (animation->getFrameCount() == 0) return nullptr;
    animation->setDelayPerUnit(delay);
    return engine::Animate::create(animation);
}

}  // namespace MVCharaAnimation
