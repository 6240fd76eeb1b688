/*
 * Builds one field of the world map and keeps the flags that say which vegetable cards have been
 * opened. Building makes the picture, the banner and, for a reached field, the list of vegetable
 * ids; the thumbnails are made and dropped later, as the map scrolls. Clicks open nothing here:
 * they send events with an integer, which the map scene answers. The flags sit in the store as one
 * list, read again whenever a thumbnail is built.
 */
#include "Classes/scene/MVMapNode.h"

#include <cstdio>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVGameTemplates.h"
#include "Classes/model/MVMsgPackUtil.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/Store.h"

using engine::Vec2;
using MVUIHelpers::place;

namespace {

constexpr const char* kShowListKey = MVSaveKey::kEnemyPopupShowList;
constexpr int kTextStory = 253;
constexpr int kLastChapter = 10;
// A met vegetable's picture is drawn at this scale; a locked one is fitted to the same box.
constexpr float kThumbnailScale = 0.43f;
constexpr float kThumbnailBox = 200.f * kThumbnailScale;

// The fields are the rows of the field table; the last one has the gold banner and the last chapter.
int fieldCount() {
    return static_cast<int>(mapTemplates.size());
}

// The result is cut at 63 characters. A pattern that takes just the number may leave b unused, as
// extra arguments are ignored; 7 and "_unopened" with "%02d%s.png" give "07_unopened.png".
std::string format(const char* pattern, int a, const char* b = "") {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

size_t vegetableCount() {
    return MVGameManager::getInstance()->getEnemyList(true).size();
}

// The payload lives on the stack, so listeners must read the number during the dispatch.
void dispatchInt(const char* name, int value) {
    engine::Value payload(value);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(name, &payload);
}

}  // namespace

// A new node holds one reference, which goes to the autorelease pool on success and is given up at
// once on failure. A caller that wants to keep the node independently of its parent has to retain
// it.
MVMapNode* MVMapNode::create(MVMapScene* scene, int index) {
    auto* node = new MVMapNode();
    if (node->init(scene, index)) {
        node->autorelease();
        return node;
    }
    node->release();
    return nullptr;
}

// The last field is tested first, so it gets its chapter even when its index is odd. Before it,
// even fields give half their index: field 4 gives chapter 2, field 5 gives -1.
int MVMapNode::chapterOf(int field) {
    if (field == fieldCount() - 1) return kLastChapter;
    return field % 2 == 1 ? -1 : field / 2;
}

bool MVMapNode::init(MVMapScene*, int index) {
    if (!Node::init()) return false;
    MVGameManager* manager = MVGameManager::getInstance();
    fieldIndex = index;
    setName(format("field%02d", index));
    const MVMapData data = manager->getMapData(index);
    reached = index <= manager->mapNum();

    // Each field has a picture of its own, so the map holds only those near its view; the sheet
    // holding them all is the fallback for a pack without them.
    const std::string suffix = reached ? "" : "_unopened";
    const std::string own = format("map/field/%02d%s.png", index, suffix.c_str());
    const std::string frameName = format("%02d%s.png", index, suffix.c_str());
    auto& frames = engine::SpriteFrameCache::getInstance();
    engine::Sprite* picture = nullptr;
    if (engine::FileUtils::getInstance().isFileExist(own)) {
        picture = engine::Sprite::create(own);
        // Remembered for holdPicture, which may purge a texture of the field's own but must leave
        // the shared sheet to the other fields.
        ownPicture_ = picture != nullptr;
    }
    if (picture == nullptr && frames.hasSpriteFrame(frameName))
        picture = engine::Sprite::createWithSpriteFrameName(frameName);
    if (picture == nullptr) {
        engine::logWarn("MVMapNode: field %d has neither %s nor the sheet frame %s; it shows no picture",
                        index, own.c_str(), frameName.c_str());
        picture = engine::Sprite::create();
    }
    picture_ = picture;
    picture->setName("picture");
    picture->setScale(kPictureScale);
    place(picture, Vec2::ANCHOR_BOTTOM_LEFT, 0.f, 0.f);
    addChild(picture);
    // The content size does not include the scale, so a picture 400 high counts as 480 here. The
    // banner and the thumbnails are placed down from this height.
    pictureHeight_ = picture->getContentSize().height * kPictureScale;
    const float H = pictureHeight_;
    setContentSize(engine::Size(picture->getContentSize().width * kPictureScale, H));

    const int chapter = chapterOf(index);
    engine::Sprite* banner =
        MVUIHelpers::makeSprite(index == fieldCount() - 1 ? "map/banner_gold.png" : "map/banner.png");
    banner->setName("banner");
    place(banner, Vec2::ANCHOR_TOP_LEFT, 24.f, H - 136.f);
    const engine::Size bannerSize = banner->getContentSize();
    const bool storyShown = reached && chapter >= 0;

    engine::Label* name = MVUIHelpers::makeLabel(reached ? data.name : "？？？", 28.f, MVUIHelpers::kBrown);
    name->setName("name");
    name->enableOutline(engine::Color4B::WHITE, 3);
    MVUIHelpers::setKerning(name, -5.f);
    name->setAlignment(engine::TextHAlignment::CENTER);
    name->setPosition(bannerSize.width / 2.f, bannerSize.height - (storyShown ? 48.f : 72.f));
    // Two-line names share the banner with the story button; longer translations shrink to it.
    MVUIHelpers::shrinkToBox(name, bannerSize.width - 24.f, storyShown ? 64.f : 110.f);
    banner->addChild(name);

    if (storyShown) {
        auto* story = engine::Button::create("map/button.png", "map/button.png", "map/button_unopened.png");
        story->setName("story");
        story->setTag(chapter);
        // Touches pass on to the scroll view, so a drag can start on the button.
        story->setSwallowTouches(false);
        story->setPosition(96.f, 100.f);
        // The caption sits on the button's right part, clear of its left end.
        engine::Label* caption =
            MVUIHelpers::makeLabel(MVUIHelpers::text(kTextStory), 28.f, engine::Color3B::WHITE);
        caption->setName("caption");
        caption->setPosition(70.f, 26.f);
        MVUIHelpers::shrinkToWidth(caption, story->getContentSize().width - 16.f);
        story->addChild(caption);
        story->addClickEventListener(
            [chapter](engine::Ref*) { dispatchInt(MVEvent::kShowStoryDialog, chapter); });
        banner->addChild(story);
    }

    // The remainder brings the marker back to the start when the map number runs past the last
    // field: with 10 fields, number 12 marks field 2, while all of them count as reached.
    if (index == manager->mapNum() % fieldCount()) {
        engine::Sprite* marker = MVUIHelpers::makeSprite("ui/stage/location.png");
        marker->setName("location");
        marker->setPosition(bannerSize.width / 2.f, bannerSize.height);
        // A flip about the vertical axis, then a rest.
        marker->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.3f, 0.f, 1.f), engine::ScaleTo::create(0.3f, 1.f, 1.f),
            engine::DelayTime::create(1.f), nullptr)));
        banner->addChild(marker);
    }
    addChild(banner, 2);

    if (reached) {
        // The order matters, as showThumbnails gives out the places by position in this list. A
        // field not reached keeps an empty list and so gets no thumbnails.
        thumbnailIds.push_back(data.boss);
        thumbnailIds.push_back(data.bigBoss);
        thumbnailIds.insert(thumbnailIds.end(), data.enemies.begin(), data.enemies.end());
        if (thumbnailIds.size() > static_cast<size_t>(kThumbnailPlaces)) {
            engine::logWarn("MVMapNode: field %d lists %zu vegetables; the map has places for %d", index,
                            thumbnailIds.size(), kThumbnailPlaces);
            // showThumbnails reads its fixed table of places with the same index, so a longer list
            // would run past its end.
            thumbnailIds.resize(kThumbnailPlaces);
        }
    }
    return true;
}

engine::Texture2D* MVMapNode::holdPicture(bool held) {
    // Returning on an unchanged state lets the map call this on each scroll step while a load
    // starts just once per entry into the near band.
    if (held == pictureHeld_) return nullptr;
    pictureHeld_ = held;
    engine::Texture2D* texture = ownPicture_ ? picture_->getTexture() : nullptr;
    if (texture == nullptr) return nullptr;
    if (!held) {
        texture->purge();
        return nullptr;
    }
    return texture;
}

void MVMapNode::showThumbnails(bool shown) {
    if (shown == thumbnailsShown_) return;
    thumbnailsShown_ = shown;
    if (!shown) {
        // The lists hold plain pointers, and a removed node may be freed, so both lists are
        // emptied right after the nodes leave their parent.
        for (engine::Button* button : thumbnailButtons)
            button->removeFromParent();
        for (auto& badge : newBadges)
            badge.second->removeFromParent();
        thumbnailButtons.clear();
        newBadges.clear();
        return;
    }
    const float H = pictureHeight_;
    const Vec2 places[kThumbnailPlaces] = {{232.f, H - 440.f}, {88.f, H - 416.f},  {288.f, H - 264.f},
                                           {556.f, H - 248.f}, {396.f, H - 440.f}, {556.f, H - 416.f},
                                           {424.f, H - 304.f}};
    for (size_t k = 0; k < thumbnailIds.size(); ++k)
        addThumbnail(thumbnailIds[k], places[k]);
}

void MVMapNode::addThumbnail(int id, const Vec2& at) {
    const bool met = !MVGameManager::getInstance()->isEnemyNew(id);

    engine::Sprite* badge = MVUIHelpers::makeSprite("ui/tab/nbadge.png");
    badge->setName(format("badge%02d", id));
    badge->setTag(id);
    badge->setPosition(at.x + 32.f, at.y + 32.f);
    badge->setVisible(met && !isShowedEnemy(id));

    auto* button = engine::Button::create(format("map/enemy/%02d.png", id), format("map/enemy/%02d.png", id),
                                          "map/thumb_unopened.png");
    button->setName(format("thumb%02d", id));
    button->setTag(id);
    button->setSwallowTouches(false);
    button->setPosition(at);
    if (met) {
        button->setScale(kThumbnailScale);
    } else {
        button->setEnabled(false);
        button->setBright(false);
        const engine::Sprite* locked = button->getDisabledRenderer();
        const float width = locked != nullptr ? locked->getContentSize().width : 0.f;
        // Wide pictures are shrunk, small ones are not enlarged: the box is 86 wide, so a width of
        // 172 gives a scale of 0.5 and a width of 80 stays as it is.
        if (width > kThumbnailBox) button->setScale(kThumbnailBox / width);
    }
    // The badge is not touched here: the map hides it through hideNewIcon when it opens the card.
    // If the map ignores the click, the badge stays until the thumbnails are built again from the
    // saved flags.
    button->addClickEventListener([id](engine::Ref*) {
        // The flag is kept even when the map ignores the request because it is being dragged.
        showEnemy(id);
        dispatchInt(MVEvent::kShowEnemyDialog, id);
    });
    addChild(button, 3);
    addChild(badge, 4);
    thumbnailButtons.push_back(button);
    newBadges.emplace_back(id, badge);
}

void MVMapNode::hideNewIcon(int id) {
    for (auto& badge : newBadges)
        if (badge.first == id) badge.second->setVisible(false);
}

void MVMapNode::checkUserDefault() {
    auto& store = engine::Store::getInstance();
    // A list that exists is left as it is, whatever its length.
    if (!store.getData(kShowListKey).empty()) return;
    store.setData(kShowListKey, MVMsgPackUtil::toData(std::vector<bool>(vegetableCount(), false)));
}

void MVMapNode::showEnemy(int id) {
    checkUserDefault();
    std::vector<bool> flags = MVMsgPackUtil::loadFlags(kShowListKey, vegetableCount());
    if (id < 0 || static_cast<size_t>(id) >= flags.size()) {
        engine::logWarn("MVMapNode::showEnemy: no vegetable %d in the picture book", id);
        return;
    }
    flags[static_cast<size_t>(id)] = true;
    MVMsgPackUtil::saveFlags(kShowListKey, flags);
}

// An id outside the list counts as not opened. Each call reads the whole list from the store, so
// it suits the building of a thumbnail better than a check in every frame.
bool MVMapNode::isShowedEnemy(int id) {
    checkUserDefault();
    const std::vector<bool> flags = MVMsgPackUtil::loadFlags(kShowListKey, vegetableCount());
    return id >= 0 && static_cast<size_t>(id) < flags.size() && flags[static_cast<size_t>(id)];
}
