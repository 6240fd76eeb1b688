#pragma once
// Frame animation: an `Animation` is a list of sprite frames, each shown for a number of delay
// units (delayPerUnit seconds each), played `loops` times; `Animate` plays it on a sprite.
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/assets/SpriteFrame.h"

namespace engine {

class Sprite;

class Animation : public Ref {
  public:
    static Animation* create();
    // Every frame shown for `delayPerUnit` seconds.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit = 0.f, unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.f);
    // A whole picture file as the next frame; a missing file is logged and skipped.
    void addSpriteFrameWithFile(const std::string& filename);
    size_t getFrameCount() const { return frames_.size(); }
    SpriteFrame* getFrame(size_t i) const { return i < frames_.size() ? frames_[i].frame.get() : nullptr; }

    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned int loops) { loops_ = loops; }
    unsigned int getLoops() const { return loops_; }
    // Put the sprite's own frame back when the animation ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    float getTotalDelayUnits() const;
    // One loop.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    Animation* clone() const;

  protected:
    Animation() = default;

  private:
    friend class Animate;
    struct Frame {
        RefPtr<SpriteFrame> frame;
        float delayUnits = 1.f;
    };
    std::vector<Frame> frames_;
    float delayPerUnit_ = 0.f;
    unsigned int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }

  protected:
    RefPtr<Animation> animation_;
    std::vector<float, actionpool::Allocator<float>>
        splitTimes_;  // start of each frame within one loop, 0 … 1
    RefPtr<SpriteFrame> originalFrame_;
    long shownFrame_ = -1;
    long shownLoop_ = -1;
};

}  // namespace engine
