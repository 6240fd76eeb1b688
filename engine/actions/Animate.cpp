/*
 * Plays a list of timed sprite frames as an action whose progress runs from 0 to 1.
 * Animate::create takes the total duration from the animation and turns the frame delays into
 * start points within one loop; update maps progress to a loop and a frame, and touches the sprite
 * only when that pair changes. The animation is shared, not copied, so it should be complete
 * before create reads it.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

namespace engine {

Animation* Animation::create() {
    auto* a = new Animation();
    return autoreleased(a);
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    auto* a = create();
    for (SpriteFrame* f : frames)
        a->addSpriteFrame(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) {
        logWarn("animation: null frame skipped");
        return;
    }
    // A negative delay counts as 0, so the start times built in Animate::create stay in ascending
    // order, as the binary search in update needs.
    frames_.push_back({RefPtr<SpriteFrame>(frame), std::max(0.f, delayUnits)});
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    SpriteFrame* frame = SpriteFrame::create(filename);
    if (!frame) {
        logOnce("animation-frame:" + filename, "animation frame missing: " + filename);
        return;
    }
    addSpriteFrame(frame);
}

float Animation::getTotalDelayUnits() const {
    float total = 0.f;
    for (const Frame& f : frames_)
        total += f.delayUnits;
    return total;
}

Animation* Animation::clone() const {
    auto* a = create();
    a->frames_ = frames_;
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    const unsigned int loops = std::max(1u, animation->getLoops());
    a->initWithDuration(animation->getDuration() * static_cast<float>(loops));
    const float total = animation->getTotalDelayUnits();
    float at = 0.f;
    a->splitTimes_.reserve(animation->frames_.size());
    for (const auto& f : animation->frames_) {
        // Delays of 1, 1 and 2 give starts of 0, 0.25 and 0.5. With no total delay every start is
        // 0, and update picks the last frame.
        a->splitTimes_.push_back(total > 0.f ? at / total : 0.f);
        at += f.delayUnits;
    }
    return autoreleased(a);
}

Animate* Animate::clone() const {
    return Animate::create(animation_->clone());
}

Animate* Animate::reverse() const {
    Animation* r = animation_->clone();
    std::reverse(r->frames_.begin(), r->frames_.end());
    return Animate::create(r);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shownFrame_ = -1;
    shownLoop_ = -1;
    originalFrame_.reset();
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        logWarn("Animate runs only on sprites; the node is left as it is");
        return;
    }
    // Read once per start: changing the flag while the action runs has no effect.
    if (animation_->getRestoreOriginalFrame()) originalFrame_ = sprite->getSpriteFrame();
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(target_); sprite && originalFrame_) {
        sprite->setSpriteFrame(originalFrame_.get());
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->frames_;
    if (!sprite || frames.empty()) return;
    const unsigned int loops = std::max(1u, animation_->getLoops());
    long loop = 0;
    long index = static_cast<long>(frames.size()) - 1;
    if (t < 1.f) {
        const double progress = static_cast<double>(t) * loops;
        // The epsilon counts progress that rounding left just below a loop boundary as the next
        // loop; the max then stops the remainder going negative.
        loop = static_cast<long>(std::floor(progress + kTimeEpsilon));
        const double within = std::max(0.0, progress - static_cast<double>(loop));
        // The last frame whose start has been reached.
        auto it = std::upper_bound(splitTimes_.begin(), splitTimes_.end(),
                                   static_cast<float>(within + kTimeEpsilon));
        // With starts 0, 0.25 and 0.5 and two loops, t = 0.7 gives progress 1.4: loop 1, 0.4 into
        // it. The first later start is 0.5, so frame 1 shows.
        index = std::max(0L, static_cast<long>(it - splitTimes_.begin()) - 1);
    } else {
        // Flooring the progress here would begin a further loop at frame 0 instead of ending on
        // the last frame.
        loop = static_cast<long>(loops) - 1;
    }
    if (index == shownFrame_ && loop == shownLoop_) return;
    shownFrame_ = index;
    shownLoop_ = loop;
    sprite->setSpriteFrame(frames[static_cast<size_t>(index)].frame.get());
}

}  // namespace engine
