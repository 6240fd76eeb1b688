/*
 * Shows one chapter of the story page by page and returns to the scene below when it is over. The
 * scene is a thin shell around the layer, which collects the chapter's rows once in init and then
 * lets the buttons move a page index. Each move goes through reload, which redraws the page and
 * starts loading the picture after it. Every way out, be it the last press, an empty chapter or
 * the debug skip, goes through endStory, which runs once, calls the scene's close callback and
 * then pops the scene.
 */
#include "Classes/scene/MVStoryScene.h"

#include <cstdio>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVTutorialSteps.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace {

constexpr int kTextStart = 545;
constexpr int kTextNextStage = 386;
constexpr int kTextBack = 384;
constexpr int kTextForward = 385;

// Pads both numbers to two digits: chapter 3 and picture 7 give "story/03/07.png".
std::string picturePath(int chapter, int picture) {
    char path[64];
    std::snprintf(path, sizeof path, "story/%02d/%02d.png", chapter, picture);
    return path;
}

// Longer translations ("次のステージへ") shrink to stay inside the button.
void fitTitle(engine::Button* button) {
    // Leaves 24 units of the button's width free, so a button 200 wide allows a title of 176.
    MVUIHelpers::shrinkToWidth(button->getTitleRenderer(), button->getContentSize().width - 24.f);
}

}  // namespace

// ---- MVStorySceneLayer ----

MVStorySceneLayer* MVStorySceneLayer::create(int chapter, bool middle, bool isOpening) {
    auto* layer = new MVStorySceneLayer();
    if (layer->init(chapter, middle, isOpening)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Balances the retain that init takes on each button.
MVStorySceneLayer::~MVStorySceneLayer() {
    for (engine::Button* button : buttons)
        button->release();
}

// Filters by the chapter field, which must be set before the call, and keeps the order of the
// template rows; that order is the order of the pages. An unknown chapter gives an empty list.
std::vector<MVStoryData> MVStorySceneLayer::getStoryList() const {
    std::vector<MVStoryData> list;
    for (const MVStoryData& row : storyTemplete)
        if (row.chapter == chapter) list.push_back(row);
    return list;
}

bool MVStorySceneLayer::init(int chapterNumber, bool, bool opening) {
    if (!Node::init()) return false;
    setName("MVStorySceneLayer");
    MVNativeManager::sendScreenTracking("story");
    isOpening = opening;
    chapter = chapterNumber;
    pages = getStoryList();
    pageCount = static_cast<int>(pages.size());

    const float H = Glimmora::game_height;
    const float A = Glimmora::ad_height;

    auto* background = engine::Sprite::create();
    background->setTextureRect(engine::Rect(0.f, 0.f, 640.f, H));
    background->setColor(engine::Color3B(255, 246, 231));
    background->setPosition(320.f, H / 2.f);
    addChild(background);

    if (auto* title = engine::Sprite::create("story/title.png")) {
        title->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        title->setPosition(32.f, H - 44.f);
        addChild(title);
    }

    pictureSprite = engine::Sprite::create("story/00/00.png");
    // A missing picture is replaced by an empty sprite, so that the code below and reload can use
    // pictureSprite without a check.
    if (pictureSprite == nullptr) pictureSprite = engine::Sprite::create();
    pictureSprite->setName("picture");
    pictureSprite->setAnchorPoint(engine::Vec2(0.f, 1.f));
    pictureSprite->setPosition(0.f, H - 88.f);
    addChild(pictureSprite);

    for (int i = 0; i < 2; ++i) {
        auto* button = engine::Button::create("ui/btn/simplebrown.png");
        // The tag is what onButton reads to tell back (0) from forward (1), and it matches the
        // index in buttons.
        button->setTag(i);
        button->setName(i == 0 ? "back" : "forward");
        button->setAnchorPoint(engine::Vec2(0.f, 0.f));
        // Both buttons keep 32 from the edge of the 640 wide screen: a forward button 200 wide
        // starts at 408 and ends at 608.
        const float x = i == 0 ? 32.f : 608.f - button->getContentSize().width;
        button->setPosition(x, A + 16.f);
        button->setTitleFontName(MVUtil::fontForLang(0.f).file);
        button->setTitleFontSize(30.f);
        button->setTitleColor(engine::Color3B::WHITE);
        button->setTitleText(MVLang::lang(i == 0 ? kTextBack : kTextForward));
        fitTitle(button);
        button->addClickEventListener([this](engine::Ref* sender) { onButton(sender); });
        button->retain();
        buttons.push_back(button);
        addChild(button);
    }

    const bool english = MVUtil::getLang() == eMVLanguageEnglish;
    // English words are longer: a smaller size keeps the page's lines inside the frame.
    const MVUtil::LabelFont font = MVUtil::fontForLang(english ? 30.f : 40.f);
    textLabel = engine::Label::createWithTTF("", font.file, font.size);
    textLabel->setName("text");
    textLabel->setTextColor(engine::Color4B(63, 28, 26, 255));
    textLabel->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    textLabel->setMaxLineWidth(576.f);
    textLabel->setLineHeight(english ? 40.f : 55.f);
    if (english) textLabel->setAdditionalKerning(-2.f);
    // Placed once, from the height of the picture loaded above; reload does not move it. With H at
    // 1136 the picture's top is at 1048, so a picture 640 high ends at 408 and the text starts at
    // 380.
    textLabel->setPosition(320.f,
                           pictureSprite->getPositionY() - pictureSprite->getContentSize().height - 28.f);
    addChild(textLabel);

    // Must follow the building of the buttons, the picture and the label, since it writes to all
    // of them.
    reload();

    if (pages.empty()) {
        // A chapter with no pages has nothing to read: end it on its first frame, so that whoever
        // pushed it still gets its close callback and the scene below comes back.
        engine::logWarn("MVStoryScene: there is no story chapter %d; closing at once", chapter);
        // Scheduled and not called directly: during init the layer has no parent yet and the
        // creator has had no chance to set the close callback.
        scheduleOnce([this](float) { endStory(); }, 0.f, "story_empty");
    } else if (MVGameManager::getInstance()->isDebugMode) {
        scheduleOnce([this](float) { endStory(); }, 1.f, "story_skip");
    }
    return true;
}

void MVStorySceneLayer::reload() {
    // With five pages the last one is page 4. An empty chapter has no last page, so its forward
    // button keeps the ordinary look.
    const bool last = pageCount == page + 1;
    buttons[0]->setVisible(page >= 1);
    engine::Button* forward = buttons[1];
    forward->loadTextureNormal(last ? "ui/btn/simplered.png" : "ui/btn/simplebrown.png");
    forward->setTitleText(MVLang::lang(last ? (isOpening ? kTextStart : kTextNextStage) : kTextForward));
    fitTitle(forward);
    // Guards the index below; with no pages, page 0 is already out of range.
    if (page >= pageCount) return;

    const MVStoryData& data = pages[static_cast<size_t>(page)];
    pictureSprite->setTexture(picturePath(chapter, data.picture));
    // A text of -1 marks a page with a picture only.
    textLabel->setString(data.text == -1 ? "" : MVLang::lang(data.text));
    preloadPage(page + 1);
}

void MVStorySceneLayer::preloadPage(int index) {
    // Lets go of the picture held for the previous turn, so at most one is kept ahead. On the last
    // page the list stays empty.
    picturesAhead.clear();
    if (index < 0 || index >= pageCount) return;
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(
        picturePath(chapter, pages[static_cast<size_t>(index)].picture));
    if (texture == nullptr) return;  // logged; the page shows what it can
    engine::RefPtr<engine::Texture2D> keep(texture);
    picturesAhead.push_back(keep);
    // The callback holds a reference of its own, so the texture survives until it runs even if the
    // reader has turned the page and the list was cleared.
    engine::TextureCache::getInstance().prefetch(texture, [keep] {
        // Uploaded ahead too: turning the page then only draws.
        if (engine::Renderer* renderer = engine::Director::getInstance().getRenderer())
            renderer->preload(keep.get());
    });
}

// Forward on the last page ends the story without a reload. Back on the first page changes nothing
// and only redraws.
void MVStorySceneLayer::onButton(engine::Ref* sender) {
    const int tag = static_cast<engine::Node*>(sender)->getTag();
    if (tag == 1) {
        if (page < pageCount - 1) {
            ++page;
        } else {
            endStory();
            return;
        }
    } else if (tag == 0 && page > 0) {
        --page;
    }
    reload();
}

void MVStorySceneLayer::endStory() {
    if (ended_) return;
    ended_ = true;
    unschedule("story_skip");
    if (isOpening) MVTutorialManager::getInstance()->read(MVTutorialStep::kOpeningStory);
    // The callback lives on the scene. Under any other parent the cast gives null and the callback
    // is skipped, but the pop below still happens.
    auto* scene = dynamic_cast<MVStoryScene*>(getParent());
    if (scene != nullptr && scene->closeCallback) scene->closeCallback(chapter);
    MVNativeManager::sendScreenTracking("game");
    MVTutorialManager::getInstance()->read(MVTutorialStep::kOpeningStory);
    // Comes after the callback, because the scene and the callback it holds may go away once it is
    // popped.
    engine::Director::getInstance().popScene();
}

// ---- MVStoryScene ----

MVStoryScene* MVStoryScene::create(int chapter, bool middle, bool isOpening) {
    auto* scene = new MVStoryScene();
    if (scene->init(chapter, middle, isOpening)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

// Fails when the layer fails, and create then deletes the scene. The close callback is still empty
// here and can only be set on the scene that create returns.
bool MVStoryScene::init(int chapter, bool middle, bool isOpening) {
    if (!Scene::init()) return false;
    setName("MVStoryScene");
    auto* layer = MVStorySceneLayer::create(chapter, middle, isOpening);
    if (layer == nullptr) return false;
    addChild(layer);
    return true;
}
