#pragma once
// The world map and picture book: the 20 fields as one tall strip (the first at the bottom) with
// every vegetable met, the skill review bar, the pair's icon and a close button. Pushed over the
// harvest scene from the map tab and popped by its close button; rebuilt on every visit.
#include <functional>
#include <memory>
#include <vector>

#include "Classes/scene/MVMapNode.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/ui/ScrollView.h"

class MVMapScene : public engine::Scene, public engine::ScrollViewDelegate {
  public:
    // Field spacing on the strip; neighbouring pictures overlap where they are taller.
    static constexpr float kFieldSpacing = 504.f;
    // Cards (vegetable, friend, skill) sit above the bars.
    static constexpr int kZCard = 100;

    static MVMapScene* create();
    bool init() override;

    void scrollViewDidScroll(engine::ScrollView* view) override;

    void onShowEnemyDialog(engine::EventCustom* event);
    void onShowPartyDialog(engine::EventCustom* event);
    void onShowStoryDialog(engine::EventCustom* event);

    // Builds the thumbnails of the fields near the visible part of the strip and drops the others;
    // loads those fields' pictures (decoded off the main thread, then uploaded) and lets the
    // others' go.
    void refreshVisibleFields();
    // Runs `ready` once the pictures of the fields near the view, and every other picture the first
    // frame shows (bars, buttons, banners), are in (at once when they are). The texts on the screen
    // are made at the call: the frame that shows the map then only draws.
    void whenVisiblePicturesReady(std::function<void()> ready);

    bool isDragging = false;
    int closeCount = 0;
    std::vector<MVMapNode*> mapNodes;  // retained
    engine::ScrollView* scrollView = nullptr;
    engine::Node* skillBar = nullptr;

  protected:
    MVMapScene() = default;
    ~MVMapScene() override;
    using engine::Scene::init;

  private:
    void buildNavigationBar();
    void buildSkillBar(float top);
    void buildPairIcon();
    void onClose();
    // Run when a card opened through an event has finished closing: every fourth card shows an ad.
    void onCardClosed();

    void loadPicture(MVMapNode* node, engine::Texture2D* texture);
    // Prefetches what the shown sprites under `node` draw on the screen and is not decoded yet, and
    // makes the text of the labels there.
    void loadShownPictures(engine::Node* node);

    std::vector<engine::ListenerId> listeners_;
    float naviHeight_ = 0.f;
    // Shared with the loads under way, which may finish after the scene is gone.
    struct PictureLoads {
        bool alive = true;
        int pending = 0;
        std::function<void()> ready;
    };
    std::shared_ptr<PictureLoads> loads_ = std::make_shared<PictureLoads>();
};
