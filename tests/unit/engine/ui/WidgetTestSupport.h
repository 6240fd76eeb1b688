#pragma once
// Widget tests: a running scene without a renderer, pictures registered as named sprite frames (no
// files needed), and fingers driven straight into the touch dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/events/TouchDispatcher.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"

namespace enginetest {

class WidgetTest : public DirectorTest {
  protected:
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        DirectorTest::TearDown();
    }

    // A solid picture of `w` × `h` known to the sprite-frame cache as `name`.
    static void addPicture(const std::string& name, int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 255);
        engine::Texture2D* tex = engine::Texture2D::createWithRGBA(rgba.data(), w, h);
        ASSERT_NE(tex, nullptr);
        engine::SpriteFrameCache::getInstance().addSpriteFrame(engine::SpriteFrame::createWithTexture(tex),
                                                               name);
    }

    engine::TouchDispatcher* touches() { return &engine::TouchDispatcher::getInstance(); }
    void down(float x, float y, int id = 0) { touches()->touchBegan(id, {x, y}); }
    void move(float x, float y, int id = 0) { touches()->touchMoved(id, {x, y}); }
    void up(float x, float y, int id = 0) { touches()->touchEnded(id, {x, y}); }
    void tap(float x, float y, int id = 0) {
        down(x, y, id);
        up(x, y, id);
    }
    // A straight drag in `steps` moves, one frame between moves.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 10, bool release = true, int id = 0) {
        down(from.x, from.y, id);
        for (int i = 1; i <= steps; ++i) {
            engine::Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            move(p.x, p.y, id);
            frames(1);
        }
        if (release) up(to.x, to.y, id);
    }
    // A listener on `parent` behind everything that counts the touches that reach it.
    int* addBackstop(engine::Node* parent) {
        auto* counter = new int(0);
        counters_.emplace_back(counter);
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [counter](engine::Touch*, engine::Event*) {
            ++*counter;
            return true;
        };
        touches()->addEventListenerWithSceneGraphPriority(l, parent);
        return counter;
    }

  private:
    std::vector<std::unique_ptr<int>> counters_;
};

}  // namespace enginetest
