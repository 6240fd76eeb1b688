#pragma once
// One field of the world map: its picture, the banner with the name (or "？？？" while the field is
// not reached), the story button of every second field, the location marker and the picture-book
// thumbnails of its vegetables with the badges of cards not opened yet.
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Button.h"

class MVMapScene;

class MVMapNode : public engine::Node {
  public:
    static constexpr float kPictureScale = 1.2f;
    static constexpr int kThumbnailPlaces = 7;

    static MVMapNode* create(MVMapScene* scene, int index);
    virtual bool init(MVMapScene* scene, int index);

    // Hides every badge of vegetable `id` on this field.
    void hideNewIcon(int id);

    // The picture-book flags ("ud_mv_enemy_popup_show_list"): one per vegetable, true once its card
    // was opened from a thumbnail. A missing list is created all false.
    static void checkUserDefault();
    static void showEnemy(int id);
    static bool isShowedEnemy(int id);

    // The story chapter this field's button replays, −1 for none (every odd field but the last).
    static int chapterOf(int field);

    // Thumbnails are nodes only while the field is near the visible part of the strip; the map
    // builds and drops them as it scrolls. Their look always follows the saved flags.
    void showThumbnails(bool shown);
    bool hasThumbnails() const { return thumbnailsShown_; }
    // The field's own picture is loaded only while the field is near the view: held, it returns
    // the texture the caller should load (nullptr when there is nothing to load); let go, its
    // pixels and device copy go too. A picture from the shared sheet is left alone.
    engine::Texture2D* holdPicture(bool held);
    bool holdsPicture() const { return pictureHeld_; }
    engine::Sprite* picture() const { return picture_; }
    float pictureHeight() const { return pictureHeight_; }

    int fieldIndex = 0;
    bool reached = false;
    std::vector<int> thumbnailIds;  // boss, big boss, then the ordinary vegetables
    std::vector<std::pair<int, engine::Node*>> newBadges;
    std::vector<engine::Button*> thumbnailButtons;

  protected:
    MVMapNode() = default;
    using engine::Node::init;

  private:
    void addThumbnail(int id, const engine::Vec2& place);

    float pictureHeight_ = 0.f;
    bool thumbnailsShown_ = false;
    engine::Sprite* picture_ = nullptr;
    bool ownPicture_ = false;
    bool pictureHeld_ = false;
};
