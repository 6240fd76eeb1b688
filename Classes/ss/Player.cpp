#include "Classes/ss/Player.h"

#include <algorithm>
#include <cmath>

#include "Classes/ss/DataRegistry.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace ss {

Player* Player::create() {
    auto* p = new Player();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

Player::~Player() = default;

bool Player::init() {
    if (!Node::init()) return false;
    root_ = engine::Node::create();
    if (!root_) return false;
    addChild(root_.get(), 0);
    scheduleUpdate();
    return true;
}

void Player::onEnter() {
    Node::onEnter();
    // A removal with cleanup drops the update; a player put back into a scene keeps playing.
    scheduleUpdate();
}

void Player::setData(const std::string& dataName) {
    releaseAnimation();
    auto data = DataRegistry::getInstance().getData(dataName);
    if (!data) {
        engine::logOnce("ss-unknown-data:" + dataName, "animation: no data named \"" + dataName + "\"");
        releaseData();
        return;
    }
    if (data != data_) {
        data_ = std::move(data);
        textures_.assign(data_->images.size(), nullptr);
        texturesLoaded_.assign(data_->images.size(), false);
    }
    dataName_ = dataName;
}

void Player::play(const std::string& animation, int loop, int startFrame) {
    releaseAnimation();
    loop_ = std::max(loop, 0);
    if (!data_) {
        engine::logOnce("ss-play-nodata:" + animation,
                        "animation: \"" + animation + "\" played without data; nothing shown");
        return;
    }
    const AnimationData* found = data_->find(animation);
    if (!found) {
        engine::logOnce("ss-unknown-anim:" + dataName_ + ":" + animation,
                        "animation: \"" + dataName_ + "\" has no animation \"" + animation + "\"");
        return;
    }
    animation_ = found;
    packName_ = found->pack;
    animationName_ = found->name;
    frame_ = static_cast<float>(std::clamp(startFrame, 0, found->frames - 1));
    loopsDone_ = 0;
    playing_ = true;
    stopped_ = false;
    buildParts();
    applyFrame();
}

void Player::setLoop(int loop) {
    loop_ = std::max(loop, 0);
}

void Player::stop() {
    if (playing_) stopped_ = true;
    playing_ = false;
}

void Player::resumeAnimation() {
    if (stopped_ && animation_) playing_ = true;
    stopped_ = false;
}

void Player::releaseAnimation() {
    playing_ = false;
    stopped_ = false;
    animation_ = nullptr;
    packName_.clear();
    animationName_.clear();
    frame_ = 0.f;
    loopsDone_ = 0;
    removeParts();
}

void Player::releaseData() {
    releaseAnimation();
    dropSpareParts();
    data_.reset();
    dataName_.clear();
    textures_.clear();
    texturesLoaded_.clear();
}

void Player::update(float dt) {
    if (!playing_ || !animation_) return;
    if (!std::isfinite(dt)) {
        engine::logOnce("ss-dt:" + animation_->fullName(),
                        "ss::Player: ignoring a non-finite time step for " + animation_->fullName());
        return;
    }
    if (dt <= 0.f) return;
    const double frames = animation_->frames;
    double pos = frame_ + static_cast<double>(dt) * animation_->fps;
    bool finished = false;
    if (pos >= frames) {
        double wraps = std::floor(pos / frames);
        if (loop_ > 0 && loopsDone_ + wraps >= loop_) {
            loopsDone_ = loop_;
            pos = frames - 1;  // the last frame stays on show
            finished = true;
        } else {
            loopsDone_ = static_cast<int>(std::min<double>(loopsDone_ + wraps, 1e9));
            // fmod, not pos - wraps * frames: exact however large the step.
            pos = std::fmod(pos, frames);
        }
    }
    frame_ = static_cast<float>(pos);
    applyFrame();
    if (!finished) return;
    playing_ = false;
    if (!endCallback_) return;
    // The callback may release or remove this player, or replace itself.
    engine::RefPtr<Player> keep(this);
    EndOfPlayCallback callback = endCallback_;
    callback(this);
}

void Player::buildParts() {
    removeParts();
    if (root_->getParent() != this) {
        // Someone removed every child of the player; the parts' holder comes back.
        root_->removeFromParentAndCleanup(true);
        addChild(root_.get(), 0);
    }
    // Spares someone took out of root_ are not ours to reuse.
    spareParts_.erase(std::remove_if(spareParts_.begin(), spareParts_.end(),
                                     [this](const engine::RefPtr<engine::Sprite>& p) {
                                         if (p->getParent() == root_.get() && p->getChildrenCount() == 0)
                                             return false;
                                         p->removeFromParentAndCleanup(true);
                                         return true;
                                     }),
                      spareParts_.end());
    // Spares are taken from the front, so a part keeps its sprite from one play to the next.
    size_t spare = 0;
    for (size_t i = 0; i < animation_->parts.size(); ++i) {
        const PartData& pd = animation_->parts[i];
        engine::Sprite* s = nullptr;
        if (spare < spareParts_.size()) {
            s = spareParts_[spare++].get();
            // What a new sprite would have, before the first frame sets the rest.
            s->setTexture(static_cast<engine::Texture2D*>(nullptr));
            s->setTextureRect(engine::Rect::ZERO);
            s->setPosition(0.f, 0.f);
            s->setScaleX(1.f);
            s->setScaleY(1.f);
            s->setRotation(0.f);
            s->setOpacity(255);
            s->setLocalZOrder(static_cast<int>(i));
        } else {
            s = engine::Sprite::create();
            if (!s) continue;
            root_->addChild(s, static_cast<int>(i));
        }
        s->setAnchorPoint(engine::Vec2(pd.anchorX, pd.anchorY));
        if (s->getName() != pd.name) s->setName(pd.name);
        s->setVisible(false);
        parts_.emplace_back(s);
        shownImage_.push_back(-2);
    }
    // Those left over stay hidden for a longer animation later (tap effects switch between a few).
    spareParts_.erase(spareParts_.begin(), spareParts_.begin() + static_cast<std::ptrdiff_t>(spare));
    while (spareParts_.size() > kMaxSpareParts) {
        spareParts_.back()->removeFromParentAndCleanup(true);
        spareParts_.pop_back();
    }
}

void Player::removeParts() {
    // Parts still under root_ wait hidden for the next play; any taken away by someone are dropped.
    // In front of older spares, in part order: the next play gives each part its sprite back.
    size_t kept = 0;
    for (auto& p : parts_) {
        if (p->getParent() == root_.get() && p->getChildrenCount() == 0 &&
            p->getNumberOfRunningActions() == 0) {
            p->setVisible(false);
            spareParts_.insert(spareParts_.begin() + static_cast<std::ptrdiff_t>(kept++), std::move(p));
        } else {
            p->removeFromParentAndCleanup(true);
        }
    }
    parts_.clear();
    shownImage_.clear();
}

void Player::dropSpareParts() {
    for (auto& p : spareParts_)
        p->removeFromParentAndCleanup(true);
    spareParts_.clear();
}

engine::Texture2D* Player::textureFor(int image) {
    if (image < 0 || static_cast<size_t>(image) >= textures_.size()) return nullptr;
    size_t k = static_cast<size_t>(image);
    if (!texturesLoaded_[k]) {
        texturesLoaded_[k] = true;
        textures_[k] = engine::TextureCache::getInstance().addImage(data_->images[k]);
    }
    return textures_[k].get();
}

void Player::applyFrame() {
    if (!animation_) return;
    for (size_t i = 0; i < parts_.size(); ++i) {
        engine::Sprite* s = parts_[i].get();
        PartState st = animation_->evaluate(i, frame_);
        if (st.image != shownImage_[i]) {
            shownImage_[i] = st.image;
            engine::Texture2D* tex = textureFor(st.image);
            s->setTexture(tex);
            s->setTextureRect(tex ? engine::Rect(engine::Vec2::ZERO, tex->getContentSize())
                                  : engine::Rect::ZERO);
        }
        bool shown = s->getTexture() != nullptr && st.opacity > 0.f;
        s->setVisible(shown);
        if (!shown) continue;
        s->setPosition(st.x, st.y);
        s->setScaleX(st.scaleX);
        s->setScaleY(st.scaleY);
        s->setRotation(st.rotation);
        s->setOpacity(static_cast<uint8_t>(std::lround(st.opacity)));
    }
}

}  // namespace ss
