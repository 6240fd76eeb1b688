/*
 * Builds the world map as a vertical strip of fields in a scroll view, with a navigation bar, a
 * skill bar and cards on top. Each scroll step works out which fields are near the view; those get
 * thumbnails and have their own pictures loaded, the others let both go. The loads share a counter
 * object that can outlive the scene, so a late callback can tell that the map is gone. Buttons on
 * the fields reach the map through events, which are ignored during a drag. Closed cards are
 * counted, and the count decides when an advertisement is shown.
 */
#include "Classes/scene/MVMapScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVPopupData.h"
#include "Classes/model/MVPopupTypes.h"
#include "Classes/scene/MVPopupDispatch.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/ui/MVPopupBase.h"
#include "Classes/ui/MVPopupEnemy.h"
#include "Classes/ui/MVPopupParty.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace {

constexpr int kTextTitle = 251;
constexpr int kTextSkillReview = 252;
// Chapters run from 0 to 10; 10 is what MVMapNode::chapterOf gives for the last field.
constexpr int kChapterCount = 11;

// The integer a dialog event carries, or nothing when it came without one.
bool intPayload(engine::EventCustom* event, const char* name, int& value) {
    // The user data is taken for an engine::Value without a check of its type, so senders must
    // pass one. value keeps its old content when false is returned.
    auto* payload = event != nullptr ? static_cast<engine::Value*>(event->getUserData()) : nullptr;
    if (payload == nullptr || payload->isNull()) {
        engine::logWarn("MVMapScene: %s without a value ignored", name);
        return false;
    }
    value = payload->asInt();
    return true;
}

engine::Button* makeCloseButton() {
    auto* close = engine::Button::create("ui/popup/close.png");
    close->setName("close");
    return close;
}

}  // namespace

MVMapScene* MVMapScene::create() {
    return MVUIHelpers::finishCreate(new MVMapScene());
}

MVMapScene::~MVMapScene() {
    // Loads still running share loads_; alive must be false before the nodes are released, as some
    // callbacks hold a plain node pointer. The listeners captured this and have to go for the same
    // reason.
    loads_->alive = false;
    loads_->ready = nullptr;
    auto& events = engine::EventDispatcher::getInstance();
    for (engine::ListenerId id : listeners_)
        events.removeEventListener(id);
    if (scrollView != nullptr) scrollView->setDelegate(nullptr);
    for (MVMapNode* node : mapNodes)
        node->release();
}

bool MVMapScene::init() {
    if (!Scene::init()) return false;
    setName("MVMapScene");
    MVNativeManager::sendScreenTracking("map");
    MVGameManager* manager = MVGameManager::getInstance();
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    const float A = Glimmora::ad_height;

    // Comes first because it sets naviHeight_, by which the scroll view and the skill bar are
    // placed.
    buildNavigationBar();

    const int n = static_cast<int>(manager->getMapList().size());
    const float C = kFieldSpacing * static_cast<float>(n) + 200.f + A;
    // One unit higher than the space left, so the strip reaches under the navigation bar and no
    // seam shows between them.
    scrollView = engine::ScrollView::create(engine::Size(w, h - naviHeight_ + 1.f));
    scrollView->setName("scroll");
    scrollView->setDirection(engine::ScrollView::Direction::Vertical);
    scrollView->setPosition(0.f, 0.f);
    scrollView->setDelegate(this);
    engine::Node* container = engine::Node::create();
    container->setName("strip");
    scrollView->setContainer(container);
    scrollView->setContentSize(engine::Size(640.f, C));

    auto& events = engine::EventDispatcher::getInstance();
    listeners_.push_back(events.addCustomEventListener(
        MVEvent::kShowEnemyDialog, [this](engine::EventCustom* e) { onShowEnemyDialog(e); }));
    listeners_.push_back(events.addCustomEventListener(
        MVEvent::kShowPartyDialog, [this](engine::EventCustom* e) { onShowPartyDialog(e); }));
    listeners_.push_back(events.addCustomEventListener(
        MVEvent::kShowStoryDialog, [this](engine::EventCustom* e) { onShowStoryDialog(e); }));

    for (int i = 0; i < n; ++i) {
        MVMapNode* node = MVMapNode::create(this, i);
        if (node == nullptr) {
            engine::logWarn("MVMapScene: field %d could not be built; the strip leaves its place empty", i);
            // After a skipped field, a place in mapNodes no longer equals the field's index;
            // fieldIndex on the node holds the real one.
            continue;
        }
        node->setPosition(0.f, kFieldSpacing * static_cast<float>(i) + A);
        // The list keeps a reference of its own, given back in the destructor, so its plain
        // pointers stay valid even if the container drops a node.
        node->retain();
        mapNodes.push_back(node);
        // Lower fields are drawn above higher ones where their pictures overlap.
        container->addChild(node, n - i);
    }

    // The two panels hide the bare background when the strip is pulled past its ends. This one
    // covers the half view below A, where field 0 begins.
    auto* below = engine::LayerColor::create(engine::Color4B(218, 134, 104, 255), w, h / 2.f);
    below->setName("belowStrip");
    below->setPosition(0.f, A - h / 2.f);
    container->addChild(below);
    const bool lastReached = manager->mapNum() >= n - 1;
    const engine::Color4B aboveColor =
        lastReached ? engine::Color4B(255, 255, 255, 255) : engine::Color4B(204, 192, 188, 255);
    auto* above = engine::LayerColor::create(aboveColor, w, h / 2.f);
    above->setName("aboveStrip");
    above->setPosition(0.f, C);
    container->addChild(above);
    // The strip's top margin, between the last field's picture and the end of the content, takes
    // the same colour, so that no bare background shows there.
    if (!mapNodes.empty()) {
        const MVMapNode* last = mapNodes.back();
        const float gapStart = last->getPositionY() + last->pictureHeight();
        if (gapStart < C) {
            auto* margin = engine::LayerColor::create(aboveColor, w, C - gapStart);
            margin->setName("stripTop");
            margin->setPosition(0.f, gapStart);
            container->addChild(margin);
        }
    }

    // The current field sits at the bottom of the view, or the strip shows its top when nearer.
    const float viewHeight = scrollView->getViewSize().height;
    // max keeps the remainder from dividing by zero when there are no fields. The offset is
    // negative because the strip moves down to show what lies higher: with a strip of 5000, a view
    // of 1000 and a wanted place of 4500, it becomes -4000, where the top of the strip meets the
    // top of the view.
    const float wanted = kFieldSpacing * static_cast<float>(manager->mapNum() % std::max(n, 1));
    scrollView->setContentOffset(Vec2(0.f, -std::min(wanted, C - viewHeight)), false);
    addChild(scrollView, 0);
    // Called directly, so the first view has its thumbnails and loads even if setting the offset
    // reports no scroll.
    refreshVisibleFields();

    buildSkillBar(h - naviHeight_ + 1.f);
    buildPairIcon();
    return true;
}

void MVMapScene::buildNavigationBar() {
    engine::Sprite* bar = MVUIHelpers::makeNavigationBar(kTextTitle, 0.f, [this] { onClose(); });
    naviHeight_ = bar->getContentSize().height;
    // Above the strip and the skill bar, so its close button is never covered.
    addChild(bar, 2);
}

void MVMapScene::buildSkillBar(float top) {
    MVGameManager* manager = MVGameManager::getInstance();
    engine::Sprite* bar = MVUIHelpers::makeSprite("map/magical/bg.png");
    bar->setName("skillBar");
    place(bar, Vec2::ANCHOR_TOP_LEFT, 0.f, top);
    const engine::Size size = bar->getContentSize();
    skillBar = bar;

    engine::Label* title =
        MVUIHelpers::makeLabel(MVUIHelpers::text(kTextSkillReview), 32.f, engine::Color3B::WHITE);
    title->setName("title");
    title->setPosition(size.width / 2.f, size.height - 64.f);
    bar->addChild(title);

    engine::Button* close = makeCloseButton();
    close->setPosition(size.width - close->getContentSize().width / 2.f, size.height - 32.f);
    // Closed for the rest of this visit only.
    close->addClickEventListener([this](engine::Ref*) {
        // Removing the bar may free it, so the pointer is cleared below, and a second click finds
        // nullptr and does nothing.
        if (skillBar == nullptr) return;
        skillBar->removeFromParent();
        skillBar = nullptr;
    });
    bar->addChild(close);

    // Six places of equal width, cut to a whole number: a bar 640 wide gives 608 / 6 = 101, so the
    // buttons are centred at 66.5, 167.5 and so on.
    const int step = static_cast<int>((size.width - 32.f) / 6.f);
    // Bounded by both numbers, so the index into skills below stays in range even if skillCount is
    // larger than the list.
    const int count = std::min(manager->skillCount, static_cast<int>(manager->skills.size()));
    for (int i = 0; i < count; ++i) {
        auto* button = engine::Button::create("map/magical/btn.png", "map/magical/btn_on.png",
                                              "map/magical/btn_unopened.png");
        char name[16];
        std::snprintf(name, sizeof name, "skill%d", i);
        button->setName(name);
        button->setTag(i);
        place(button, Vec2::ANCHOR_MIDDLE_BOTTOM,
              static_cast<float>(step) / 2.f + 16.f + static_cast<float>(i * step), 30.f);
        if (manager->skills[static_cast<size_t>(i)].level < 1) {
            button->setEnabled(false);
            button->setBright(false);
        } else {
            char path[32];
            std::snprintf(path, sizeof path, "skill/%02d/icon.png", i);
            engine::Sprite* icon = MVUIHelpers::makeSprite(path);
            icon->setName("icon");
            const engine::Size buttonSize = button->getContentSize();
            icon->setPosition(buttonSize.width / 2.f, buttonSize.height / 2.f);
            button->addChild(icon);
            button->addClickEventListener([this, i](engine::Ref*) {
                MVPopupData request;
                request.type = MVPopupType::kSkill;
                request.value = i;
                // The skill card is the one the HUD opens; built here, it belongs to the map.
                engine::Node* card = MVPopupDispatch::build(request, this);
                if (card == nullptr) {
                    engine::logWarn("MVMapScene: the card of skill %d could not be shown", i);
                    return;
                }
                addChild(card, kZCard);
            });
        }
        bar->addChild(button);
    }
    addChild(bar, 1);
}

void MVMapScene::buildPairIcon() {
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    const float x = visible.width - 30.f;
    const float y = Glimmora::ad_height + 30.f;
    engine::Sprite* pair = MVUIHelpers::makeSprite("map/00_00.png");
    pair->setName("pairIcon");
    place(pair, Vec2::ANCHOR_BOTTOM_RIGHT, x, y);
    engine::Animation* walk = engine::Animation::create();
    walk->addSpriteFrameWithFile("map/00_00.png");
    walk->addSpriteFrameWithFile("map/00_01.png");
    walk->setDelayPerUnit(0.5f);
    if (walk->getFrameCount() > 0)
        pair->runAction(engine::RepeatForever::create(engine::Animate::create(walk)));
    addChild(pair, 1);

    // The walking pair is a plain sprite; this fully transparent button of the same picture lies
    // over it to catch the clicks. It opens the card directly rather than by the party event and
    // sets no closeCallback, so closing this card does not add to closeCount.
    auto* button = engine::Button::create("map/00_00.png");
    button->setName("pairButton");
    button->setOpacity(0);
    place(button, Vec2::ANCHOR_BOTTOM_RIGHT, x, y);
    button->addClickEventListener([this](engine::Ref*) {
        MVPopupParty* card = MVPopupParty::create(0);
        if (card != nullptr) addChild(card, kZCard);
    });
    addChild(button, 1);
}

void MVMapScene::scrollViewDidScroll(engine::ScrollView* view) {
    isDragging = view->isDragging();
    refreshVisibleFields();
}

void MVMapScene::refreshVisibleFields() {
    if (scrollView == nullptr) return;
    // The visible band of the strip, widened by one field on each side so that a fling never shows
    // a field before its thumbnails are there.
    const float bottom = -scrollView->getContentOffset().y - kFieldSpacing;
    // With an offset of -3000, a view 1000 high and a spacing of, say, 500, the band runs from
    // 2500 to 4500 around the visible 3000 to 4000.
    const float top = bottom + scrollView->getViewSize().height + 2.f * kFieldSpacing;
    for (MVMapNode* node : mapNodes) {
        const float y = node->getPositionY();
        const bool near = y + node->pictureHeight() >= bottom && y <= top;
        node->showThumbnails(near);
        // holdPicture is called for far fields too, where it lets the picture go; it returns a
        // texture just when the field has newly come near and there is something to load.
        if (engine::Texture2D* texture = node->holdPicture(near)) loadPicture(node, texture);
    }
}

void MVMapScene::loadPicture(MVMapNode* node, engine::Texture2D* texture) {
    // Counted before the request, so that a callback that runs at once cannot bring the counter
    // below zero.
    ++loads_->pending;
    engine::RefPtr<engine::Texture2D> keep(texture);
    std::shared_ptr<PictureLoads> loads = loads_;
    // The callback may run after the scene is gone. It shares ownership of the counter object and
    // the texture, while node is a plain pointer and is used only after alive has been found true.
    engine::TextureCache::getInstance().prefetch(texture, [loads, node, keep] {
        // A field scrolled away while its picture was decoding lets it go again.
        if (loads->alive && node->holdsPicture()) {
            if (engine::Renderer* renderer = engine::Director::getInstance().getRenderer())
                renderer->preload(keep.get());
        } else {
            keep->purge();
        }
        // Both outcomes count down, as a picture let go would otherwise leave ready waiting for
        // good. ready is moved out and the member cleared before the call, so the call may set a
        // new one or release the scene.
        if (--loads->pending == 0 && loads->ready) {
            auto ready = std::move(loads->ready);
            loads->ready = nullptr;
            ready();
        }
    });
}

// Walks the tree below node. A hidden node ends its branch, but one off the screen does not,
// because its children can lie outside its own rectangle.
void MVMapScene::loadShownPictures(engine::Node* node) {
    if (node == nullptr || !node->isVisible()) return;
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0.f, 0.f));
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    const engine::Size screen = engine::Director::getInstance().getWinSize();
    // A rotation or a negative scale can swap the two corners, so the larger and smaller
    // coordinates are picked out before the test. Touching the screen's edge counts as being on
    // it.
    const bool onScreen = std::max(a.x, b.x) >= 0.f && std::min(a.x, b.x) <= screen.width &&
                          std::max(a.y, b.y) >= 0.f && std::min(a.y, b.y) <= screen.height;
    if (auto* label = onScreen ? dynamic_cast<engine::Label*>(node) : nullptr) {
        label->getTexture();  // its text is made now, in the frame that builds the map
    } else if (auto* sprite = onScreen ? dynamic_cast<engine::Sprite*>(node) : nullptr) {
        engine::Texture2D* texture = sprite->getTexture();
        // Resident textures need no wait, and those that cannot be reloaded are left out so that
        // the counter does not wait for them.
        if (texture != nullptr && !texture->isResident() && texture->isReloadable()) {
            ++loads_->pending;
            engine::RefPtr<engine::Texture2D> keep(texture);
            std::shared_ptr<PictureLoads> loads = loads_;
            engine::TextureCache::getInstance().prefetch(texture, [loads, keep] {
                if (loads->alive)
                    if (engine::Renderer* renderer = engine::Director::getInstance().getRenderer())
                        renderer->preload(keep.get());
                if (--loads->pending == 0 && loads->ready) {
                    auto ready = std::move(loads->ready);
                    loads->ready = nullptr;
                    ready();
                }
            });
        }
    }
    for (engine::Node* child : node->getChildren())
        loadShownPictures(child);
}

// Loads begun by refreshVisibleFields count too, so ready also waits for fields just outside the
// view. With nothing pending it runs before this function returns; otherwise the last load to
// finish runs it. There is one slot: a second call that has to wait replaces the first callback,
// and destroying the scene drops it.
void MVMapScene::whenVisiblePicturesReady(std::function<void()> ready) {
    loadShownPictures(this);
    if (loads_->pending == 0) {
        if (ready) ready();
        return;
    }
    loads_->ready = std::move(ready);
}

void MVMapScene::onShowEnemyDialog(engine::EventCustom* event) {
    int id = -1;
    if (!intPayload(event, MVEvent::kShowEnemyDialog, id) || isDragging) return;
    MVPopupEnemy* card = MVPopupEnemy::create(id);
    if (card == nullptr) {
        engine::logWarn("MVMapScene: vegetable %d has no card", id);
        return;
    }
    card->closeCallback = [this](int) { onCardClosed(); };
    addChild(card, kZCard);
    // A vegetable can appear on several fields.
    for (MVMapNode* node : mapNodes)
        node->hideNewIcon(id);
}

void MVMapScene::onShowPartyDialog(engine::EventCustom* event) {
    int id = -1;
    if (!intPayload(event, MVEvent::kShowPartyDialog, id) || isDragging) return;
    MVPopupParty* card = MVPopupParty::create(id);
    if (card == nullptr) {
        engine::logWarn("MVMapScene: friend %d has no card", id);
        return;
    }
    card->closeCallback = [this](int) { onCardClosed(); };
    addChild(card, kZCard);
}

void MVMapScene::onShowStoryDialog(engine::EventCustom* event) {
    int chapter = -1;
    if (!intPayload(event, MVEvent::kShowStoryDialog, chapter) || isDragging) return;
    if (chapter < 0 || chapter >= kChapterCount) {
        engine::logWarn("MVMapScene: there is no story chapter %d", chapter);
        return;
    }
    MVStoryScene* story = MVStoryScene::create(chapter, false, false);
    // Pushed, not replaced: the map stays below with its scroll position and comes back when the
    // story is popped.
    if (story != nullptr) engine::Director::getInstance().pushScene(story);
}

void MVMapScene::onCardClosed() {
    ++closeCount;
    // The remainder is 3 at the 3rd, 7th and 11th close. Skill cards get no closeCallback in this
    // class, so they are not counted by it.
    if (closeCount % 4 == 3) MVAdFunc::showInterstitialAd();
}

void MVMapScene::onClose() {
    // Keep this scene alive until the steps below are done: popping releases it.
    engine::RefPtr<MVMapScene> keep(this);
    engine::Director::getInstance().popScene();
    if (MVGameManager::getInstance()->checkLotScene()) return;
    // With up to two cards closed, onCardClosed has shown no advertisement yet, so leaving shows
    // one; from the third close on, the visit has already had its first.
    if (closeCount <= 2) MVAdFunc::showInterstitialAd();
    MVNativeManager::sendScreenTracking("game");
}
