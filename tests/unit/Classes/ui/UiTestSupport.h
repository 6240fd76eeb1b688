#pragma once
// A test scene for the HUD and the tab menu: the model fixture (fresh store, manager, tutorial and
// recorded events) plus the director, the generated pack, the layout values and taps at design
// points, with the HUD refreshed every frame as the harvest layer does.
#include <memory>
#include <string>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVUIGame.h"
#include "Classes/ui/MVUIMenu.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "tests/unit/Classes/model/ModelTestSupport.h"

class UiTest : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        Glimmora::game_height = 1136.f;
        Glimmora::ad_height = 100.f;
        director()->reset();
        director()->setDesignResolutionSize(640.f, 1136.f, engine::ResolutionPolicy::ShowAll);
        auto& files = engine::FileUtils::getInstance();
        files.setDefaultResourceRootPath(GLIMMORA_ASSET_DIR);
        files.setSearchPaths({"morvel"});
        setLanguage(eMVLanguageEnglish);
        listenTo({"pz_event_tab_select", "pz_event_open_map", "pz_event_open_setting",
                  "pz_event_visual_lv_changed"});
    }

    void TearDown() override {
        scene = nullptr;
        director()->reset();
        director()->setRenderer(nullptr);
        renderer.reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        ModelTest::TearDown();
        pz_utils::forgetFormatStyle();
    }

    static engine::Director* director() { return &engine::Director::getInstance(); }

    static void setLanguage(eMVLanguage lang) {
        MVUtil::setLang(lang);
        pz_utils::forgetFormatStyle();
    }

    // Draws frames into pixels from now on (label texts are only made when drawn).
    void drawOffscreen() {
        renderer = engine::createOffscreenRenderer(640, 1136);
        director()->setRenderer(renderer.get());
    }

    // A running scene holding the HUD (refreshed every frame) and the tab menu at the harvest
    // layer's z-orders.
    void buildScreen(bool withHud = true, bool withMenu = true) {
        scene = engine::Scene::create();
        if (withHud) {
            hud = MVUIGame::create();
            scene->addChild(hud, 100);
            scene->schedule([this](float) { hud->update(); }, 0.f, "hud");
        }
        if (withMenu) {
            menu = MVUIMenu::create();
            scene->addChild(menu, 200);
        }
        director()->runWithScene(scene);
        frames(1);
    }

    void frames(int n) { director()->stepFrames(n); }

    static void touch(engine::InputEvent::Type type, float x, float y) {
        engine::InputEvent event;
        event.type = type;
        event.touchId = 0;
        event.designPoint = engine::Vec2(x, y);
        director()->dispatchInputEvent(event);
    }
    void tap(float x, float y) {
        touch(engine::InputEvent::Type::TouchBegan, x, y);
        touch(engine::InputEvent::Type::TouchEnded, x, y);
        frames(1);
    }

    // The tutorial has introduced every tab and the skill bar.
    static void readTutorialUpTo(int k) {
        for (int i = 1; i <= k; ++i)
            MVTutorialManager::getInstance()->read(i);
    }

    std::vector<int> tabSelectValues() const {
        std::vector<int> values;
        for (const auto& e : eventsNamed("pz_event_tab_select"))
            values.push_back(e.value);
        return values;
    }

    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    // Path of the picture a sprite shows ("" without one).
    static std::string pictureOf(const engine::Node* node) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite != nullptr && sprite->getTexture() != nullptr ? sprite->getTexture()->getPath() : "";
    }

    engine::Scene* scene = nullptr;
    MVUIGame* hud = nullptr;
    MVUIMenu* menu = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
};
