#pragma once
// The part pictures of the animation files, painted with cairo into the pack under "anim/".
#include <cairo.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace assetgen::anim {

struct Colour {
    double r = 1, g = 1, b = 1;
};
Colour rgb(int hex);
Colour hueColour(double hueDegrees, double saturation, double value);

using Paint = std::function<void(cairo_t* cr, double w, double h)>;

// Writes pictures once each (a path asked for again is skipped). False with a log line when a
// picture cannot be written; the first failure is kept in `error()`.
class PictureWriter {
  public:
    explicit PictureWriter(std::string packDir) : packDir_(std::move(packDir)) {}
    // `path` is the asset path ("anim/tap/ring.png"); returns it for use in a part.
    const std::string& picture(const std::string& path, int w, int h, const Paint& paint);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t count() const { return written_.size(); }
    // First row from the top holding a mostly opaque pixel of a picture written here (its height when
    // it is empty; 0 for a path not written here). Lets parts sit on what a figure really shows.
    int opaqueTop(const std::string& path) const;

  private:
    std::string packDir_;
    std::set<std::string> written_;
    std::map<std::string, int> opaqueTops_;
    std::string error_;
};

// Painters filling a w × h picture, centred.
Paint glow(Colour c, double strength = 1.0);
Paint ring(Colour c, double thicknessRatio = 0.12);
Paint star(Colour fill, int points = 5, double innerRatio = 0.45);
Paint burst(Colour fill, int points = 10);
Paint sparkle(Colour c);
Paint disc(Colour c);
Paint solid(Colour c);
Paint cloud(Colour c);
Paint raindrop(Colour c);
Paint note(Colour c);
Paint heart(Colour c);
Paint bubble(Colour c);
Paint flame(Colour outer, Colour inner);
Paint puff(Colour c);
Paint pairSilhouette(Colour c);
Paint arrowUp(Colour c);
Paint banner(const std::string& text, Colour fill, Colour textColour);
Paint hazardStripes(Colour a, Colour b);
Paint edgeGlow(Colour c);  // strong at the left edge, clear at the right
Paint firework(Colour c);
Paint book(bool open, Colour cover);
Paint target(Colour c);

}  // namespace assetgen::anim
