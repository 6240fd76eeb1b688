#pragma once
// The story as a picture book: one chapter is a run of pages (a picture and a text), paged with a
// back and a forward button. The scene is pushed over the running scene and pops itself when the
// reader goes past the last page.
#include <functional>
#include <vector>

#include "Classes/model/MVStoryData.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"

class MVStorySceneLayer : public engine::Node {
  public:
    static MVStorySceneLayer* create(int chapter, bool middle, bool isOpening);
    using engine::Node::init;  // the chapter form adds to the plain one, it does not hide it
    bool init(int chapter, bool middle, bool isOpening);

    std::vector<MVStoryData> getStoryList() const;
    void reload();

    engine::Sprite* pictureSprite = nullptr;
    engine::Label* textLabel = nullptr;
    std::vector<engine::Button*> buttons;  // 0 back, 1 forward; retained
    int page = 0;
    int pageCount = 0;
    int chapter = 0;
    bool isOpening = false;
    std::vector<MVStoryData> pages;
    // The next page's picture, decoding on the worker while this page is read.
    std::vector<engine::RefPtr<engine::Texture2D>> picturesAhead;

  protected:
    MVStorySceneLayer() = default;
    ~MVStorySceneLayer() override;

  private:
    void preloadPage(int index);
    void onButton(engine::Ref* sender);
    void endStory();

    bool ended_ = false;  // the debug skip and a last press must not pop twice
};

class MVStoryScene : public engine::Scene {
  public:
    // The middle flag (a story between two fields) does not change the story scene itself.
    static MVStoryScene* create(int chapter, bool middle, bool isOpening);
    using engine::Scene::init;  // the chapter form adds to the plain one, it does not hide it
    bool init(int chapter, bool middle, bool isOpening);

    // Called with the chapter when the story ends; empty unless the creator sets it.
    std::function<void(int)> closeCallback;

  protected:
    MVStoryScene() = default;
};
