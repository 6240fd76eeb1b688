#pragma once
// The painters of the generated pack: one per kind of the path list, plus the shared figures
// (vegetables, the pair, friends, field scenery) that several kinds reuse.
#include <cairo.h>

#include <string>

#include "tools/assetgen/AssetList.h"
#include "tools/assetgen/Draw.h"

namespace assetgen {

using Painter = void (*)(cairo_t* cr, const AssetEntry& e, double w, double h);

// nullptr for a kind that no painter knows.
Painter findPainter(const std::string& kind);

enum class Pose { Wait, Pull, Walk, Detail };
Pose poseOf(const std::string& name);

// Figures drawn into a box of `size` points centred at (cx, cy), standing on its bottom.
void drawVegetable(cairo_t* cr, int id, double cx, double cy, double size, Mood mood);
// `feet` lifts the feet that many points above the bottom of the box (by default they stand near it).
void drawPair(cairo_t* cr, int style, double cx, double cy, double size, Pose pose, int frame,
              const std::string& variant = "a", bool silhouette = false, double feet = -1);
// One of the two alone, standing at (x, ground), for the story's pages.
void drawTivvy(cairo_t* cr, int style, double x, double ground, double size, Pose pose, int frame);
void drawNuvo(cairo_t* cr, int style, double x, double ground, double size, Pose pose, int frame);
void drawPairHead(cairo_t* cr, int style, double cx, double cy, double size);
void drawFriend(cairo_t* cr, int id, double cx, double cy, double size, Pose pose, int frame,
                const std::string& variant = "a", bool silhouette = false, bool cheer = false);
void drawCat(cairo_t* cr, double cx, double cy, double size);

// A story picture ("story" kind, Story.cpp); `storyPictureKnown` tells whether picture `picture` of
// `chapter` has its own scene (any other shows the plain field).
void paintStory(cairo_t* cr, const AssetEntry& e, double w, double h);
bool storyPictureKnown(int chapter, int picture);
// The daily draw's pictures ("lotbg", "wallpaper" and "lotanim" kinds, Lot.cpp).
void paintLotBg(cairo_t* cr, const AssetEntry& e, double w, double h);
void paintWallpaper(cairo_t* cr, const AssetEntry& e, double w, double h);
void paintLotAnim(cairo_t* cr, const AssetEntry& e, double w, double h);

// A field's scenery (sky, hills, ground, props) filling w × h; used by the world map, the mini
// map, the share pictures, wallpapers and story pages.
void drawFieldScene(cairo_t* cr, int field, double w, double h);
// One of the four harvest layers ("sky", "sub", "floor", "scroll"), tiling side by side.
void drawFieldLayer(cairo_t* cr, int field, const std::string& layer, double w, double h);
Rgb fieldSkyColor(int field);
Rgb fieldGroundColor(int field);

// The words of a picture for the entry's language: "words=ja|en|zh" ("~" is a blank). A picture
// that has no language variants shows the English words.
std::string wordsOf(const AssetEntry& e);
// Small pictograms (acorn, seed, heart, clock, lock, …) filling a box of `size` centred at (cx, cy).
// A shape no painter knows comes out as a plain disc; `knowsIcon` tells the two apart.
void drawIcon(cairo_t* cr, const std::string& shape, double cx, double cy, double size, Rgb color);
bool knowsIcon(const std::string& shape);

}  // namespace assetgen
