// What a busy harvest screen costs per frame: coins and damage numbers move without allocating, and
// the whole set drawn offscreen shows every piece.
#include <cstdlib>
#include <filesystem>

#include "AllocationCount.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "DropsTestSupport.h"
#include "SceneTestSupport.h"
#include "engine/base/DataDir.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace {

using scenetest::HarvestTest;

class FrameCost : public HarvestTest {
  protected:
    long allocationsOver(int n) {
        const long before = allocationCount();
        frames(n);
        return allocationCount() - before;
    }
};

TEST_F(FrameCost, AHundredCoinsInFlightAllocateNothingPerFrame) {
    auto* particles = MVParticleManager::getInstance();
    layer->addChild(particles, 70);
    frames(10);
    const long idle = allocationsOver(30);

    // Fifty seeds flying and fifty acorns bouncing then waiting, with numbers rising.
    ShowGold flying = seeds(50);
    flying.direct = true;
    MVHarvestDrops::showGold(layer, flying);
    for (int i = 0; i < 5; ++i) {
        ShowGold bouncing = acorns(1000);
        bouncing.splitTen = true;
        MVHarvestDrops::showGold(layer, bouncing);
    }
    for (int i = 0; i < 20; ++i)
        particles->makeParticle(0, {{"value", i}, {"x", 100}, {"y", 850}});
    ASSERT_EQ(coinsInFlight().size(), 100u);
    frames(2);
    EXPECT_EQ(allocationsOver(30), idle);
    EXPECT_EQ(coinsInFlight().size(), 100u);  // none has arrived yet

    // Once paid, the next payouts take the same coins back.
    seconds(12);
    ASSERT_TRUE(coinsInFlight().empty());
    const size_t nodes = layer->getChildrenCount();
    MVHarvestDrops::showGold(layer, flying);
    for (int i = 0; i < 5; ++i) {
        ShowGold bouncing = acorns(1000);
        bouncing.splitTen = true;
        MVHarvestDrops::showGold(layer, bouncing);
    }
    EXPECT_EQ(coinsInFlight().size(), 100u);
    EXPECT_EQ(layer->getChildrenCount(), nodes);
}

class BusyPicture : public FrameCost, public testing::WithParamInterface<eMVLanguage> {
  protected:
    void SetUp() override {
        MVUtil::setLang(GetParam());
        FrameCost::SetUp();
    }
    void TearDown() override {
        FrameCost::TearDown();
        MVUtil::setLang(eMVLanguageJapanese);
    }
};

TEST_P(BusyPicture, EveryPieceIsDrawn) {
    const char* const names[] = {"ja", "en", "zh"};
    const std::string lang = names[GetParam()];
    std::unique_ptr<engine::Renderer> renderer = engine::createOffscreenRenderer(640, 1136);
    ASSERT_NE(renderer, nullptr);
    director->setRenderer(renderer.get());
    director->setClearColor(engine::Color4B(40, 90, 40, 255));
    auto* particles = MVParticleManager::getInstance();
    layer->addChild(particles, 70);

    MVTutorialManager::getInstance()->read(16);
    gm()->stageNum(21);
    MVBonusChara* cat = nullptr;
    MVHarvestDrops::checkBonusChara(layer, cat);
    ASSERT_NE(cat, nullptr);
    ShowGold request = acorns(500);
    request.splitTen = true;
    MVHarvestDrops::showGold(layer, request);
    ShowGold seedRequest = seeds(3);
    seedRequest.position = engine::Vec2(400, 700);
    MVHarvestDrops::showGold(layer, seedRequest);
    TreasureDrop treasure;
    treasure.amount = 500;
    treasure.position = engine::Vec2(450, 1000);
    MVHarvestDrops::showTreasure(layer, treasure);
    particles->makeParticle(1);
    frames(50);
    particles->makeParticle(0, {{"value", 123456}, {"x", 130}, {"y", 300}});
    particles->makeParticle(0, {{"value", 98765}, {"x", 480}, {"y", 200}, {"isParty", 1}, {"isCritical", 1}});
    frames(12);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    ASSERT_EQ(w, 640);
    auto drawnAt = [&](const engine::Vec2& p) {
        const int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);  // rows top first
        const uint8_t* px =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return !(px[0] == 40 && px[1] == 90 && px[2] == 40);
    };
    // Share of the box's pixels that are not the background.
    auto coverage = [&](const engine::Rect& box) {
        int drawn = 0, all = 0;
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1.f)
            for (float x = box.getMinX(); x < box.getMaxX(); x += 1.f, ++all)
                drawn += drawnAt(engine::Vec2(x, y)) ? 1 : 0;
        return all > 0 ? static_cast<double>(drawn) / all : 0.0;
    };
    EXPECT_TRUE(drawnAt(cat->charaSprite->getPosition()));
    // The numbers, in the language's font and units, fit the screen.
    for (int i = 0; i < 2; ++i) {
        const engine::Label* number = particles->labelPool[static_cast<size_t>(i)];
        EXPECT_EQ(number->getString(), pz_utils::formatText(i == 0 ? 123456 : 98765));
        const engine::Rect box = number->getBoundingBox();
        EXPECT_GT(coverage(box), 0.2);
        EXPECT_GT(box.getMinX(), 0.f);
        EXPECT_LT(box.getMaxX(), 640.f);
    }
    EXPECT_TRUE(drawnAt(treasures().at(0)->treasureSprite->getPosition()));
    for (MVCoin* coin : coinsInFlight())
        EXPECT_TRUE(drawnAt(coin->coinSprite->getPosition()));

    const std::string shot = engine::dataDirectory() + "/drops_" + lang + ".png";
    EXPECT_TRUE(renderer->saveScreenshot(shot));
    // Set GLIMMORA_TEST_SHOTS to a folder to keep the picture for a look.
    if (const char* keep = std::getenv("GLIMMORA_TEST_SHOTS")) {
        std::error_code ec;
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / ("drops_" + lang + ".png"),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BusyPicture,
                         testing::Values(eMVLanguageJapanese, eMVLanguageEnglish, eMVLanguageChinese));

}  // namespace

namespace {

// A tap every frame on a field where the friends pull, numbers rise and critical hits shake the
// screen: once the pools are warm, the frames cost (almost) no allocation.
class SteadyTapping : public SceneTest {
  protected:
    void tapTheField() {
        engine::InputEvent e;
        e.touchId = 0;
        e.designPoint = engine::Vec2(200.f, 560.f);
        e.type = engine::InputEvent::Type::TouchBegan;
        director()->dispatchInputEvent(e);
        e.type = engine::InputEvent::Type::TouchEnded;
        director()->dispatchInputEvent(e);
    }
    long allocationsOfTappedFrames(int n) {
        const long before = allocationCount();
        for (int i = 0; i < n; ++i) {
            gm()->enemyHp = gm()->enemyMaxHp;  // never harvested: the next stage is another scene
            tapTheField();
            frames(1);
        }
        return allocationCount() - before;
    }
};

TEST_F(SteadyTapping, ATapAFrameWithFriendsPullingAllocatesAlmostNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build makes every action afresh, so that a stale one is caught";
#endif
    startScene();
    // The fixture's own records would allocate; this test watches the scene alone.
    MVParticleManager::getInstance()->setRequestListener(nullptr);
    gm()->setNowCoin(1e12);
    for (int id = 1; id <= 4; ++id)
        gm()->partyLvUp(id);
    activate(5);  // critical hits most pulls: the shake runs again and again
    const int pullsBefore = friendPulls();
    const int shakesBefore = shakes;
    allocationsOfTappedFrames(240);  // four seconds of warm-up: every pool and buffer reaches its size

    auto& audio = engine::AudioEngine::getInstance();
    audio.clearRecordedCalls();
    const long steady = allocationsOfTappedFrames(240);
    // The silent backend of the tests keeps a record of every sound played (two allocations each:
    // the entry and its path), which a device's backend does not.
    const long sounds = static_cast<long>(audio.getRecordedCalls().size());
    EXPECT_GT(sounds, 60) << "the pulls were heard";
    EXPECT_GT(friendPulls() - pullsBefore, 4) << "the friends pulled";
    EXPECT_GT(shakes - shakesBefore, 100) << "critical hits shook the screen";
    EXPECT_EQ(busyTapEffects(), 3) << "the tap effects never rest";
    // Four seconds of tapping: a handful at most (a number's text grown past its buffer, a rare
    // picture change), where each tap used to cost over a hundred.
    EXPECT_LE(steady - 2 * sounds, 24)
        << steady << " allocations in 240 tapped frames, " << sounds << " sounds recorded";
}

}  // namespace
