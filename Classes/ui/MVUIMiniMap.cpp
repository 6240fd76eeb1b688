/*
 * Draws the current field as a strip walked from right to left, with a boss mark for each ten
 * stages and an icon for the pair. The end of the previous field shows at the right edge and the
 * start of the next one at the left. Positions come from the manager's stage counters whenever
 * they are needed: reload rebuilds the marks and puts the icon in place at once, while startRun
 * slides it there. winBoss changes a single mark and finds it by its index in stageMarks.
 */
#include "Classes/ui/MVUIMiniMap.h"

#include <algorithm>
#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace {

constexpr int kTextTrainingHint = 392;
// The strip runs from the field's first stage at x 224 to its big boss at x −206.
constexpr double kStripStart = 224.0;
constexpr double kStripLength = 430.0;

}  // namespace

MVUIMiniMap* MVUIMiniMap::create() {
    return MVUIHelpers::finishCreate(new MVUIMiniMap());
}

std::string MVUIMiniMap::fieldPicturePath(int field) {
    // A picture per row of the field table; further fields (laps after the last) start again.
    const int fields = std::max(1, static_cast<int>(mapTemplates.size()));
    // With 20 rows, field 7 uses picture 07 and field 23 uses 03. The lower bound of 1 on fields
    // keeps the remainder from dividing by zero when the table is empty.
    const int picture = field <= fields ? field : field % fields;
    char path[32];
    std::snprintf(path, sizeof path, "ui/stage/%02d.png", picture);
    return path;
}

bool MVUIMiniMap::init() {
    if (!Node::init()) return false;
    setName("MVUIMiniMap");
    const int field = MVGameManager::getInstance()->mapNum();

    prevFieldSprite = MVUIHelpers::makeSprite(fieldPicturePath(field - 1));
    prevFieldSprite->setName("prevField");
    // Just the 72 points next to the current field are shown. That field is placed from x -216;
    // the previous one continues it from 216 with its left end, and the next one ends at -216 with
    // its right end, 360 to 432.
    prevFieldSprite->setTextureRect(engine::Rect(0.f, 0.f, 72.f, 60.f));
    place(prevFieldSprite, Vec2::ANCHOR_BOTTOM_LEFT, 216.f, 11.f);
    addChild(prevFieldSprite, 0);

    fieldSprite = MVUIHelpers::makeSprite(fieldPicturePath(field));
    fieldSprite->setName("field");
    place(fieldSprite, Vec2::ANCHOR_BOTTOM_LEFT, -216.f, 11.f);
    addChild(fieldSprite, 0);

    nextFieldSprite = MVUIHelpers::makeSprite(fieldPicturePath(field + 1));
    nextFieldSprite->setName("nextField");
    nextFieldSprite->setTextureRect(engine::Rect(360.f, 0.f, 72.f, 60.f));
    place(nextFieldSprite, Vec2::ANCHOR_BOTTOM_RIGHT, -216.f, 11.f);
    addChild(nextFieldSprite, 0);

    playerIcon = MVUIHelpers::makeSprite("ui/stage/player.png");
    playerIcon->setName("playerIcon");
    place(playerIcon, Vec2::ANCHOR_BOTTOM_LEFT, calcPlayerX(), 10.f);
    addChild(playerIcon, 1);

    // Hidden until showTrainingLayer turns it on. At z 2 it covers the marks and the player icon
    // but stays under the frame at z 3.
    trainingLayer = engine::LayerColor::create(engine::Color4B(219, 189, 160, 230), 574.f, 59.f);
    trainingLayer->setName("trainingLayer");
    trainingLayer->setIgnoreAnchorPointForPosition(false);
    place(trainingLayer, Vec2::ANCHOR_MIDDLE_BOTTOM, 0.f, 12.f);
    trainingLayer->setVisible(false);
    engine::Sprite* dumbbell = MVUIHelpers::makeSprite("ui/stage/training.png");
    dumbbell->setPosition(92.f, 29.f);
    trainingLayer->addChild(dumbbell);
    engine::Label* hint =
        MVUIHelpers::makeLabel(MVUIHelpers::text(kTextTrainingHint), 22.f, MVUIHelpers::kBrown);
    hint->setName("hint");
    place(hint, Vec2::ANCHOR_MIDDLE_LEFT, 130.f, 29.f);
    // The hint has the panel's width right of the dumbbell; longer translations shrink to it.
    MVUIHelpers::shrinkToWidth(hint, 574.f - 130.f - 10.f);
    trainingLayer->addChild(hint);
    addChild(trainingLayer, 2);

    engine::Sprite* frame = MVUIHelpers::makeSprite("ui/stage/frame.png");
    frame->setName("frame");
    place(frame, Vec2::ANCHOR_MIDDLE_BOTTOM, 0.f, 0.f);
    addChild(frame, 3);

    reload();
    return true;
}

void MVUIMiniMap::reload() {
    MVGameManager* gm = MVGameManager::getInstance();
    const int field = gm->mapNum();
    prevFieldSprite->setTexture(fieldPicturePath(field - 1));
    fieldSprite->setTexture(fieldPicturePath(field));
    nextFieldSprite->setTexture(fieldPicturePath(field + 1));
    // The crops are set again after the textures, so the side pieces stay 72 wide whatever
    // rectangle the texture change leaves.
    prevFieldSprite->setTextureRect(engine::Rect(0.f, 0.f, 72.f, 60.f));
    nextFieldSprite->setTextureRect(engine::Rect(360.f, 0.f, 72.f, 60.f));

    // The old marks must leave the scene before the list is cleared, or they would stay visible
    // beneath the new ones.
    for (auto& mark : stageMarks)
        mark->removeFromParent();
    stageMarks.clear();

    // A volume of 40 gives 4 blocks and 5 marks, at x 224, 116.5, 9, -98.5 and -206. Mark 1 shows
    // its boss up to stage index 9 and counts as won from index 10.
    const int blocks = gm->getStageVolume() / 10;
    const int index = gm->stageIndex();
    for (int i = 0; i <= blocks; ++i) {
        const char* picture = "ui/stage/get.png";
        // Mark i stands for the boss at stage index 10 × i − 1; mark 0 for the previous field's end.
        if (i >= 1 && index < 10 * i)
            picture = i == blocks ? "ui/stage/boss_big.png" : "ui/stage/boss_middle.png";
        engine::Sprite* mark = MVUIHelpers::makeSprite(picture);
        mark->setName("stageMark");
        mark->setTag(i);
        // A field with fewer than ten stages has no blocks; its one mark goes to x 0 and the
        // division is skipped.
        const float x = blocks > 0 ? static_cast<float>(kStripStart - (kStripLength / blocks) * i) : 0.f;
        place(mark, Vec2::ANCHOR_MIDDLE_BOTTOM, x, 10.f);
        // Field 0 has no field before it, so its first mark is hidden. It still stays in the list,
        // because winBoss needs mark i at index i.
        if (i == 0) mark->setVisible(field != 0);
        addChild(mark, 0);
        stageMarks.emplace_back(mark);
    }
    playerIcon->stopAllActions();
    playerIcon->setPosition(calcPlayerX(), 10.f);
}

float MVUIMiniMap::calcPlayerX() const {
    MVGameManager* gm = MVGameManager::getInstance();
    const int volume = gm->getStageVolume();
    const double progress = volume > 0 ? static_cast<double>(gm->stageIndex()) / volume : 0.0;
    // Within a block of ten the icon steps 8.35 points a stage, then jumps past the block's boss mark.
    const double x =
        kStripStart - progress * kStripLength - (10 - static_cast<int>(gm->stageNum() % 10)) * 2.4;
    return static_cast<float>(x);
}

// The target is read when the run starts, so the manager must already be at the new stage.
// Stopping the earlier move keeps two of them from pulling at the icon.
void MVUIMiniMap::startRun(float duration) {
    playerIcon->stopAllActions();
    playerIcon->runAction(engine::MoveTo::create(duration, Vec2(calcPlayerX(), 10.f)));
}

void MVUIMiniMap::winBoss() {
    // Must run while the beaten boss is still the current stage: index 9 gives mark 1, but index
    // 10 would already give mark 2.
    const size_t at = static_cast<size_t>(MVGameManager::getInstance()->stageIndex() / 10 + 1);
    if (at >= stageMarks.size()) {
        engine::logWarn("MVUIMiniMap::winBoss: no boss mark at %zu", at);
        return;
    }
    engine::Sprite* mark = stageMarks[at].get();
    mark->setTexture("ui/stage/get.png");
    // The landing height is the fixed 10, not the mark's current y, so a second call during the
    // drop still ends on the strip.
    const Vec2 p(mark->getPositionX(), 10.f);
    mark->stopAllActions();
    mark->setPosition(p.x, p.y + 64.f);
    mark->runAction(engine::MoveTo::create(0.15f, p));
}

void MVUIMiniMap::showTrainingLayer(bool on) {
    if (trainingLayer->isVisible() != on) trainingLayer->setVisible(on);
}
