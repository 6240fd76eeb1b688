#pragma once
// Small drawing vocabulary on top of cairo for the generated pictures: colours, rounded shapes,
// words in the three languages and the faces every vegetable and friend wears.
#include <cairo.h>

#include <initializer_list>
#include <string>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb hex(const std::string& text);  // "#rrggbb", or a button colour name ("red", "brown", …)
Rgb hsv(double hueDegrees, double s, double v);
Rgb mix(Rgb a, Rgb b, double t);
inline Rgb darker(Rgb c, double t = 0.3) {
    return mix(c, Rgb{0, 0, 0}, t);
}
inline Rgb lighter(Rgb c, double t = 0.3) {
    return mix(c, Rgb{1, 1, 1}, t);
}
Rgb grayOf(Rgb c);

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A straight stroke from (x0, y0) to (x1, y1) added to the current path.
void segment(cairo_t* cr, double x0, double y0, double x1, double y1);
// An ellipse centred `dy` below (x, y) in a frame turned by `angle` about (x, y): leaves and petals.
void turnedEllipse(cairo_t* cr, double x, double y, double angle, double dy, double rx, double ry);
void fillStroke(cairo_t* cr, Rgb fill, Rgb line, double width);
// The current path painted in one colour: filled, or stroked at `width`.
void fillWith(cairo_t* cr, Rgb c, double alpha = 1.0);
void strokeWith(cairo_t* cr, Rgb c, double width, double alpha = 1.0);
// The current path stroked twice, wide in `outer` and then narrower in `inner`: a cased line
// (arms, stalks, a tick) that stands out on any ground.
void casedStroke(cairo_t* cr, Rgb outer, double outerWidth, Rgb inner, double innerWidth);

// A round glow of `c` painted over everything within the clip: `alpha` out to `inner`, fading
// to clear at `outer`.
void glow(cairo_t* cr, double cx, double cy, double inner, double outer, Rgb c, double alpha);

// A point given as fractions of a figure's size, around the figure's centre.
struct Offset {
    double x, y;
};
// A closed outline through the points (cx + s * x, cy + s * y).
void polygon(cairo_t* cr, double cx, double cy, double s, std::initializer_list<Offset> points);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0);

// Words centred on (cx, cy), shrunk to fit `maxWidth`. The language suffix ("", "_en", "_zh")
// picks the Noto CJK face, so Japanese and Chinese glyphs come out in their own forms.
void words(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb color,
           const std::string& lang = "_en", double maxWidth = 0, double outline = 0,
           Rgb outlineColor = Rgb{1, 1, 1});

enum class Mood { Happy, Knocked, Sleepy, Determined };
// Two eyes, cheeks and a mouth for a face of radius r centred on (cx, cy).
void face(cairo_t* cr, double cx, double cy, double r, Mood mood);

// A small deterministic hash for varied but repeatable details.
unsigned hashOf(const std::string& text);
inline double unit(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
}

}  // namespace assetgen
