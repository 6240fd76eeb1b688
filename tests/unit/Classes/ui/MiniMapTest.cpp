// The mini map: where the pair's icon stands for each stage, the boss marks, the field pictures
// and the training panel.
#include <gtest/gtest.h>

#include "Classes/ui/MVUIMiniMap.h"
#include "tests/unit/Classes/ui/UiTestSupport.h"

namespace {

// Puts the game at a chosen stage by writing the manager's fields, then compares the map's nodes
// with positions and pictures worked out by hand. A field has 40 stages in four blocks of ten, and
// progress runs from right to left, so x falls as the stage rises. The map does not follow those
// writes by itself: it reads them when created, on reload and when a walk or a boss win starts.
// Tests of movement also need the map in a running scene, where frames advance it.
class MiniMap : public UiTest {
  protected:
    // Sets the three fields together because they must agree: stage 45 is map 1, index 5.
    void atStage(unsigned stage) {
        gm()->stage = stage;
        gm()->map = int(stage / 40);
        gm()->index = int(stage % 40);
    }
    // A hidden mark is reported as "hidden" whatever picture it has. For the others the folders
    // are cut off; a path without a slash stays whole, since npos + 1 wraps to 0.
    std::vector<std::string> markPictures(MVUIMiniMap* map) {
        std::vector<std::string> pictures;
        for (auto& mark : map->stageMarks) {
            std::string path = pictureOf(mark.get());
            pictures.push_back(mark->isVisible() ? path.substr(path.rfind('/') + 1) : "hidden");
        }
        return pictures;
    }
};

TEST_F(MiniMap, PlayerIconStepsThroughEachBlockAndJumpsPastItsBoss) {
    auto* map = MVUIMiniMap::create();
    ASSERT_NE(map, nullptr);
    struct Case {
        int index;
        // Each block starts 107.5 further left than the last and each stage in it moves 8.35.
        // Index 19 is 200 - 107.5 - 9 × 8.35 = 17.35. From 9 to 10 the step is 32.35, which
        // carries the icon over the mark at 116.5.
        float x;
    } cases[] = {{0, 200.f},  {1, 191.65f},  {9, 124.85f},  {10, 92.5f},   {19, 17.35f},
                 {20, -15.f}, {29, -90.15f}, {30, -122.5f}, {39, -197.65f}};
    // The same numbers must hold in both fields, so the field itself adds no shift.
    for (int field : {0, 3}) {
        for (const auto& c : cases) {
            atStage(unsigned(field * 40 + c.index));
            EXPECT_NEAR(map->calcPlayerX(), c.x, 1e-4) << "field " << field << " index " << c.index;
        }
    }
    atStage(45);
    map->reload();
    EXPECT_FLOAT_EQ(map->playerIcon->getPositionX(), map->calcPlayerX());
}

TEST_F(MiniMap, BossMarksFollowTheStageIndexAlone) {
    struct Case {
        unsigned stage;
        // Mark 0 is the boss of the field before, so it is hidden in field 0 and beaten in any
        // later one. Marks 1 to 3 turn at index 10, 20 and 30. The big boss still stands at index
        // 39, the stage where it is fought.
        std::vector<std::string> marks;  // right to left
    } cases[] = {
        {0, {"hidden", "boss_middle.png", "boss_middle.png", "boss_middle.png", "boss_big.png"}},
        {9, {"hidden", "boss_middle.png", "boss_middle.png", "boss_middle.png", "boss_big.png"}},
        {10, {"hidden", "get.png", "boss_middle.png", "boss_middle.png", "boss_big.png"}},
        {40 + 20, {"get.png", "get.png", "get.png", "boss_middle.png", "boss_big.png"}},
        {40 + 39, {"get.png", "get.png", "get.png", "get.png", "boss_big.png"}},
    };
    for (const auto& c : cases) {
        atStage(c.stage);
        auto* map = MVUIMiniMap::create();  // as after a restart
        EXPECT_EQ(markPictures(map), c.marks) << c.stage;
        // Reloading in place must give the same marks as creating the map afresh.
        map->reload();
        EXPECT_EQ(markPictures(map), c.marks) << "reloaded at " << c.stage;
        ASSERT_EQ(map->stageMarks.size(), 5u);
        // The marks are 107.5 apart, the same as the blocks, and each is 24 to the right of where
        // the next block's first stage puts the icon.
        const float xs[] = {224.f, 116.5f, 9.f, -98.5f, -206.f};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(map->stageMarks[i]->getPositionX(), xs[i]);
    }
}

TEST_F(MiniMap, BeatenBossTurnsItsMarkIntoAGotMarkWithADrop) {
    atStage(40 + 19);
    auto* map = MVUIMiniMap::create();
    scene = engine::Scene::create();
    scene->addChild(map);
    director()->runWithScene(scene);
    // Called while the stage is still the boss's own: index 19 picks mark 19 / 10 + 1 = 2, and
    // index 39 below picks mark 4.
    map->winBoss();
    engine::Sprite* mark = map->stageMarks[2].get();
    EXPECT_TRUE(endsWith(pictureOf(mark), "ui/stage/get.png"));
    // The picture changes at once, but the mark begins 64 points above its place at 10 and comes
    // down over the following frames.
    EXPECT_FLOAT_EQ(mark->getPositionY(), 74.f);
    frames(12);
    EXPECT_FLOAT_EQ(mark->getPositionY(), 10.f);
    EXPECT_FLOAT_EQ(mark->getPositionX(), 9.f);

    atStage(40 + 39);
    map->winBoss();
    EXPECT_TRUE(endsWith(pictureOf(map->stageMarks[4].get()), "ui/stage/get.png"));
}

TEST_F(MiniMap, FieldsPastTwentyCycleThroughThePictures) {
    struct Case {
        int field;
        const char *prev, *current, *next;
    } cases[] = {
        {0, "ui/stage/-1.png", "ui/stage/00.png", "ui/stage/01.png"},
        {20, "ui/stage/19.png", "ui/stage/20.png", "ui/stage/01.png"},
        {21, "ui/stage/20.png", "ui/stage/01.png", "ui/stage/02.png"},
        {41, "ui/stage/00.png", "ui/stage/01.png", "ui/stage/02.png"},
    };
    for (const auto& c : cases) {
        atStage(unsigned(c.field) * 40);
        auto* map = MVUIMiniMap::create();
        EXPECT_TRUE(endsWith(pictureOf(map->prevFieldSprite), c.prev))
            << c.field << pictureOf(map->prevFieldSprite);
        EXPECT_TRUE(endsWith(pictureOf(map->fieldSprite), c.current)) << c.field;
        EXPECT_TRUE(endsWith(pictureOf(map->nextFieldSprite), c.next)) << c.field;
        // Only the neighbours' near ends show.
        EXPECT_TRUE(map->prevFieldSprite->getTextureRect() == engine::Rect(0.f, 0.f, 72.f, 60.f));
        EXPECT_TRUE(map->nextFieldSprite->getTextureRect() == engine::Rect(360.f, 0.f, 72.f, 60.f));
        EXPECT_FLOAT_EQ(map->fieldSprite->getTextureRect().size.width, 432.f);
    }
}

TEST_F(MiniMap, WalkMovesTheIconAndTrainingCoversItButNotTheFrame) {
    atStage(3);
    auto* map = MVUIMiniMap::create();
    scene = engine::Scene::create();
    scene->addChild(map);
    director()->runWithScene(scene);
    // The stage moves on first, because the walk heads for the place of the stage that is current
    // when it starts.
    atStage(4);
    map->startRun(0.5f);
    // Fifteen frames catch the icon still under way; the twenty after them are enough for it to
    // arrive.
    frames(15);
    const float halfway = map->playerIcon->getPositionX();
    EXPECT_LT(halfway, 224.f - 3.f * 8.35f - 1.f);
    EXPECT_GT(halfway, map->calcPlayerX());
    frames(20);
    EXPECT_FLOAT_EQ(map->playerIcon->getPositionX(), map->calcPlayerX());

    map->showTrainingLayer(true);
    EXPECT_TRUE(map->trainingLayer->isVisible());
    // A higher order is drawn later, so the panel covers the icon and the frame stays on top of
    // both.
    EXPECT_GT(map->trainingLayer->getLocalZOrder(), map->playerIcon->getLocalZOrder());
    EXPECT_LT(map->trainingLayer->getLocalZOrder(), map->getChildByName("frame")->getLocalZOrder());
    map->showTrainingLayer(false);
    EXPECT_FALSE(map->trainingLayer->isVisible());
}

}  // namespace
