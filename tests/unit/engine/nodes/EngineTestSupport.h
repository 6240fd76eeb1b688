#pragma once
// Shared by the engine's logic tests: a running scene on a director without a renderer, and
// fixed-step frames.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace enginetest {

// Counts its deaths: for tests of when a node is released.
struct DyingNode : engine::Node {
    static DyingNode* create(int* deaths) {
        auto* d = new DyingNode();
        d->deaths = deaths;
        return engine::autoreleased(d);
    }
    ~DyingNode() override { ++*deaths; }
    int* deaths = nullptr;
};

class DirectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        director = &engine::Director::getInstance();
        director->reset();
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override { director->reset(); }
    void frames(int n) { director->stepFrames(n, 1.f / 60.f); }
    engine::Node* addNode() {
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        return n;
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
};

}  // namespace enginetest
