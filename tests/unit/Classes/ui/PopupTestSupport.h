/*
 * Gives each popup test a freshly reset engine with one running scene and tears it down
 * afterwards. A request travels as a synchronous event: request() raises it, the listener set up
 * in start() builds the popup and puts it on the layer, and the caller gets back whatever the
 * layer gained. Taps act at once, while fades and the release of dropped popups move only when
 * frames() steps the director. The layer and the list of requested types are shared by the
 * listener, the helpers and the tests.
 */
#pragma once
// A harvest layer stand-in for popup tests: the running scene holds one layer that turns every
// "pz_event_show_popup" into its popup through MVPopupDispatch and adds it at the table's z-order,
// drawn offscreen from the generated pack. Taps and frames go through the engine as the runner's do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/scene/MVPopupDispatch.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/pz_utils.h"
#include "Classes/ui/MVPopupBase.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/MessageBox.h"
#include "tests/support/NodeSearch.h"
#include "tests/unit/Classes/shell/HostTestSupport.h"
#include "tests/unit/Classes/ui/PopupRequests.h"

// The language's code in test messages and screenshot names.
inline std::string langName(eMVLanguage lang) {
    // Any value other than Japanese or English comes out as "zh".
    return lang == eMVLanguageJapanese ? "ja" : lang == eMVLanguageEnglish ? "en" : "zh";
}

class PopupTest : public ::testing::Test {
  protected:
    void SetUp() override { start(eMVLanguageEnglish); }

    // Fixtures that run per language call this from their own SetUp instead of the base one. A
    // second call needs stop() first: the listener id would be overwritten and the earlier
    // listener could no longer be removed.
    void start(eMVLanguage lang) {
        director = &engine::Director::getInstance();
        director->reset();
        auto& files = engine::FileUtils::getInstance();
        files.setDefaultResourceRootPath(GLIMMORA_ASSET_DIR);
        files.setSearchPaths({"morvel"});
        engine::AudioEngine::getInstance().setBackend(engine::createSilentAudioBackend());
        engine::MessageBox::setHeadless(true);
        engine::MessageBox::clearShown();
        host = std::make_shared<RecordingHost>();
        host->shareAnswer = false;
        glimmora::setHost(host);
        MVUtil::setLang(lang);
        pz_utils::forgetFormatStyle();
        // Set before any popup is built; with these values the dimmer spans y 100 to 1136 and
        // leaves the strip below it clear.
        Glimmora::game_height = 1136.f;
        Glimmora::ad_height = 100.f;

        renderer = engine::createOffscreenRenderer(640, 1136);
        // Leaves start() only. When it fails inside SetUp, GoogleTest skips the test body but
        // still runs TearDown.
        ASSERT_NE(renderer, nullptr);
        director->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::ShowAll);
        director->setRenderer(renderer.get());
        director->setClearColor(engine::Color4B(90, 140, 80, 255));
        scene = engine::Scene::create();
        layer = engine::Node::create();
        layer->setContentSize(engine::Size(640, 1136));
        scene->addChild(layer);
        director->runWithScene(scene);
        director->stepFrames(1);

        listener = engine::EventDispatcher::getInstance().addCustomEventListener(
            MVEvent::kShowPopup, [this](engine::EventCustom* event) {
                auto* request = static_cast<MVPopupData*>(event->getUserData());
                // Recorded before building, so requests that build nothing or are dropped below
                // count too.
                requested.push_back(request->type);
                engine::Node* popup = MVPopupDispatch::build(*request, layer);
                if (popup == nullptr) return;
                // The popup is built but not added, so it is released with the next frame and
                // request() returns nullptr.
                if (MVTutorialManager::getInstance()->isReading(11) ||
                    MVTutorialManager::getInstance()->isReading(12))
                    return;
                // The new-enemy popup gets the lower z-order, so it lies beneath the others even
                // when requested last.
                layer->addChild(popup, request->type == MVPopupType::kNewEnemy ? MVPopupType::kZNewEnemy
                                                                               : MVPopupType::kZDefault);
                request->shown = popup;
            });
    }

    void TearDown() override { stop(); }

    // The listener captures this fixture, so it goes first. The scene and layer pointers are not
    // cleared and must not be used again until start() has run.
    void stop() {
        engine::EventDispatcher::getInstance().removeEventListener(listener);
        engine::TouchDispatcher::getInstance().cancelAllTouches();
        director->reset();
        // The director holds a plain pointer to the renderer, so it is detached before the
        // renderer is destroyed.
        director->setRenderer(nullptr);
        renderer.reset();
        glimmora::setHost(nullptr);
        engine::TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    }

    // Raises a popup request as any requester does, and returns what the layer added (or nullptr).
    MVPopupBase* request(int type, int value = 0, const std::string& text = "",
                         std::function<void(engine::Ref*)> onButton = nullptr,
                         std::function<void(int)> onClose = nullptr) {
        MVPopupData r;
        r.type = type;
        r.value = value;
        r.text = text;
        r.buttonCallback = std::move(onButton);
        r.closeCallback = std::move(onClose);
        return PopupRequests::raise(layer, r);
    }

    size_t popupCount() const { return PopupRequests::countOn(layer); }

    void tap(float x, float y) {
        auto& touches = engine::TouchDispatcher::getInstance();
        // No frame passes between press and release, so two taps in a row both land before a
        // closing fade has advanced.
        touches.touchBegan(0, engine::Vec2(x, y));
        touches.touchEnded(0, engine::Vec2(x, y));
    }
    // Taps the middle of a node, wherever its layout put it.
    void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        // Only the point matters: a 100 by 40 node is tapped at its local (50, 20), and a popup
        // lying above that point takes the touch instead.
        const engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f));
        tap(at.x, at.y);
    }
    // Steps are 1/60 s, so a 0.1 s fade needs about 6: frames(3) stops halfway, frames(10) is well
    // past it.
    void frames(int n) { director->stepFrames(n, 1.f / 60.f); }

    // The last drawn frame, and one pixel of it at a design point (RGBA packed as 0xRRGGBBAA).
    struct Frame {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
    };
    Frame grab() {
        Frame f;
        EXPECT_TRUE(renderer->readPixels(f.rgba, f.w, f.h));
        return f;
    }
    uint32_t pixel(const Frame& f, float x, float y) const {
        const engine::Vec2 p = renderer->designToPixel({x, y});
        const int px = int(p.x), py = int(p.y);
        // Points outside the frame read as 0, the same as transparent black.
        if (px < 0 || py < 0 || px >= f.w || py >= f.h) return 0;
        // Rows are tightly packed, 4 bytes a pixel: in a 640 wide frame, pixel (10, 2) starts at
        // byte (2 * 640 + 10) * 4 = 5160. The clear color 90, 140, 80, 255 packs to 0x5A8C50FF.
        const uint8_t* c = &f.rgba[(size_t(py) * size_t(f.w) + size_t(px)) * 4];
        return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3];
    }

    static engine::Node* find(engine::Node* root, const std::string& name) {
        return testsupport::findNamed(root, name);
    }
    template <typename T>
    static T* findAs(engine::Node* root, const std::string& name) {
        // Gives nullptr both for a missing node and for one of another type.
        return dynamic_cast<T*>(find(root, name));
    }
    static std::string labelText(engine::Node* root, const std::string& name) {
        auto* label = findAs<engine::Label>(root, name);
        // The placeholder makes a failed text comparison name the label that was not found.
        return label != nullptr ? label->getString() : "<no label " + name + ">";
    }

    engine::Director* director = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    std::shared_ptr<RecordingHost> host;
    engine::Scene* scene = nullptr;
    engine::Node* layer = nullptr;
    engine::ListenerId listener = 0;
    // Types in the order requested. start() does not empty it, so a test that counts per case
    // clears it itself.
    std::vector<int> requested;
};
