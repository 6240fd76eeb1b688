// One painter per kind of the path list. Each fills a w × h picture (cairo's origin is top-left)
// from the entry's options; the shared figures and scenery live in Figures.cpp and Scenes.cpp.
#include "tools/assetgen/Painters.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

namespace assetgen {

namespace {

const Rgb kInk = hex("#3f1c1a");  // the game's text colour (63, 28, 26)
const Rgb kCream = hex("#fff6e7");

// Cuts a text at each '|' and turns '~' into a space, so "Go~on|Stop" gives "Go on" and "Stop".
// Empty pieces are kept, which preserves the positions that wordsOf indexes, and the result holds
// at least one string even for empty input.
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == '|') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c == '~' ? ' ' : c;
        }
    }
    out.push_back(cur);
    return out;
}

// The grey variant is derived from the entry's own colour after the fallback is settled, so a
// disabled control needs only the extra `gray` option.
Rgb colorOf(const AssetEntry& e, const std::string& fallback = "#f29a4a") {
    Rgb c = hex(e.param("color", fallback));
    return e.intParam("gray") ? grayOf(c) : c;
}

// A glossy rounded body with a darker lip along the bottom; pressed sinks it and darkens it.
void glossyBox(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c, bool pressed,
               bool flat = false) {
    // The lip is 8 percent of the height but at least 3: h = 100 gives 8, and anything under 37.5
    // gives 3. A flat box has none, so the pressed shift below is zero for it too.
    double lip = flat ? 0 : std::max(3.0, h * 0.08);
    if (pressed) {
        c = darker(c, 0.18);
        y += lip * 0.6;
        lip *= 0.4;
    }
    // Pressing lowers the top but not the bottom. With a lip of 8, y moves down by 4.8 and the lip
    // shrinks to 3.2; 3.2 × 1.5 is again 4.8, which is taken off the height. The factors 0.6, 0.4
    // and 1.5 therefore belong together.
    roundRect(cr, x, y, w, h - (pressed ? lip * 1.5 : 0), r);
    setColor(cr, darker(c, 0.35));
    cairo_fill(cr);
    // The body is shorter than the dark shape beneath it by one lip, and the strip left showing
    // along the bottom is the lip itself.
    roundRect(cr, x, y, w, h - lip - (pressed ? lip * 1.5 : 0), r);
    fillStroke(cr, c, darker(c, 0.4), std::max(1.5, h * 0.03));
    if (!flat) {
        // The shine is a translucent white band over the upper part, inset by half the corner
        // radius at each end so that it keeps clear of the rounded corners.
        roundRect(cr, x + r * 0.5, y + h * 0.08, w - r, (h - lip) * 0.32, r * 0.6);
        setColor(cr, Rgb{1, 1, 1}, 0.28);
        cairo_fill(cr);
    }
}

// ------------------------------------------------------------------ UI painters

void paintButton(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e);
    // The corners grow with the height up to 24, a limit reached at h = 80. The box is inset by 2
    // so that its outline is not cut off at the picture's edge.
    double r = std::min(h * 0.3, 24.0);
    glossyBox(cr, 2, 2, w - 4, h - 4, r, c, e.intParam("pressed"), e.intParam("flat"));
    std::string text = wordsOf(e);
    // Without words the face stays blank for a caption added later. Words sit at 0.45 h, slightly
    // above the middle, because the lip takes up the bottom of the button.
    if (!text.empty())
        words(cr, text, w / 2, h * 0.45, h * 0.42, Rgb{1, 1, 1}, e.param("lang", "_en"), w * 0.85, 2.5,
              darker(c, 0.5));
    // an icon in the right third, leaving the left for the caption the game writes on the button
    std::string icon = e.param("icon");
    if (!icon.empty()) drawIcon(cr, icon, w * 0.82, h * 0.44, h * 0.62, hex("#ffd23a"));
}

void paintBar(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = darker(colorOf(e), 0.25);
    // The shape is h - 2 high, so a radius of h / 2 - 1 makes the two ends exact half circles.
    roundRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    fillStroke(cr, c, darker(c, 0.35), 1.5);
    roundRect(cr, h * 0.3, 3, w - h * 0.6, h * 0.3, h * 0.15);
    setColor(cr, Rgb{1, 1, 1}, 0.2);
    cairo_fill(cr);
}

void paintIcon(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e);
    std::string shape = e.param("shape", "star");
    if (shape == "star" && e.intParam("phase") == 2) c = hex("#ffffff");
    // size: the shape's share of the picture, middle: its centre down from the top (both in %),
    // for an icon that leaves room for a caption drawn over its lower part.
    const double size = std::min(w, h) * e.intParam("size", 100) / 100.0;
    drawIcon(cr, shape, w / 2, h * e.intParam("middle", 50) / 100.0, size, c);
    if (e.intParam("gray")) {
        // keep the shape but wash it out, as a greyed-out control
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        setColor(cr, Rgb{0.6, 0.6, 0.6}, 0.35);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
}

// The popup panel: the border and its ornaments stay inside the 100-point corners, the middle is
// one flat colour, so the nine-slice stretch shows no seams at any size.
void paintPanel(cairo_t* cr, const AssetEntry&, double w, double h) {
    Rgb border = hex("#a8703c");
    // The shadow ends at h - 2 and the panel at h - 8, so 6 points of it show below. It has to be
    // painted first.
    roundRect(cr, 4, 8, w - 8, h - 10, 36);
    setColor(cr, Rgb{0, 0, 0}, 0.2);
    cairo_fill(cr);
    roundRect(cr, 4, 4, w - 8, h - 12, 36);
    fillStroke(cr, border, darker(border, 0.4), 3);
    roundRect(cr, 18, 18, w - 36, h - 40, 26);
    fillStroke(cr, kCream, hex("#e8c89a"), 3);
    setColor(cr, hex("#ffd860"));
    // The stars' centres lie 4 points inside the cream area's top and bottom edges, which are at
    // 18 and h - 22. That is why the lower pair uses h - 26 and not h - 22. All four go into one
    // path for a single fill.
    for (double x : {22.0, w - 22}) {
        for (double y : {22.0, h - 26}) {
            star(cr, x, y, 9, 4, 5);
        }
    }
    cairo_fill(cr);
}

void paintLine(cairo_t* cr, const AssetEntry& e, double w, double h) {
    setColor(cr, colorOf(e));
    if (w <= 20) {  // a dash: half drawn, half clear, so it repeats into a dashed line
        cairo_rectangle(cr, 0, 0, w / 2, h);
    } else {
        roundRect(cr, 0, 0, w, h, h / 2);
    }
    cairo_fill(cr);
}

void paintPlate(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e, "#fff6e7");
    double r = std::min(h * 0.45, 30.0);
    roundRect(cr, 2, 3, w - 4, h - 4, r);
    setColor(cr, Rgb{0, 0, 0}, 0.15);
    cairo_fill(cr);
    roundRect(cr, 2, 1, w - 4, h - 4, r);
    // Weighted brightness decides the edge and the ink. The default cream #fff6e7 comes to about
    // 0.97, so it gets a tan edge and dark text; the usual orange #f29a4a comes to about 0.67 and
    // gets a darker orange edge and white text.
    double luminance = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    fillStroke(cr, c, luminance > 0.8 ? hex("#d8b890") : darker(c, 0.35), 2.5);
    std::string text = wordsOf(e);
    if (!text.empty())
        words(cr, text, w / 2, h / 2 - 1, h * 0.5, luminance > 0.8 ? kInk : Rgb{1, 1, 1},
              e.param("lang", "_en"), w * 0.85);
}

void paintSparkle(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int phase = e.intParam("phase");
    // Each phase makes the sparkle larger, from 0.3 of the shorter side at phase 0 to 0.46 at
    // phase 2, and also turns it, so the frames differ in both size and angle.
    double cx = w / 2, cy = h / 2, r = std::min(w, h) * (0.3 + 0.08 * phase);
    glow(cr, cx, cy, 0, r * 1.4, Rgb{1, 1, 0.85}, 0.9);
    setColor(cr, Rgb{1, 1, 1});
    star(cr, cx, cy, r, r * 0.18, 4, phase * 0.3);
    cairo_fill(cr);
    setColor(cr, hex("#fff090"));
    for (int k = 0; k < 4; ++k) {
        // The four small stars stand a quarter turn apart. Adding the phase as radians moves the
        // whole ring to another place in each frame.
        double a = k * M_PI / 2 + 0.8 + phase;
        star(cr, cx + std::cos(a) * r * 0.9, cy + std::sin(a) * r * 0.9, r * 0.2, r * 0.06, 4);
    }
    cairo_fill(cr);
}

void paintRibbon(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e);
    // a ribbon banner with folded ends
    for (int side = -1; side <= 1; side += 2) {
        // The tails are painted before the band. They run in to 0.14 w while the band begins at
        // 0.08 w, so their inner ends are tucked behind it.
        double x = side < 0 ? 4 : w - 4, inner = side < 0 ? w * 0.14 : w * 0.86;
        cairo_move_to(cr, x, h * 0.3);
        cairo_line_to(cr, inner, h * 0.3);
        cairo_line_to(cr, inner, h * 0.9);
        cairo_line_to(cr, x, h * 0.9);
        // Subtracting `side` times the offset moves the point towards the middle on both sides,
        // cutting the swallow-tail notch into each end.
        cairo_line_to(cr, x - side * w * 0.05, h * 0.6);
        cairo_close_path(cr);
        fillStroke(cr, darker(c, 0.25), darker(c, 0.5), 2);
    }
    roundRect(cr, w * 0.08, h * 0.1, w * 0.84, h * 0.7, h * 0.2);
    fillStroke(cr, c, darker(c, 0.45), 3);
    roundRect(cr, w * 0.1, h * 0.14, w * 0.8, h * 0.22, h * 0.1);
    setColor(cr, Rgb{1, 1, 1}, 0.25);
    cairo_fill(cr);
    words(cr, wordsOf(e), w / 2, h * 0.45, h * 0.42, Rgb{1, 1, 1}, e.param("lang", "_en"), w * 0.74, 3,
          darker(c, 0.55));
}

void paintTitle(cairo_t* cr, const AssetEntry& e, double w, double h) {
    // `ribbon` is the ribbon's height in pixels. With none, or with one that would leave no room
    // below it, the title is a plain ribbon filling the whole picture.
    const double ribbon = e.intParam("ribbon");
    if (ribbon <= 0 || ribbon >= h) {
        paintRibbon(cr, e, w, h);
        return;
    }
    // The defeat popup's title: the ribbon over the first boss, smug under its crown, with the pair
    // beside it, filling the room the popup leaves above its message.
    constexpr int kFirstBoss = 38;  // King Potato
    // Everything under the ribbon is scaled to the height left over. With h = 300 and ribbon = 100
    // there are 200 left, so the vegetable is centred at 100 + 104 = 204 with a size of 176.
    const double below = h - ribbon;
    drawVegetable(cr, kFirstBoss, w * 0.3, ribbon + below * 0.52, below * 0.88, Mood::Happy);
    drawPair(cr, 0, w * 0.72, ribbon + below * 0.6, below * 0.72, Pose::Wait, 0);
    // The ribbon comes last so that it lies over anything reaching up from below. It is given its
    // own height in place of h, and its proportions and lettering shrink with it.
    paintRibbon(cr, e, w, ribbon);
}

void paintSeedPile(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int n = e.intParam("count");
    // more seeds for the bigger packs of the store
    const int counts[6] = {1, 3, 6, 10, 15, 21};
    // The clamp keeps the index inside the six counts whatever the entry says.
    int count = counts[std::clamp(n, 0, 5)];
    double s = std::min(w, h) * (0.45 - 0.035 * n);
    // the longest row (six seeds, 0.7 s apart, each about 0.66 s wide with its outline) keeps its
    // end seeds whole, 2 px inside the picture
    if (count >= 6) s = std::min(s, (w - 4) / (5 * 0.7 + 0.66));
    int row = 0, placed = 0;
    while (placed < count) {
        // Row 0 holds up to six seeds and each row above it one fewer. 21 seeds make the full
        // triangle 6 + 5 + 4 + 3 + 2 + 1, 10 make 6 + 4, and 3 a single row. The lower limit of 1
        // ensures that each pass places a seed and the loop ends.
        int inRow = std::min(count - placed, std::max(1, 6 - row));
        for (int i = 0; i < inRow; ++i) {
            // Subtracting (inRow - 1) / 2 centres the row: three seeds get the offsets -1, 0 and
            // 1, four get -1.5 to 1.5. The division by 2.0 matters, since an integer one would
            // push even rows to the side.
            double x = w / 2 + (i - (inRow - 1) / 2.0) * s * 0.7;
            // Rows rise by 0.45 s, less than a seed's height, so the upper seeds overlap those
            // beneath and the group reads as a heap.
            double y = h - s * 0.6 - row * s * 0.45;
            drawIcon(cr, "seed", x, y, s, hex("#f0c030"));
        }
        placed += inRow;
        ++row;
    }
}

void paintRays(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int phase = e.intParam("phase");
    // Half the diagonal is the distance from the centre to a corner, so the rays reach every edge
    // whatever the picture's proportions.
    double cx = w / 2, cy = h / 2, r = std::hypot(w, h) / 2;
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.6, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.95, 0.6, 0);
    for (int k = 0; k < 16; ++k) {
        // There are 16 rays, each π/16 wide with a gap of the same width. One phase turns them by
        // π/24, and three make π/8, exactly the distance from ray to ray, so phases 0, 1 and 2
        // repeat without a jump.
        double a = k * M_PI / 8 + phase * M_PI / 24;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a, a + M_PI / 16);
        cairo_close_path(cr);
    }
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The pattern can be released here because the context took its own reference when it became
    // the source.
    cairo_pattern_destroy(g);
}

void paintGauge(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int frame = e.intParam("frame");
    if (frame == 2) {  // the tutorial's tap area: a bright dashed outline, clear inside
        setColor(cr, hex("#ffe040"));
        cairo_set_line_width(cr, 8);
        double dashes[] = {28, 14};
        // The dash is still set when this branch returns. paintEntry's restore removes it, which
        // is why nothing resets it here.
        cairo_set_dash(cr, dashes, 2, 0);
        roundRect(cr, 6, 6, w - 12, h - 12, 30);
        cairo_stroke(cr);
        return;
    }
    if (frame == 1) {
        // the mini map's frame lies over the field pictures (432 × 60 and the 72-point ends of the
        // neighbours, 11 above its bottom): a border with a clear window and marks where fields meet
        roundRect(cr, 1, 1, w - 2, h - 2, 18);
        roundRect(cr, 10, 5, w - 20, h - 16, 10);
        // Both outlines are in one path, and the even-odd rule leaves the inner one unfilled,
        // which opens the window. The fill rule is set back before the marks are drawn.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        fillStroke(cr, hex("#fff6e7"), hex("#a8703c"), 2.5);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        setColor(cr, hex("#a8703c"));
        // The marks are 4 wide and start 2 to the left of the boundary, which centres them on it.
        for (double x : {w / 2 - 216, w / 2 + 216})
            cairo_rectangle(cr, x - 2, 5, 4, h - 16);
        cairo_fill(cr);
        return;
    }
    double r = h / 2 - 1;
    roundRect(cr, 1, 1, w - 2, h - 2, r);
    setColor(cr, hex("#5a3a2a"), 0.85);
    // The path is kept so that the cream outline follows the very shape that was just filled.
    cairo_fill_preserve(cr);
    setColor(cr, hex("#fff6e7"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void paintStrip(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e);
    // The gradient runs from a lighter shade at the top to a darker one at the bottom; the edge
    // lines and stripes are laid over it.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, lighter(c, 0.15).r, lighter(c, 0.15).g, lighter(c, 0.15).b);
    cairo_pattern_add_color_stop_rgb(p, 1, darker(c, 0.15).r, darker(c, 0.15).g, darker(c, 0.15).b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    setColor(cr, darker(c, 0.4));
    cairo_rectangle(cr, 0, h - 4, w, 4);
    cairo_rectangle(cr, 0, 0, w, 2);
    cairo_fill(cr);
    setColor(cr, Rgb{1, 1, 1}, 0.12);
    // The stripes lean at 45 degrees, moving h to the right over a height of h. Starting at -h
    // lets the first ones enter from beyond the left edge, so that corner is not left bare. Each
    // is 16 wide and they repeat every 40.
    for (double x = -h; x < w; x += 40) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + h, 0);
        cairo_line_to(cr, x + h + 16, 0);
        cairo_line_to(cr, x + 16, h);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

void paintRound(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e);
    bool pressed = e.intParam("pressed");
    if (pressed) c = darker(c, 0.2);
    // The radius leaves 3 free at the rim, which the shadow disc, set 3 lower, uses up exactly: in
    // a 100 × 100 picture r is 47 and the shadow ends at 50 + 3 + 47 = 100.
    double s = std::min(w, h), r = s / 2 - 3;
    if (e.intParam("square")) {
        glossyBox(cr, 3, 3, w - 6, h - 6, s * 0.22, c, pressed);
        return;
    }
    ellipse(cr, w / 2, h / 2 + 3, r, r);
    setColor(cr, darker(c, 0.4));
    cairo_fill(cr);
    // A pressed disc sinks by 2 while its shadow stays put, so only 1 of the 3 points of shadow
    // remains visible below it.
    ellipse(cr, w / 2, h / 2 + (pressed ? 2 : 0), r, r);
    fillStroke(cr, c, Rgb{1, 1, 1}, 4);
    ellipse(cr, w / 2, h / 2 - r * 0.45, r * 0.6, r * 0.3);
    setColor(cr, Rgb{1, 1, 1}, 0.25);
    cairo_fill(cr);
}

void paintTabIcon(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int tab = e.intParam("tab");
    double s = std::min(w, h);
    // Tabs 0 to 3 have their own picture, and any other number shows the gear.
    switch (tab) {
        case 0:
            drawPairHead(cr, 0, w / 2, h / 2, s * 0.9);
            break;
        case 1:
            drawFriend(cr, 2, w / 2, h / 2, s, Pose::Wait, 0);
            break;
        case 2:
            drawIcon(cr, "seed", w / 2, h / 2, s, hex("#f0c030"));
            break;
        case 3:
            drawIcon(cr, "map", w / 2, h / 2, s, hex("#5ab85a"));
            break;
        default:
            drawIcon(cr, "gear", w / 2, h / 2, s, hex("#8a8a9a"));
            break;
    }
}

void paintCard(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e, "#fff6e7");
    // The shadow has the card's size but lies 3 lower, so just a thin strip of it shows along the
    // bottom.
    roundRect(cr, 4, 6, w - 8, h - 8, 18);
    setColor(cr, Rgb{0, 0, 0}, 0.18);
    cairo_fill(cr);
    roundRect(cr, 4, 3, w - 8, h - 8, 18);
    fillStroke(cr, c, hex("#c8965a"), 3);
    roundRect(cr, 12, 11, w - 24, h - 24, 12);
    setColor(cr, hex("#e8c89a"));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void paintWord(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e, "#8a5a3c");
    std::string lang = e.param("lang", "_en");
    // This choice hangs on the file name and not on an option: renaming the entry would turn its
    // picture back into plain words.
    if (e.path.find("img02") != std::string::npos) {  // the settings picture: a gear between music notes
        drawIcon(cr, "gear", w / 2, h / 2, h * 0.9, hex("#a8a4a0"));
        words(cr, "♪", w / 2 - h * 1.1, h * 0.45, h * 0.6, c, "_en", 0, 2);
        words(cr, "♫", w / 2 + h * 1.1, h * 0.55, h * 0.6, c, "_en", 0, 2);
        return;
    }
    // The outline is a twentieth of the height but at least 2, so that small words keep a visible
    // border.
    words(cr, wordsOf(e), w / 2, h / 2, h * 0.6, c, lang, w * 0.92, std::max(2.0, h * 0.05));
}

void paintSlider(cairo_t* cr, const AssetEntry& e, double w, double h) {
    // Here the colour option is the word "green" and not a hex value. Anything else, a missing
    // option included, gives orange.
    Rgb c = hex(e.param("color") == "green" ? "#3cb46a" : "#f29a4a");
    roundRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    // The filled part and the empty track are separate pictures with the same outline, so one can
    // be laid over the other. The shine runs from h / 2 to w - h / 2, clear of the rounded ends.
    if (e.intParam("fill")) {
        fillStroke(cr, c, darker(c, 0.35), 2);
        roundRect(cr, h / 2, 4, w - h, h * 0.25, h * 0.12);
        setColor(cr, Rgb{1, 1, 1}, 0.35);
        cairo_fill(cr);
    } else {
        fillStroke(cr, hex("#f0e4d4"), darker(c, 0.2), 2);
    }
}

void paintBanner(cairo_t* cr, const AssetEntry& e, double w, double h) {
    Rgb c = colorOf(e);
    // a wooden signboard: the name sits in its upper half, the story button in its lower half
    cairo_rectangle(cr, w * 0.2, h * 0.6, 10, h * 0.4);
    cairo_rectangle(cr, w * 0.8 - 10, h * 0.6, 10, h * 0.4);
    setColor(cr, hex("#8a5a3a"));
    cairo_fill(cr);
    roundRect(cr, 4, 4, w - 8, h * 0.86, 20);
    fillStroke(cr, c, hex("#a8703c"), 5);
    roundRect(cr, 14, 14, w - 28, h * 0.86 - 20, 14);
    setColor(cr, hex("#d8b890"));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void paintTapMark(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int phase = e.intParam("phase");
    double cx = w / 2, cy = h / 2, s = std::min(w, h);
    // In phase 1 the ring is wider and fainter, and the finger below is moved down a little, so
    // that alternating it with another phase looks like a tap.
    double ring = phase == 1 ? s * 0.42 : s * 0.3;
    setColor(cr, hex("#ffe040"), phase == 1 ? 0.6 : 0.9);
    cairo_set_line_width(cr, s * 0.06);
    cairo_arc(cr, cx, cy, ring, 0, 2 * M_PI);
    cairo_stroke(cr);
    // a pointing finger
    double fx = cx + s * 0.05, fy = cy + (phase == 1 ? s * 0.04 : 0);
    // Finger and hand are two overlapping boxes in one path, so a single fill and stroke gives
    // both the same white and the same outline.
    roundRect(cr, fx - s * 0.07, fy - s * 0.05, s * 0.14, s * 0.32, s * 0.07);
    roundRect(cr, fx - s * 0.16, fy + s * 0.12, s * 0.34, s * 0.3, s * 0.1);
    fillStroke(cr, Rgb{1, 1, 1}, kInk, s * 0.03);
}

void paintHole(cairo_t* cr, const AssetEntry&, double w, double h) {
    ellipse(cr, w / 2, h / 2, w / 2 - 2, h / 2 - 2);
    setColor(cr, hex("#6a4a30"));
    cairo_fill(cr);
    // The dark opening lies 3 lower than the earth around it. The rim is therefore 11 thick at the
    // top and 5 at the bottom, which makes the hole look as if seen from above. The radii need a
    // picture wider than 32 and higher than 20.
    ellipse(cr, w / 2, h / 2 + 3, w / 2 - 16, h / 2 - 10);
    setColor(cr, hex("#2a1a10"));
    cairo_fill(cr);
}

void paintSign(cairo_t* cr, const AssetEntry& e, double w, double h) {
    // The post starts at half height, behind the board that is painted next and ends at 0.6 h + 6.
    cairo_rectangle(cr, w / 2 - 8, h * 0.5, 16, h * 0.5);
    setColor(cr, hex("#7a4a2a"));
    cairo_fill(cr);
    roundRect(cr, 6, 6, w - 12, h * 0.6, 14);
    fillStroke(cr, hex("#e8b060"), hex("#7a4a2a"), 5);
    words(cr, wordsOf(e), w / 2, h * 0.35, h * 0.3, hex("#d02020"), e.param("lang", "_en"), w * 0.8, 3);
}

void paintSkillRow(cairo_t* cr, const AssetEntry&, double w, double h) {
    // the skill bar as the tutorial shows it: six round buttons with their icons
    double step = w / 6;
    for (int i = 0; i < 6; ++i) {
        // The radius follows the tighter of column width and height. Where the width decides, 0.42
        // of a column leaves a gap of 0.16 of a column between neighbouring buttons.
        double cx = step * (i + 0.5), cy = h / 2, r = std::min(step, h) * 0.42;
        ellipse(cr, cx, cy, r, r);
        fillStroke(cr, hex("#8a62d0"), Rgb{1, 1, 1}, 3);
        // Adding the number to '0' makes a single digit, which is enough for these six and is the
        // form findIcon expects. The icon's box is 1.4 r wide against a button of 2 r.
        drawIcon(cr, std::string("skill") + char('0' + i), cx, cy, r * 1.4, Rgb{1, 1, 1});
    }
}

// ------------------------------------------------------------------ figures

void paintVeg(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int id = e.intParam("veg");
    if (e.intParam("thumb")) {
        // a picture-book thumbnail: the vegetable in a round frame
        ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 6);
        // The frame's stroke is 8 wide and centred on an ellipse inset by 6, so its outer edge
        // stays 2 inside the picture.
        fillStroke(cr, kCream, hex("#c8965a"), 8);
        drawVegetable(cr, id, w / 2, h / 2 + h * 0.02, std::min(w, h) * 0.78, Mood::Happy);
        return;
    }
    // The whole vegetable is centred, while the harvested one sits 4 percent lower and has the
    // knocked-out face.
    bool full = e.intParam("full");
    // "ko_" is the harvested picture (dizzy face); "ko_full" the whole vegetable at its best.
    drawVegetable(cr, id, w / 2, h / 2 + (full ? 0 : h * 0.04), std::min(w, h * 0.8) * 0.98,
                  full ? Mood::Happy : Mood::Knocked);
}

void paintPair(cairo_t* cr, const AssetEntry& e, double w, double h) {
    drawPair(cr, e.intParam("style"), w / 2, h / 2, std::min(w, h), poseOf(e.param("pose")),
             e.intParam("frame"), e.param("variant", "a"), e.intParam("silhouette"), e.intParam("feet", -1));
}

void paintPairHead(cairo_t* cr, const AssetEntry& e, double w, double h) {
    std::string text = wordsOf(e);
    if (text.empty()) {
        drawPairHead(cr, e.intParam("style"), w / 2, h / 2, std::min(w, h) * 0.96);
        return;
    }
    // the basic style's button: the head with the style's name across its chin
    drawPairHead(cr, e.intParam("style"), w / 2, h * 0.42, std::min(w, h) * 0.8);
    words(cr, text, w / 2, h * 0.82, h * 0.3, hex("#8a5a3c"), e.param("lang", "_en"), w * 0.98, 2);
}

void paintFriend(cairo_t* cr, const AssetEntry& e, double w, double h) {
    const int id = e.intParam("party"), feet = e.intParam("feet", -1);
    const bool cheer = !e.param("cheer").empty();
    if (feet >= 0) {
        // The harvest scene centres the picture 81 points above the row's rope: the friend stands
        // `feet` above the bottom, which puts its hands on that rope. The dragon and the alien
        // belong to no row and fly, so they stay in the middle.
        const double s = 88;
        const bool flies = id == 10 || id == 26;
        double cy = flies ? h / 2 : h - feet - s * 0.45;
        drawFriend(cr, id, w / 2, cy, s, poseOf(e.param("pose")), e.intParam("frame"), "a", false, cheer);
        return;
    }
    drawFriend(cr, id, w / 2, h / 2, std::min(w, h) * (e.param("pose") == "detail" ? 0.8 : 0.92),
               poseOf(e.param("pose")), e.intParam("frame"), e.param("variant", "a"), false, cheer);
}

void paintThumb(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int id = e.intParam("party");
    bool locked = e.intParam("silhouette");
    roundRect(cr, 3, 3, w - 6, h - 6, 14);
    fillStroke(cr, locked ? hex("#d8d0c8") : kCream, hex("#c8965a"), 4);
    cairo_save(cr);
    // The clip lies inside the frame's border. It lets the friend be drawn at 1.1 times the
    // picture and shifted down, cropped to a portrait without touching the frame.
    roundRect(cr, 6, 6, w - 12, h - 12, 11);
    cairo_clip(cr);
    // Party number 0 stands for the pair, so real friends start at 1. `locked` changes the
    // background for both, but only friends are drawn as silhouettes.
    if (id == 0)
        drawPairHead(cr, 0, w / 2, h / 2, std::min(w, h) * 0.8);
    else
        drawFriend(cr, id, w / 2, h / 2 + h * 0.1, std::min(w, h) * 1.1, Pose::Wait, 0, "a", locked);
    cairo_restore(cr);
}

void paintSquid(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int frame = e.intParam("frame");
    bool pull = e.intParam("pull"), cheer = !e.param("cheer").empty();
    Rgb body = hex("#f0806a"), line = darker(body, 0.5);
    // The body hangs right of the centre and begins above the upper edge, so it looks as if it
    // came from outside the picture.
    double cx = w * 0.72, top = -h * 0.05;
    if (pull) {
        // the attack frames: two long tentacles reaching down towards the rope
        for (int k = 0; k < 2; ++k) {
            // Odd frames reach down to 0.95 h and even ones to 0.8 h, so alternating them gives
            // the pulling motion.
            double x0 = cx - 30 + k * 60, reach = frame % 2 ? h * 0.95 : h * 0.8;
            cairo_move_to(cr, x0, 0);
            cairo_curve_to(cr, x0 - 120, h * 0.3, x0 - 200 - k * 40, h * 0.5, x0 - 260 - k * 40, reach);
            setColor(cr, line);
            cairo_set_line_width(cr, 26);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // The path is kept for a second, narrower stroke in the body colour. Of the 26-wide
            // dark line, 3 remain on each side as the outline.
            cairo_stroke_preserve(cr);
            setColor(cr, body);
            cairo_set_line_width(cr, 20);
            cairo_stroke(cr);
        }
        // The pulling frames hold nothing but the two tentacles; body and face belong to the other
        // frames.
        return;
    }
    for (int k = -4; k <= 4; ++k) {
        // The nine tentacles spread from their roots 18 apart, and the sign of `sway` changes with
        // the frame's parity, which makes them wave.
        double x0 = cx + k * 18, sway = (frame % 2 ? 1 : -1) * 14;
        cairo_move_to(cr, x0, h * 0.45);
        cairo_curve_to(cr, x0 + sway, h * 0.6, x0 - sway + k * 6, h * 0.75, x0 + k * 10, h * 0.95);
        setColor(cr, line);
        cairo_set_line_width(cr, 18);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        setColor(cr, body);
        cairo_set_line_width(cr, 13);
        cairo_stroke(cr);
    }
    // The body is painted after the tentacles because it reaches down to 0.52 h, over the roots at
    // 0.45 h.
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + 150, h * 0.05, cx + 110, h * 0.5, cx, h * 0.52);
    cairo_curve_to(cr, cx - 110, h * 0.5, cx - 150, h * 0.05, cx, top);
    fillStroke(cr, body, line, 4);
    // Cheering overrides the frame's expression; otherwise odd frames look determined and even
    // ones happy.
    face(cr, cx, h * 0.36, 48, cheer ? Mood::Happy : (frame % 2 ? Mood::Determined : Mood::Happy));
    if (cheer) {
        setColor(cr, hex("#ffe060"));
        star(cr, cx - 140, h * 0.3, 18, 7, 5);
        star(cr, cx + 140, h * 0.25, 14, 5, 5);
        cairo_fill(cr);
    }
}

void paintCat(cairo_t* cr, const AssetEntry& e, double w, double h) {
    // Only the detail picture gets the lilac disc; elsewhere the cat stands on a clear ground.
    if (e.intParam("detail")) {
        ellipse(cr, w / 2, h / 2, w / 2 - 4, h / 2 - 4);
        setColor(cr, hex("#e8dcff"));
        cairo_fill(cr);
    }
    drawCat(cr, w / 2, h / 2, std::min(w, h) * 0.9);
}

void paintRope(cairo_t* cr, const AssetEntry& e, double w, double h) {
    bool slack = e.intParam("slack");
    double mid = h / 2;
    cairo_move_to(cr, 2, mid);
    if (slack)
        cairo_curve_to(cr, w * 0.3, h - 3, w * 0.7, h - 3, w - 2, mid);
    else
        cairo_line_to(cr, w - 2, mid);
    setColor(cr, hex("#7a5a30"));
    // Two strokes over one path make an edged rope. At h = 20 they are 12 and 8 wide, leaving 2 of
    // the dark edge on either side, and from there on the caps hold these widths.
    cairo_set_line_width(cr, std::min(h * 0.6, 12.0));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, hex("#d8b070"));
    cairo_set_line_width(cr, std::min(h * 0.4, 8.0));
    cairo_stroke(cr);
    // twists of the rope
    setColor(cr, hex("#9a7040"));
    cairo_set_line_width(cr, 1.5);
    for (double x = 8; x < w - 8; x += 10) {
        // The marks have to follow the hanging rope. 4u(1 - u) rises from 0 at the ends to 1 in
        // the middle, and 0.75 is the share of its control points' offset that such a curve
        // reaches there. With h = 46 the middle of the rope lies 15 below `mid`, and so do the
        // marks.
        double y = slack ? mid + (h / 2 - 3) * 4 * (x / w) * (1 - x / w) * 0.75 : mid;
        cairo_move_to(cr, x - 2, y - 2);
        cairo_line_to(cr, x + 2, y + 2);
    }
    cairo_stroke(cr);
}

// The tie of one row: a short rope from the start of the row's rope (or the pair's) down or up to
// the vegetable, whose picture is drawn over its end. The picture is placed by its bottom-left
// corner (rows 0-2) or top-left corner (rows 3-5) at x 103; points below are on the screen.
struct StakeTie {
    double anchorY;  // y of the corner the picture is placed by
    bool fromBottom;
    double ropeX, ropeY;  // where the row's rope starts, under its wedge
    double tieX, tieY;    // on the vegetable, drawn over the knot
};
constexpr double kStakeX = 103;
// The rows above the ground line tie where the leaves meet the body (the squat vegetables are
// lower: there the knot shows just above them); the rows below tie round the root.
const StakeTie kStakeTies[6] = {
    {642, true, 236, 750, 108, 696},   // row 0, its rope at 731 - 81 above the banner
    {641, true, 236, 704, 108, 696},   // row 1
    {642, true, 200, 710, 108, 696},   // the pair's rope, from its wedge at x 194
    {648, false, 236, 588, 104, 641},  // rows 3-5
    {649, false, 236, 522, 104, 640}, {646, false, 236, 456, 104, 638},
};

void paintStake(cairo_t* cr, const AssetEntry& e, double w, double h) {
    const StakeTie& t = kStakeTies[std::clamp(e.intParam("row"), 0, 5)];
    auto px = [&](double x) { return x - kStakeX; };
    auto py = [&](double y) { return t.fromBottom ? h - (y - t.anchorY) : t.anchorY - y; };
    (void)w;
    double x0 = px(t.ropeX), y0 = py(t.ropeY), x1 = px(t.tieX), y1 = py(t.tieY);
    // a little slack between the two ends
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.35, y0 + (y1 - y0) * 0.35 + 6, x0 + (x1 - x0) * 0.7,
                   y0 + (y1 - y0) * 0.7 + 6, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    casedStroke(cr, hex("#7a5a30"), 9, hex("#d8b070"), 5);
    ellipse(cr, x1, y1, 7, 6);
    fillStroke(cr, hex("#d8b070"), hex("#7a5a30"), 2);
}

void paintShout(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int phase = e.intParam("phase");
    // a speech burst: "heave…" while winding up, "ho!" on the pull
    star(cr, w / 2, h / 2, std::min(w, h) * 0.48, std::min(w, h) * 0.34, 12);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / std::min(w, h), 1);
    cairo_restore(cr);
    fillStroke(cr, phase ? hex("#fff060") : Rgb{1, 1, 1}, kInk, 3);
    words(cr, phase ? "!!" : "…", w / 2, h / 2, h * 0.45, phase ? hex("#e03020") : kInk, "_en", w * 0.6);
}

void paintFog(cairo_t* cr, const AssetEntry&, double w, double h) {
    // rain clouds hanging from the top edge, with their rain below
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    // The tint fades to nothing at the bottom edge, so the overlay ends without a visible line.
    cairo_pattern_add_color_stop_rgba(p, 0, 0.45, 0.5, 0.62, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 0.55, 0.6, 0.72, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.6, 0.65, 0.78, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // The seed is fixed so that each run paints the same clouds and rain. Adding or removing a
    // draw changes every value after it.
    unsigned seed = 4242;
    for (int i = 0; i < 9; ++i) {
        // The centres run from 0 to w inclusive, so the outer clouds stick out past both sides and
        // leave no gap there.
        double x = i * w / 8, y = h * (0.25 + unit(seed) * 0.15), s = 70 + unit(seed) * 40;
        setColor(cr, hex("#8a94aa"), 0.95);
        ellipse(cr, x, y, s, s * 0.5);
        ellipse(cr, x + s * 0.5, y - s * 0.2, s * 0.6, s * 0.45);
        cairo_fill(cr);
    }
    setColor(cr, hex("#d8ecff"), 0.7);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 40; ++i) {
        double x = unit(seed) * w, y = h * 0.45 + unit(seed) * h * 0.45;
        // Drops fall 22 and drift 6 to the left. They are collected in one path and stroked once
        // after the loop.
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 6, y + 22);
    }
    cairo_stroke(cr);
}

void paintGuests(cairo_t* cr, const AssetEntry&, double w, double h) {
    // the support skill's cheering crowd rising from the bottom edge
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    // The glow is clear at the top and strongest at the bottom, where the crowd stands.
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.8, 0.9, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.8, 0.9, 0.6);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    const int ids[] = {2, 3, 6, 8, 11, 13, 20, 24, 9, 15, 21, 29};
    for (int i = 0; i < 12; ++i) {
        // The first six friends form the back row at h - 200, and the other six the front row at h
        // - 90, shifted by half a place so that they stand in the gaps. The back row is drawn
        // first and is overlapped by the front.
        double row = i < 6 ? 0 : 1;
        double x = (i % 6 + 0.5 + row * 0.5) * w / 6.5, y = h - 90 - (1 - row) * 110;
        // Frames alternate along the row, so neighbours are not caught in the same moment.
        drawFriend(cr, ids[i], x, y, 150, Pose::Wait, i % 2, "a", false, true);
    }
    for (int i = 0; i < 6; ++i) {
        drawIcon(cr, "heart", 60 + i * 105, h * 0.25 + (i % 2) * 60, 40, hex("#f05a8a"));
    }
}

void paintSeedItem(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int item = e.intParam("item");
    double s = std::min(w, h);
    // There is no option for the large version: a width above 150 is what selects the thicker
    // border.
    bool detail = w > 150;
    Rgb bg = item <= 1 ? hex("#fff0b0")
                       : (item == 2 ? hex("#f8e0c0") : (item == 9 ? hex("#e0f4d0") : hex("#ece0fa")));
    roundRect(cr, 3, 3, w - 6, h - 6, s * 0.14);
    fillStroke(cr, bg, hex("#c8965a"), detail ? 5 : 3);
    double cx = w / 2, cy = h / 2;
    switch (item) {
        case 0:  // free seeds for a video
            drawIcon(cr, "phone", cx - s * 0.15, cy, s * 0.6, hex("#3a8ad8"));
            drawIcon(cr, "seed", cx + s * 0.2, cy + s * 0.12, s * 0.45, hex("#f0c030"));
            break;
        case 1:  // the store
            for (int k = 0; k < 3; ++k)
                drawIcon(cr, "seed", cx + (k - 1) * s * 0.22, cy + (k == 1 ? -s * 0.08 : s * 0.05), s * 0.45,
                         hex("#f0c030"));
            break;
        case 2:  // seeds into acorns
            drawIcon(cr, "seed", cx - s * 0.24, cy, s * 0.4, hex("#f0c030"));
            drawIcon(cr, "next", cx, cy, s * 0.25, hex("#e05a3c"));
            drawIcon(cr, "acorn", cx + s * 0.24, cy, s * 0.4, hex("#b8742c"));
            break;
        case 9:  // more acorns per harvest
            drawIcon(cr, "acorn", cx - s * 0.08, cy + s * 0.04, s * 0.55, hex("#b8742c"));
            drawIcon(cr, "up", cx + s * 0.22, cy - s * 0.12, s * 0.35, hex("#40b060"));
            break;
        default: {  // 3–8 reset a skill's wait, 10–15 cut its recovery time
            // Both ranges map to skills 0 to 5: item 3 and item 10 give 0, item 8 and item 15 give
            // 5. Item 9 lies between them but has its own case, so comparing with 8 is enough.
            int skill = item <= 8 ? item - 3 : item - 10;
            ellipse(cr, cx - s * 0.08, cy, s * 0.3, s * 0.3);
            fillStroke(cr, hex("#8a62d0"), Rgb{1, 1, 1}, s * 0.03);
            drawIcon(cr, std::string("skill") + char('0' + skill), cx - s * 0.08, cy, s * 0.42, Rgb{1, 1, 1});
            // The small mark overlaps the button's lower right and is drawn last: a clock for the
            // reset, a downward arrow for the shorter recovery.
            drawIcon(cr, item <= 8 ? "clock" : "down", cx + s * 0.26, cy + s * 0.2, s * 0.32,
                     item <= 8 ? hex("#3a9ad8") : hex("#e05a3c"));
            break;
        }
    }
}

void paintSkill(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int skill = e.intParam("skill");
    if (e.intParam("detail")) {
        // the skill's picture in its popup: the effect over a small scene
        roundRect(cr, 3, 3, w - 6, h - 6, 18);
        fillStroke(cr, hsv(260 + skill * 18, 0.35, 0.95), hex("#6a4aa0"), 4);
        drawPair(cr, 0, w * 0.68, h * 0.58, h * 0.62, Pose::Pull, 0);
        // The factor 9 spreads the six skills over different vegetables (0, 9, 18, 27, 36, 45),
        // and the remainder keeps the number below 55.
        drawVegetable(cr, skill * 9 % 55, w * 0.25, h * 0.58, h * 0.55, Mood::Sleepy);
        drawIcon(cr, std::string("skill") + char('0' + skill), w * 0.5, h * 0.25, h * 0.35,
                 hsv(40 + skill * 50, 0.8, 0.95));
        return;
    }
    // White is only the tint handed to the icon. Parts with fixed colours, such as the raindrops
    // or the flame, keep them.
    drawIcon(cr, std::string("skill") + char('0' + skill), w / 2, h / 2, std::min(w, h), Rgb{1, 1, 1});
}

void paintGuide(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int page = e.intParam("page");
    bool advice = e.intParam("advice");
    roundRect(cr, 4, 4, w - 8, h - 8, 20);
    fillStroke(cr, hsv(35 + page * 90, 0.15, 1.0), hex("#c8965a"), 4);
    cairo_save(cr);
    // The clip starts at 8, while the border's stroke covers 2 to 6, so scenery and figures that
    // run over the edge cannot paint on the border.
    roundRect(cr, 8, 8, w - 16, h - 16, 16);
    cairo_clip(cr);
    double s = std::min(w, h);
    if (advice) {
        // 0 use a skill, 1 make the pair stronger, 2 add a friend
        if (page == 0) {
            drawIcon(cr, "skill0", w * 0.3, h * 0.5, s * 0.5, hex("#8a62d0"));
            drawIcon(cr, "skill5", w * 0.7, h * 0.5, s * 0.5, hex("#e05a3c"));
        } else if (page == 1) {
            drawPair(cr, 0, w * 0.42, h * 0.5, s * 0.8, Pose::Pull, 0);
            drawIcon(cr, "up", w * 0.8, h * 0.4, s * 0.35, hex("#40b060"));
        } else {
            drawFriend(cr, 2, w * 0.3, h * 0.55, s * 0.6, Pose::Pull, 0);
            drawFriend(cr, 11, w * 0.6, h * 0.55, s * 0.6, Pose::Pull, 1);
            drawIcon(cr, "plus", w * 0.85, h * 0.35, s * 0.25, hex("#40b060"));
        }
    } else {
        // the three pages of the introduction: tap, harvest and acorns, friends
        drawFieldScene(cr, page, w, h);
        if (page == 0) {
            drawPair(cr, 0, w * 0.55, h * 0.72, s * 0.4, Pose::Pull, 0);
            drawVegetable(cr, 0, w * 0.22, h * 0.72, s * 0.35, Mood::Determined);
            drawIcon(cr, "tap", w * 0.75, h * 0.35, s * 0.25, hex("#ffe040"));
        } else if (page == 1) {
            drawVegetable(cr, 22, w * 0.3, h * 0.45, s * 0.35, Mood::Knocked);
            for (int k = 0; k < 5; ++k)
                drawIcon(cr, "acorn", w * (0.5 + k * 0.08), h * (0.3 + (k % 2) * 0.1), s * 0.12,
                         hex("#b8742c"));
        } else {
            drawPair(cr, 0, w * 0.3, h * 0.72, s * 0.35, Pose::Pull, 0);
            // Takes friends 2, 6 and 10, with alternating frames so that they do not pull in step.
            for (int k = 0; k < 3; ++k)
                drawFriend(cr, 2 + k * 4, w * (0.55 + k * 0.14), h * 0.76, s * 0.2, Pose::Pull, k % 2);
        }
    }
    cairo_restore(cr);
}

void paintWelcome(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int phase = e.intParam("phase");
    double s = std::min(w, h);
    ellipse(cr, w / 2, h / 2, w / 2 - 6, h / 2 - 6);
    setColor(cr, hsv(40 + phase * 70, 0.25, 1.0));
    cairo_fill(cr);
    // This phase returns before the friends and acorns, so it shares only the coloured disc with
    // the others.
    if (phase == 3) {  // the "other" screen's picture: the pair waving
        drawPair(cr, 0, w / 2, h / 2, s * 0.85, Pose::Detail, 0, "b");
        return;
    }
    // welcome back: friends carrying the acorns they harvested while you were away
    drawFriend(cr, phase == 1 ? 2 : 6, w * 0.35, h * 0.58, s * 0.5, Pose::Walk, 0);
    drawFriend(cr, phase == 1 ? 11 : 20, w * 0.66, h * 0.6, s * 0.45, Pose::Walk, 1);
    // k % 3 is the column and k / 3, an integer division, the row: six acorns in two rows of
    // three, drawn over the friends.
    for (int k = 0; k < 6; ++k)
        drawIcon(cr, "acorn", w * (0.25 + (k % 3) * 0.25), h * (0.18 + (k / 3) * 0.12), s * 0.13,
                 hex("#b8742c"));
}

// ------------------------------------------------------------------ scenes

void paintField(cairo_t* cr, const AssetEntry& e, double w, double h) {
    // One call paints a single layer of the field, the sky if none is named, so the layers of a
    // field are separate pictures.
    drawFieldLayer(cr, e.intParam("field"), e.param("layer", "sky"), w, h);
}

void paintStagePic(cairo_t* cr, const AssetEntry& e, double w, double h) {
    // the mini map's strip: the field's colours in a band, ends shaded so neighbours read apart
    cairo_save(cr);
    roundRect(cr, 0, 0, w, h, 10);
    cairo_clip(cr);
    // the band of the field's scenery where its hills, props and ground meet
    cairo_translate(cr, 0, -h * 3 * 0.5);
    drawFieldScene(cr, e.intParam("field"), w, h * 3);
    cairo_restore(cr);
    // The border comes after the restore, because it is measured in the strip's own coordinates
    // and would otherwise be moved and clipped with the scenery.
    roundRect(cr, 1, 1, w - 2, h - 2, 10);
    setColor(cr, darker(fieldGroundColor(e.intParam("field")), 0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void paintMapFrame(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int field = e.intParam("field");
    // Any text in this option locks the field, even "0".
    bool locked = !e.param("locked").empty();
    drawFieldScene(cr, field, w, h);
    if (locked) {
        // This operator takes only the saturation from the source. Grey has none, so the scene
        // loses its colours but keeps its light and dark.
        cairo_set_operator(cr, CAIRO_OPERATOR_HSL_SATURATION);
        setColor(cr, Rgb{0.5, 0.5, 0.5});
        cairo_paint(cr);
        // The normal operator has to return before the dark veil and the lock, or they too would
        // change nothing but the saturation.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        setColor(cr, Rgb{0.2, 0.18, 0.22}, 0.45);
        cairo_paint(cr);
        drawIcon(cr, "lock", w * 0.5, h * 0.55, 110, hex("#d8d0d8"));
    }
}

void paintFieldPic(cairo_t* cr, const AssetEntry& e, double w, double h) {
    drawFieldScene(cr, e.intParam("field"), w, h);
    // The pair is drawn over the finished scene, at 0.4 of the height so that most of the field
    // remains visible.
    drawPair(cr, 0, w * 0.5, h * 0.7, h * 0.4, Pose::Walk, 0);
}

void paintShareBg(cairo_t* cr, const AssetEntry&, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w * 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.98, 0.88);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.98, 0.82, 0.55);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // A fixed seed scatters the pale acorns and seeds in the same places on each run.
    unsigned seed = 31;
    for (int i = 0; i < 24; ++i) {
        double x = unit(seed) * w, y = unit(seed) * h;
        drawIcon(cr, i % 2 ? "acorn" : "seed", x, y, 30, i % 2 ? hex("#e0c090") : hex("#f8e0a0"));
    }
}

void paintShareFrame(cairo_t* cr, const AssetEntry& e, double w, double h) {
    // The frame of a share picture. The game writes its texts near the top in dark ink (the name
    // 106 and the line 146 points below the top; a field's name middle-left at x 84, 120 below),
    // so a light plate sits there; the heading goes on a ribbon along the bottom.
    Rgb c = colorOf(e);
    cairo_rectangle(cr, 0, 0, w, h);
    // The inner rectangle starts at its right edge and has a negative width. Together with the
    // even-odd rule it cuts the window out of the full sheet and leaves a border 24 wide on all
    // sides.
    cairo_rectangle(cr, w - 24, 24, -(w - 48), h - 48);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, c);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The map pictures are told apart by their path. Their plate runs from 88 to 152, which
    // centres it on the field's name at 120; the other plate runs from 66 to 174 and covers both
    // the name and the line below.
    if (e.path.rfind("common/map", 0) == 0)
        roundRect(cr, 60, 88, 380, 64, 24);
    else
        roundRect(cr, 70, 66, w - 140, 108, 30);
    fillStroke(cr, hex("#fff6e7"), darker(c, 0.2), 4);
    // The ribbon spans h - 112 to h - 36, so its middle is h - 74, where the heading is centred.
    // The two have to be moved together.
    roundRect(cr, 50, h - 112, w - 100, 76, 30);
    fillStroke(cr, c, Rgb{1, 1, 1}, 5);
    words(cr, wordsOf(e), w / 2, h - 74, 40, Rgb{1, 1, 1}, e.param("lang", "_en"), w - 160, 3,
          darker(c, 0.45));
    setColor(cr, Rgb{1, 1, 1}, 0.9);
    for (int k = 0; k < 6; ++k)
        star(cr, 48 + k * 109, 12, 8, 3.5, 5);
    cairo_fill(cr);
}

struct Kind {
    const char* name;
    Painter painter;
};

// Every kind a picture or frame may use needs a row here, otherwise paintEntry reports it as an
// error. "se", "bgm", "external" and "sheet" are absent because writePack deals with them before a
// painter is looked up.
const Kind kKinds[] = {
    {"button", paintButton},
    {"bar", paintBar},
    {"icon", paintIcon},
    {"panel", paintPanel},
    {"line", paintLine},
    {"plate", paintPlate},
    {"sparkle", paintSparkle},
    {"title", paintTitle},
    {"seedpile", paintSeedPile},
    {"rays", paintRays},
    {"gauge", paintGauge},
    {"strip", paintStrip},
    {"round", paintRound},
    {"tabicon", paintTabIcon},
    {"card", paintCard},
    {"word", paintWord},
    {"slider", paintSlider},
    {"banner", paintBanner},
    {"tapmark", paintTapMark},
    {"hole", paintHole},
    {"sign", paintSign},
    {"skillrow", paintSkillRow},
    {"veg", paintVeg},
    {"pair", paintPair},
    {"pairhead", paintPairHead},
    {"friend", paintFriend},
    {"thumb", paintThumb},
    {"squid", paintSquid},
    {"cat", paintCat},
    {"rope", paintRope},
    {"stake", paintStake},
    {"shout", paintShout},
    {"fog", paintFog},
    {"guests", paintGuests},
    {"seeditem", paintSeedItem},
    {"skill", paintSkill},
    {"guide", paintGuide},
    {"welcome", paintWelcome},
    {"field", paintField},
    {"stagepic", paintStagePic},
    {"mapframe", paintMapFrame},
    {"story", paintStory},
    {"fieldpic", paintFieldPic},
    {"sharebg", paintShareBg},
    {"shareframe", paintShareFrame},
    {"lotbg", paintLotBg},
    {"wallpaper", paintWallpaper},
    {"lotanim", paintLotAnim},
};

}  // namespace

// Compares the names one by one and gives nullptr for an unknown kind. The caller has to test for
// that before calling the result.
Painter findPainter(const std::string& kind) {
    for (const Kind& k : kKinds)
        if (kind == k.name) return k.painter;
    return nullptr;
}

// Picks one language's caption from the `words` option, which lists the variants separated by '|'.
// An entry without words gives an empty string, which several painters take as a sign to leave the
// caption out.
std::string wordsOf(const AssetEntry& e) {
    std::string all = e.param("words");
    if (all.empty()) return "";
    std::vector<std::string> parts = splitBars(all);
    std::string lang = e.param("lang", "_en");
    // An empty `lang` takes the first text, "_zh" the third and any other value the second.
    size_t i = lang == "" ? 0 : (lang == "_zh" ? 2 : 1);
    if (e.params.count("lang") == 0) i = 1;
    // With too few variants the last one is used: "OK" alone serves every language, and of two
    // texts the second also stands in for "_zh".
    return i < parts.size() ? parts[i] : parts.back();
}

}  // namespace assetgen
