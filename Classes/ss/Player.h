#pragma once
// The animation player: a node that shows one animation of a registered file and advances it every
// frame while it is in the running scene. Its parts are child sprites under the player's origin,
// so the player's position, scale, rotation, z-order, visibility and opacity apply to all of them.
//
//     ss::DataRegistry::getInstance().addData("effect/tap/tap.ssbp");
//     auto* tap = ss::Player::create();
//     tap->setData("tap");
//     tap->setEndOfPlayCallback([](ss::Player* p) { p->stop(); p->releaseAnimation(); });
//     tap->play("tap_01/anime_1", 1);
//
// A missing data name or animation is logged once and plays nothing (no end-of-play callback).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/ss/AnimationData.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace ss {

class Player : public engine::Node {
  public:
    using EndOfPlayCallback = std::function<void(Player*)>;

    // Bound to the shared registry; shows nothing until it plays.
    static Player* create();
    bool init() override;

    // Data by name from the registry; releases the current animation. An unknown name leaves the
    // player without data (logged once).
    void setData(const std::string& dataName);
    const std::string& getDataName() const { return dataName_; }

    // `animation` is "pack/name" ("wait/anime_1"). `loop`: 0 (or less) plays forever, n plays n times.
    // `startFrame` is where the first play begins (clamped to the animation); later plays start at 0.
    void play(const std::string& animation, int loop = 0, int startFrame = 0);
    // Changes the loop count of the current (and next) play; plays already finished still count.
    void setLoop(int loop);
    int getLoop() const { return loop_; }
    // Called once, with the player, when a finite loop count is used up. It may play, stop, release
    // or remove the player.
    void setEndOfPlayCallback(EndOfPlayCallback callback) { endCallback_ = std::move(callback); }

    // Holds the current frame; no callback.
    void stop();
    // Continues an animation held by stop() (not one that has used up its loops).
    void resumeAnimation();
    // Stops and removes the parts; the current pack and animation names become empty.
    void releaseAnimation();
    // Also forgets the data.
    void releaseData();

    // "wait" and "anime_1" while "wait/anime_1" is set; empty when nothing is set.
    const std::string& getCurrentPackName() const { return packName_; }
    const std::string& getCurrentAnimationName() const { return animationName_; }
    bool isPlaying() const { return playing_; }
    // Position in the current play, in frames (fractional), and the animation's length.
    float getFrame() const { return frame_; }
    int getFrameCount() const { return animation_ ? animation_->frames : 0; }
    float getFps() const { return animation_ ? animation_->fps : 0.f; }
    // Plays finished so far of the current animation.
    int getLoopsDone() const { return loopsDone_; }
    // The part sprites now shown (for tests and tools), back to front.
    size_t getPartCount() const { return parts_.size(); }
    engine::Sprite* getPart(size_t i) const { return i < parts_.size() ? parts_[i].get() : nullptr; }

    void update(float dt) override;
    void onEnter() override;

  protected:
    Player() = default;
    ~Player() override;

  private:
    void buildParts();
    void removeParts();
    void dropSpareParts();
    void applyFrame();
    engine::Texture2D* textureFor(int image);

    std::shared_ptr<const DataPack> data_;
    std::string dataName_;
    const AnimationData* animation_ = nullptr;  // inside data_
    std::string packName_;
    std::string animationName_;
    // Textures per image index of data_, loaded on first use (nullptr for a missing picture).
    std::vector<engine::RefPtr<engine::Texture2D>> textures_;
    std::vector<bool> texturesLoaded_;

    engine::RefPtr<engine::Node> root_;  // holds the part sprites, child of the player at z 0
    std::vector<engine::RefPtr<engine::Sprite>> parts_;
    // Part sprites of an earlier play, hidden under root_ and taken again by the next play: a
    // character flinching at every tap switches animations without making nodes.
    std::vector<engine::RefPtr<engine::Sprite>> spareParts_;
    static constexpr size_t kMaxSpareParts = 64;
    std::vector<int> shownImage_;

    float frame_ = 0.f;
    int loop_ = 0;
    int loopsDone_ = 0;
    bool playing_ = false;
    bool stopped_ = false;  // by stop(): resumable
    EndOfPlayCallback endCallback_;
};

}  // namespace ss
