/*
 * Builds two-picture animations from file names and swaps the picture of an existing sprite.
 */
#include "Classes/scene/MVCharaAnimation.h"

#include "engine/assets/Texture2D.h"

namespace MVCharaAnimation {

engine::Animation* twoFrameAnimation(const std::string& first, const std::string& second, float delay) {
    engine::Animation* animation = engine::Animation::create();
    animation->addSpriteFrameWithFile(first);
    animation->addSpriteFrameWithFile(second);
    // With one file missing a single-frame animation still comes back; a caller must be ready for
    // nullptr.
    if (animation->getFrameCount() == 0) return nullptr;
    animation->setDelayPerUnit(delay);
    return animation;
}

engine::Animate* twoFrames(const std::string& first, const std::string& second, float delay) {
    engine::Animation* animation = twoFrameAnimation(first, second, delay);
    return animation != nullptr ? engine::Animate::create(animation) : nullptr;
}

void showPicture(engine::Sprite* sprite, engine::Texture2D* texture) {
    if (sprite == nullptr || texture == nullptr) return;
    sprite->setTexture(texture);
    // The rectangle follows the texture, so a picture of another size is not cut to the previous
    // one's bounds.
    sprite->setTextureRect(engine::Rect(engine::Vec2::ZERO, texture->getContentSize()));
}

}  // namespace MVCharaAnimation
