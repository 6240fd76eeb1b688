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
void drawPair(cairo_t* cr, int style, double cx, double cy, double size, Pose pose, int frame,
              const std::string& variant = "a", bool silhouette = false);
void drawPairHead(cairo_t* cr, int style, double cx, double cy, double size);
void drawFriend(cairo_t* cr, int id, double cx, double cy, double size, Pose pose, int frame,
                const std::string& variant = "a", bool silhouette = false, bool cheer = false);
void drawCat(cairo_t* cr, double cx, double cy, double size);

// A field's scenery (sky, hills, ground, props) filling w × h; used by the world map, the mini
// map, the share pictures, wallpapers and story pages.
void drawFieldScene(cairo_t* cr, int field, double w, double h);
Rgb fieldSkyColor(int field);
Rgb fieldGroundColor(int field);

// Kind painters by family.
Painter findUiPainter(const std::string& kind);
Painter findFigurePainter(const std::string& kind);
Painter findScenePainter(const std::string& kind);

}  // namespace assetgen
