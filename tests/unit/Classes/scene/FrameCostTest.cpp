// What a busy harvest screen costs per frame: coins and damage numbers move without allocating, and
// the whole set drawn offscreen shows every piece.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "Classes/scene/MVParticleManager.h"
#include "SceneTestSupport.h"
#include "engine/base/DataDir.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of this test program (other tests here are unaffected by it).
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using scenetest::HarvestTest;

class FrameCost : public HarvestTest {
  protected:
    long allocationsOver(int n) {
        const long before = allocations.load();
        frames(n);
        return allocations.load() - before;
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

TEST_F(FrameCost, TheBusySceneDrawsEveryPiece) {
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
    particles->makeParticle(0, {{"value", 123456}, {"x", 100}, {"y", 850}});
    particles->makeParticle(0, {{"value", 98765}, {"x", 200}, {"y", 800}, {"isParty", 1}, {"isCritical", 1}});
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
    EXPECT_TRUE(drawnAt(cat->charaSprite->getPosition()));
    EXPECT_TRUE(drawnAt(treasures().at(0)->treasureSprite->getPosition()));
    for (MVCoin* coin : coinsInFlight())
        EXPECT_TRUE(drawnAt(coin->coinSprite->getPosition()));

    const std::string shot = engine::dataDirectory() + "/drops.png";
    EXPECT_TRUE(renderer->saveScreenshot(shot));
    // Set GLIMMORA_TEST_SHOTS to a folder to keep the picture for a look.
    if (const char* keep = std::getenv("GLIMMORA_TEST_SHOTS")) {
        std::error_code ec;
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "drops.png",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
}

}  // namespace
