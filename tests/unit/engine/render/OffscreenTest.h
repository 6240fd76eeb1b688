#pragma once
// A director drawing a 100 × 100 design area into a 100 × 100 offscreen renderer on black, for
// tests that look at the pixels of whole frames.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Renderer.h"
#include "tests/unit/engine/nodes/EngineTestSupport.h"
#include "tests/unit/engine/render/RenderTestSupport.h"

namespace rendertest {

class OffscreenTest : public enginetest::DirectorTest {
  protected:
    void SetUp() override {
        DirectorTest::SetUp();
        renderer = engine::createOffscreenRenderer(100, 100);
        ASSERT_NE(renderer, nullptr);
        director->setDesignResolutionSize(100, 100, engine::ResolutionPolicy::ShowAll);
        director->setRenderer(renderer.get());
        director->setClearColor(engine::Color4B{0, 0, 0, 255});
        scene->setContentSize(engine::Size(100, 100));
    }
    void TearDown() override {
        director->setRenderer(nullptr);
        DirectorTest::TearDown();
    }
    Frame drawFrame() {
        frames(1);
        Frame f;
        EXPECT_TRUE(f.read(*renderer));
        return f;
    }
    // The pixel under the middle of design point (x, y).
    engine::Color4B at(const Frame& f, float x, float y) const {
        return f.atDesign(*renderer, x + 0.5f, y + 0.5f);
    }

    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace rendertest
