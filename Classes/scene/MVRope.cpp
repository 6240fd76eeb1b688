/*
 * Draws the rope of one row and fits it to the friends hired there. init() creates every sprite
 * once, and reload() then only shows, hides and repositions them. Each update() passes the settled
 * state from the game manager to changeState(), which fades the segments and the knot, while
 * move() slides and fades the whole line. homePosition links these: lengths are measured from it
 * and move() ends at it.
 */
#include "Classes/scene/MVRope.h"

#include <algorithm>
#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/shell/Glimmora.h"
#include "engine/actions/Actions.h"

namespace {

constexpr float kLineX = 230.f;
constexpr float kKnotSlack = 60.f;  // the knot stops this short of the farthest friend
constexpr float kShortestKnot = 10.f;
constexpr float kFadeSeconds = 0.3f;

// Vertical nudge of each row's stake (rows 0–5; row 2 has no rope).
constexpr float kStakeDy[] = {-3.f, -4.f, 0.f, 3.f, 4.f, 1.f};

// Falls back to an empty sprite, so that the callers can use the result without a test.
engine::Sprite* spriteOr(const char* path) {
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

// The first template of the row sets the height; a row without one gives 0.
float firstFriendY(int row) {
    for (const MVPartyTemplate& friendRow : partyTemplates)
        if (friendRow.row == row) return friendRow.position.y;
    return 0.f;
}

}  // namespace

MVRope* MVRope::create(int row) {
    auto* rope = new MVRope();
    if (rope->init(row)) {
        rope->autorelease();
        return rope;
    }
    delete rope;
    return nullptr;
}

bool MVRope::init(int r) {
    if (!Node::init()) return false;
    row = r;
    setName("rowRope");
    setTag(row);

    lineNode = engine::Node::create();
    lineNode->setName("line");
    lineNode->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    // move() fades this node alone, and the wedge, segments and knot follow only because opacity
    // is passed down.
    lineNode->setCascadeOpacityEnabled(true);
    lineNode->setPosition(kLineX, Glimmora::ad_height + firstFriendY(row) - 81.f);
    addChild(lineNode, 1);
    // Remembered because move() displaces the line; reload() measures from here and stays correct
    // even during a move.
    homePosition = lineNode->getPosition();

    char stakePath[32];
    std::snprintf(stakePath, sizeof stakePath, "chara/rope/new/%02d.png", row);
    stakeSprite = spriteOr(stakePath);
    stakeSprite->setName("stake");
    stakeSprite->setAnchorPoint(row <= 1 ? engine::Vec2(0.f, 0.f) : engine::Vec2(0.f, 1.f));
    // Rows outside the table get no nudge instead of reading past its end.
    const float dy = row >= 0 && row < 6 ? kStakeDy[row] : 0.f;
    stakeSprite->setPosition(103.f, Glimmora::ad_height + 545.f + dy);
    addChild(stakeSprite, 0);

    engine::Sprite* wedge = spriteOr("chara/rope/kusabi.png");
    wedge->setName("wedge");
    wedge->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    wedge->setPosition(0.f, 0.f);
    lineNode->addChild(wedge);

    float x = wedge->getContentSize().width;
    for (int i = 0; i < kSegmentCount; ++i) {
        engine::Sprite* segment = spriteOr("chara/rope/front00.png");
        segment->setName("segment");
        segment->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        segment->setPosition(x, 0.f);
        segment->setVisible(false);
        lineNode->addChild(segment);
        segments.emplace_back(segment);
        x += segment->getContentSize().width;
    }
    endKnot = spriteOr("chara/rope/end00.png");
    endKnot->setName("knot");
    endKnot->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    endKnot->setPosition(x, 0.f);
    lineNode->addChild(endKnot);

    // Comes last because it uses the segments, the knot and homePosition.
    reload();
    return true;
}

void MVRope::reload() {
    // Reach is the distance from the line's left end to the farthest friend of this row with a
    // level above 0. A friend at or left of that end doesn't count, so the row may stay empty.
    float reach = 0.f;
    for (const MVPartyData& member : MVGameManager::getInstance()->partyList) {
        if (member.id < 1 || member.row != row || member.level <= 0) continue;
        reach = std::max(reach, member.position.x - homePosition.x);
    }
    isEmpty = reach <= 0.f;
    lineNode->setVisible(!isEmpty);
    stakeSprite->setVisible(!isEmpty);

    float x = 0.f;
    float w = kShortestKnot;
    // Segments are shown until the left edge of the last one shown reaches the limit. With
    // segments 120 wide starting at 30 and a reach of 300, the limit is 240: those at 30, 150 and
    // 270 are shown, the fourth is hidden, and the knot goes to 270 + 120 = 390. With a reach of
    // 60 or less the knot sits at 10.
    if (reach - kKnotSlack > 0.f) {
        for (auto& segment : segments) {
            w = segment->getContentSize().width;
            if (x < reach - kKnotSlack) {
                segment->setVisible(true);
                x = segment->getPositionX();
            } else {
                segment->setVisible(false);
            }
        }
    }
    endKnot->setPosition(x + w, 0.f);
}

void MVRope::update(float) {
    const bool settled = MVGameManager::getInstance()->isSettled;
    stakeSprite->setVisible(!isEmpty && !settled);
    changeState(settled ? 1 : 0);
}

// Called every frame. State 0 sets full opacity each time, but state 1 acts only on entry, as
// restarting the fade each frame would keep it from finishing.
void MVRope::changeState(int state) {
    if (state == 0) {
        if (fadeState == 1) {
            // A fade still running would lower the opacity again after it is restored below.
            endKnot->stopAllActions();
            for (auto& segment : segments)
                segment->stopAllActions();
        }
        endKnot->setOpacity(255);
        endKnot->setVisible(true);
        for (auto& segment : segments)
            segment->setOpacity(255);
    } else if (state == 1 && fadeState != 1) {
        endKnot->runAction(engine::FadeOut::create(kFadeSeconds));
        for (auto& segment : segments)
            segment->runAction(engine::FadeOut::create(kFadeSeconds));
    }
    fadeState = state;
}

void MVRope::move(float duration) {
    // t is 0.3 of the duration: for 1 s, 0.3 s out, 0.4 s unseen and 0.3 s back. From home the
    // line goes 200 right, jumps 500 left to home − 300, and returns from the left. MoveTo is
    // absolute, so it ends at home wherever it started.
    const float t = (duration - 0.4f * duration) / 2.f;
    lineNode->stopAllActions();
    lineNode->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeOut::create(t),
                              engine::MoveBy::create(t, engine::Vec2(200.f, 0.f))),
        engine::MoveBy::create(0.f, engine::Vec2(-500.f, 0.f)), engine::DelayTime::create(0.4f * duration),
        engine::Spawn::create(engine::FadeIn::create(t), engine::MoveTo::create(t, homePosition))));
}
