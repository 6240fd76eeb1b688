// Field scenery: the four harvest layers of every field, and the pictures made from a field's mood
// (world map frames, mini-map strips, share and story pictures, wallpapers).
#include <algorithm>
#include <cmath>

#include "tools/assetgen/Painters.h"

namespace assetgen {

namespace {

// Picks what propAt stands on the hills. It also steers skyDetails (Planets adds a ringed planet,
// Seaweed swaps the sun for light beams) and the drifting shapes of the scroll layer. The switch
// in propAt has no default, so a new value needs its own case there or nothing is drawn.
enum class Prop {
    Hills,
    Farm,
    Mushrooms,
    Craters,
    Planets,
    Snow,
    Tombs,
    Pumpkins,
    Dunes,
    Buildings,
    Seaweed,
    Palms,
    Clouds
};

// Colours are kept as "#rrggbb" text and go through hex where they are used. Some serve more than
// one purpose, so changing one can alter several pictures of the field.
struct FieldLook {
    // Besides starting the sky gradient, this is what fieldSkyColor returns, and its first digit
    // chooses the mushroom cap hues in propAt.
    const char* skyTop;
    const char* skyBottom;
    // Also the grass edge of the floor layer, the foreground hill of drawFieldScene and the
    // drifting leaves of the scroll layer.
    const char* hills;
    const char* ground;
    Prop prop;
    // Gives stars and a moon instead of sun and clouds, yellow windows in buildings, and stars as
    // the default drifting shape. It is tested before the prop in skyDetails, so a night field
    // gets no light beams.
    bool night;
};

// Field n follows the field names of the text table: Nuvo's fields, farm, mushroom forest …, sky.
const FieldLook kFields[20] = {
    {"#7cc8f8", "#d8f2ff", "#7ccc6a", "#8a5a3a", Prop::Hills, false},
    {"#8ad0f8", "#e8f8ff", "#a0d060", "#9a6a40", Prop::Farm, false},
    {"#5aa8a0", "#c8ecd8", "#3a8a5a", "#6a4a3a", Prop::Mushrooms, false},
    {"#f8b890", "#fff0d8", "#8ab860", "#7a5a3a", Prop::Mushrooms, false},
    {"#101838", "#404a80", "#9a9ab0", "#b8b8c8", Prop::Craters, true},
    {"#0a0620", "#3a1a60", "#6a5a9a", "#8a80a8", Prop::Planets, true},
    {"#a8d8f0", "#f4fbff", "#e8f4fb", "#f8fcff", Prop::Snow, false},
    {"#1a2850", "#5a6a98", "#c8d8ec", "#e4ecf8", Prop::Snow, true},
    {"#5a6a5a", "#a8b098", "#5a6a48", "#4a4038", Prop::Tombs, false},
    {"#2a1040", "#e0703a", "#3a2a3a", "#3a2a28", Prop::Pumpkins, true},
    {"#f8c870", "#fff0c0", "#f0c070", "#e8b060", Prop::Dunes, false},
    {"#1a1a48", "#7a5a8a", "#a07a6a", "#b08a60", Prop::Dunes, true},
    {"#80b8e8", "#e0f0ff", "#8a98b0", "#7a7a80", Prop::Buildings, false},
    {"#e89a70", "#ffe8c0", "#6a8aa0", "#8a9a7a", Prop::Buildings, true},
    {"#0a3a6a", "#2a8ac0", "#1a5a7a", "#c8b080", Prop::Seaweed, false},
    {"#1a6aa8", "#6ad0e8", "#2a7a8a", "#e8d8a8", Prop::Seaweed, false},
    {"#58b070", "#c8f0b0", "#2a7a3a", "#6a4a2a", Prop::Palms, false},
    {"#3a7a5a", "#9ad0a0", "#1a5a38", "#4a3a20", Prop::Palms, false},
    {"#f8c8e0", "#fff8ff", "#ffffff", "#f0f0ff", Prop::Clouds, false},
    {"#4a9af0", "#d0ecff", "#ffffff", "#e8f4ff", Prop::Clouds, false},
};

// Wraps any field number into the table. The remainder of a negative number is negative in C++,
// hence the added 20: -1 gives (-1 + 20) % 20 = 19, and 23 gives 3.
const FieldLook& look(int field) {
    return kFields[((field % 20) + 20) % 20];
}

// Fills the full width between y0 and y1. The context holds its own reference to the pattern, so
// it can be destroyed here, but it stays the current source: set a colour before the next fill.
void gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double w) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, y0, w, y1 - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A rolling outline whose bumps repeat exactly over the width, so the layer tiles side by side.
void wavyTop(cairo_t* cr, double w, double baseY, double amp, int waves, double phase, double bottomY) {
    // Only builds the path, starting and ending on the straight bottom edge; the caller fills or
    // outlines it.
    cairo_move_to(cr, 0, bottomY);
    for (int i = 0; i <= 64; ++i) {
        double x = w * i / 64.0;
        // Both sines run a whole number of cycles over w, so the height at x = 0 equals the one at
        // x = w; a fractional wave count would leave a step at the seam. The weights add up to 1,
        // which keeps the outline within amp of baseY: base 100 with amp 10 stays between 90 and
        // 110.
        double y = baseY - amp * (0.6 * std::sin(2 * M_PI * waves * x / w + phase) +
                                  0.4 * std::sin(2 * M_PI * (waves + 1) * x / w + phase * 1.7));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, bottomY);
    cairo_close_path(cr);
}

// Calls paint at x and, near the edges, at x ± w so props cross the seam without a cut.
template <typename F>
void wrapped(double x, double reach, double w, F paint) {
    // reach must cover the figure's extent to either side of x, or its cut-off part goes missing
    // at the other edge. With w = 1000, reach = 60 and x = 30, paint runs at 30 and again at 1030.
    // Since paint may run more than once, it must not count on a single call.
    paint(x);
    if (x - reach < 0) paint(x + w);
    if (x + reach > w) paint(x - w);
}

// The four puffs are gathered into one path and filled once. Filling them one by one would show
// darker patches where they overlap whenever alpha is below 1.
void cloud(cairo_t* cr, double x, double y, double s, Rgb c, double alpha) {
    setColor(cr, c, alpha);
    ellipse(cr, x, y, s, s * 0.45);
    ellipse(cr, x - s * 0.5, y + s * 0.1, s * 0.5, s * 0.32);
    ellipse(cr, x + s * 0.55, y + s * 0.08, s * 0.55, s * 0.3);
    ellipse(cr, x + s * 0.1, y - s * 0.25, s * 0.45, s * 0.35);
    cairo_fill(cr);
}

// x is the middle of the prop, groundY its foot, and s scales all measures including line widths,
// so the same drawing serves the 90-pixel props of the "sub" layer and the larger ones of
// drawFieldScene. The farm, mushroom, building and seaweed cases draw random numbers from seed;
// the same starting seed gives the same prop.
void propAt(cairo_t* cr, Prop prop, double x, double groundY, double s, const FieldLook& f, unsigned& seed) {
    Rgb hill = hex(f.hills);
    switch (prop) {
        case Prop::Hills:
        case Prop::Farm: {
            // The prop is tested first, so plain hills take no random number. Farm props that miss
            // the barn fall through to the tree below.
            if (prop == Prop::Farm && unit(seed) < 0.5) {  // a little barn
                cairo_rectangle(cr, x - s * 0.4, groundY - s * 0.6, s * 0.8, s * 0.6);
                fillStroke(cr, hex("#d04a3a"), hex("#7a2a20"), s * 0.03);
                cairo_move_to(cr, x - s * 0.5, groundY - s * 0.6);
                cairo_line_to(cr, x, groundY - s * 0.95);
                cairo_line_to(cr, x + s * 0.5, groundY - s * 0.6);
                cairo_close_path(cr);
                fillStroke(cr, hex("#8a4a2a"), hex("#4a2a18"), s * 0.03);
                cairo_rectangle(cr, x - s * 0.12, groundY - s * 0.3, s * 0.24, s * 0.3);
                setColor(cr, hex("#fff0d0"));
                cairo_fill(cr);
                break;
            }
            // The trunk goes first so that the crown, reaching down to 0.4 s, hides its top end at
            // 0.5 s.
            roundRect(cr, x - s * 0.06, groundY - s * 0.5, s * 0.12, s * 0.5, s * 0.03);
            fillStroke(cr, hex("#8a5a3a"), hex("#5a3a20"), s * 0.02);
            ellipse(cr, x, groundY - s * 0.7, s * 0.35, s * 0.3);
            fillStroke(cr, darker(hill, 0.1), darker(hill, 0.4), s * 0.03);
            break;
        }
        case Prop::Mushrooms: {
            // skyTop[1] is the first digit after '#'. The field with sky "#5aa8a0" gets hues from
            // 0 to 60, the one with "#f8b890" hues from 300 to 360. Retouching that sky colour can
            // therefore recolour the mushrooms.
            Rgb cap = hsv(unit(seed) * 60 + (f.skyTop[1] == '5' ? 0 : 300), 0.6, 0.9);
            roundRect(cr, x - s * 0.1, groundY - s * 0.5, s * 0.2, s * 0.5, s * 0.08);
            fillStroke(cr, hex("#f4ecd8"), hex("#a89a80"), s * 0.02);
            // The cap's flat underside lies at 0.45 s, just below the stem's top at 0.5 s, so no
            // gap shows. With both control points at 1.0 s the curve peaks three quarters of the
            // way up: 0.45 + 0.75 * 0.55, about 0.86 s.
            cairo_move_to(cr, x - s * 0.45, groundY - s * 0.45);
            cairo_curve_to(cr, x - s * 0.45, groundY - s * 1.0, x + s * 0.45, groundY - s * 1.0, x + s * 0.45,
                           groundY - s * 0.45);
            cairo_close_path(cr);
            fillStroke(cr, cap, darker(cap, 0.4), s * 0.03);
            setColor(cr, Rgb{1, 1, 1}, 0.85);
            ellipse(cr, x - s * 0.15, groundY - s * 0.7, s * 0.07, s * 0.06);
            ellipse(cr, x + s * 0.18, groundY - s * 0.62, s * 0.06, s * 0.05);
            cairo_fill(cr);
            break;
        }
        case Prop::Craters:
        case Prop::Planets:
            // Both props share this crater, tinted from the ground colour; the ringed planet
            // itself belongs to skyDetails. The smaller, darker ellipse on top turns the rim into
            // a hollow.
            ellipse(cr, x, groundY - s * 0.05, s * 0.5, s * 0.14);
            fillStroke(cr, darker(hex(f.ground), 0.15), darker(hex(f.ground), 0.35), s * 0.02);
            ellipse(cr, x, groundY - s * 0.07, s * 0.36, s * 0.08);
            setColor(cr, darker(hex(f.ground), 0.3));
            cairo_fill(cr);
            break;
        case Prop::Snow: {
            // a snowy fir
            cairo_rectangle(cr, x - s * 0.05, groundY - s * 0.2, s * 0.1, s * 0.2);
            setColor(cr, hex("#6a4a30"));
            cairo_fill(cr);
            // Tiers go from bottom to top, so each one covers the tip of the tier below. Their
            // bases sit at 0.2, 0.45 and 0.7 s with half widths of 0.4, 0.3 and 0.2 s, and the top
            // one ends at 1.1 s.
            for (int k = 0; k < 3; ++k) {
                double y = groundY - s * (0.2 + k * 0.25), half = s * (0.4 - k * 0.1);
                cairo_move_to(cr, x - half, y);
                cairo_line_to(cr, x, y - s * 0.4);
                cairo_line_to(cr, x + half, y);
                cairo_close_path(cr);
                fillStroke(cr, hex("#3a7a5a"), hex("#1a4a38"), s * 0.02);
                // Halfway up a triangle it is half as wide, so starting at y - 0.2 s with half *
                // 0.5 puts the snow's corners exactly on the tier's slopes. Changing the tier
                // height of 0.4 s means changing this too.
                cairo_move_to(cr, x - half * 0.5, y - s * 0.2);
                cairo_line_to(cr, x, y - s * 0.4);
                cairo_line_to(cr, x + half * 0.5, y - s * 0.2);
                cairo_close_path(cr);
                setColor(cr, Rgb{1, 1, 1});
                cairo_fill(cr);
            }
            break;
        }
        case Prop::Tombs:
            // The stone is 0.6 s tall but starts 0.55 s up, which sinks it 0.05 s into the ground.
            roundRect(cr, x - s * 0.22, groundY - s * 0.55, s * 0.44, s * 0.6, s * 0.2);
            fillStroke(cr, hex("#a0a0a8"), hex("#5a5a60"), s * 0.03);
            cairo_move_to(cr, x, groundY - s * 0.45);
            cairo_line_to(cr, x, groundY - s * 0.2);
            cairo_move_to(cr, x - s * 0.1, groundY - s * 0.36);
            cairo_line_to(cr, x + s * 0.1, groundY - s * 0.36);
            setColor(cr, hex("#5a5a60"));
            cairo_set_line_width(cr, s * 0.04);
            cairo_stroke(cr);
            break;
        case Prop::Pumpkins:
            // Each lobe is outlined before the next one overlaps it, and the remaining pieces of
            // outline form the ribs.
            for (int k = -1; k <= 1; ++k) {
                ellipse(cr, x + k * s * 0.18, groundY - s * 0.25, s * 0.2, s * 0.25);
                fillStroke(cr, hex("#f08a20"), hex("#8a4a10"), s * 0.02);
            }
            setColor(cr, hex("#ffe060"));
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, x + side * s * 0.18, groundY - s * 0.34);
                cairo_line_to(cr, x + side * s * 0.08, groundY - s * 0.26);
                cairo_line_to(cr, x + side * s * 0.2, groundY - s * 0.24);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            break;
        case Prop::Dunes: {
            // a cactus of the desert
            Rgb c = hex("#4a9a50");
            roundRect(cr, x - s * 0.1, groundY - s * 0.8, s * 0.2, s * 0.8, s * 0.1);
            fillStroke(cr, c, darker(c, 0.4), s * 0.025);
            // Both pieces of the arm end at x + 0.28 s, so the crosswise one meets the upright one
            // flush.
            roundRect(cr, x + s * 0.1, groundY - s * 0.55, s * 0.18, s * 0.1, s * 0.05);
            roundRect(cr, x + s * 0.18, groundY - s * 0.7, s * 0.1, s * 0.22, s * 0.05);
            fillStroke(cr, c, darker(c, 0.4), s * 0.025);
            break;
        }
        case Prop::Buildings: {
            // Width comes to 0.5 to 0.8 s and height to 0.9 to 1.8 s. At s = 90 that is 45 to 72
            // by 81 to 162 pixels.
            double bw = s * (0.5 + unit(seed) * 0.3), bh = s * (0.9 + unit(seed) * 0.9);
            Rgb c = hsv(200 + unit(seed) * 60, 0.2, 0.75);
            cairo_rectangle(cr, x - bw / 2, groundY - bh, bw, bh);
            fillStroke(cr, c, darker(c, 0.4), s * 0.02);
            setColor(cr, f.night ? hex("#ffe890") : hex("#d8ecff"));
            // The loop limits keep whole windows inside the walls: the last column ends at least
            // 0.02 s from the right wall and the last row at least 0.05 s above the ground. A
            // building 0.6 s wide gets columns starting at -0.22, -0.06 and 0.10 s from its
            // middle; the next, at 0.26 s, is past the limit of 0.2 s.
            for (double wy = groundY - bh + s * 0.1; wy < groundY - s * 0.15; wy += s * 0.18)
                for (double wx = x - bw / 2 + s * 0.08; wx < x + bw / 2 - s * 0.1; wx += s * 0.16)
                    cairo_rectangle(cr, wx, wy, s * 0.08, s * 0.1);
            cairo_fill(cr);
            break;
        }
        case Prop::Seaweed: {
            Rgb c = hsv(110 + unit(seed) * 60, 0.6, 0.6);
            // One curve climbs to the tip at 1.1 s and the second comes back down beside it, which
            // makes a closed, swaying blade.
            cairo_move_to(cr, x - s * 0.05, groundY);
            cairo_curve_to(cr, x - s * 0.3, groundY - s * 0.4, x + s * 0.25, groundY - s * 0.6, x,
                           groundY - s * 1.1);
            cairo_curve_to(cr, x + s * 0.35, groundY - s * 0.6, x - s * 0.15, groundY - s * 0.4, x + s * 0.08,
                           groundY);
            cairo_close_path(cr);
            fillStroke(cr, c, darker(c, 0.4), s * 0.02);
            setColor(cr, Rgb{1, 1, 1}, 0.5);
            cairo_set_line_width(cr, s * 0.02);
            // The bubbles are stroked one at a time because cairo_arc draws a line from the
            // current point when a path is already open.
            cairo_arc(cr, x + s * 0.3, groundY - s * 0.9, s * 0.06, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_arc(cr, x + s * 0.36, groundY - s * 1.1, s * 0.04, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        }
        case Prop::Palms: {
            cairo_move_to(cr, x, groundY);
            cairo_curve_to(cr, x + s * 0.1, groundY - s * 0.4, x - s * 0.05, groundY - s * 0.7, x + s * 0.05,
                           groundY - s * 1.0);
            setColor(cr, hex("#7a5a30"));
            cairo_set_line_width(cr, s * 0.1);
            cairo_stroke(cr);
            for (int k = 0; k < 6; ++k) {
                // The frond is laid out in a turned frame, and its path keeps that shape after the
                // restore. The angles fan out around straight up, from about 79 degrees to the
                // left at k = 0 to 79 degrees to the right at k = 5.
                cairo_save(cr);
                cairo_translate(cr, x + s * 0.05, groundY - s * 1.0);
                cairo_rotate(cr, -M_PI / 2 + (k - 2.5) * 0.55);
                ellipse(cr, s * 0.3, 0, s * 0.32, s * 0.08);
                cairo_restore(cr);
                fillStroke(cr, hex("#3a9a40"), hex("#1a5a20"), s * 0.02);
            }
            break;
        }
        case Prop::Clouds:
            cloud(cr, x, groundY - s * 0.4, s * 0.45, Rgb{1, 1, 1}, 0.95);
            break;
    }
}

// Draws over a sky that is already painted. The seed is a copy, so the caller's random sequence
// does not move on.
void skyDetails(cairo_t* cr, const FieldLook& f, double w, double h, unsigned seed) {
    if (f.night) {
        setColor(cr, Rgb{1, 1, 0.9}, 0.9);
        for (int i = 0; i < 40; ++i) {
            double x = unit(seed) * w, y = unit(seed) * h * 0.8, r = 1 + unit(seed) * 2.5;
            star(cr, x, y, r * 1.8, r * 0.7, 4);
        }
        cairo_fill(cr);
        // Sizes of moon, sun and planet come from h alone, which keeps them round in pictures of
        // any width.
        double mx = w * 0.75, my = h * 0.2;
        ellipse(cr, mx, my, h * 0.07, h * 0.07);
        setColor(cr, hex("#fff4c0"));
        cairo_fill(cr);
        if (f.prop == Prop::Planets) {
            ellipse(cr, w * 0.25, h * 0.35, h * 0.09, h * 0.09);
            setColor(cr, hex("#e8a060"));
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, w * 0.25, h * 0.35);
            // Squashes the circle into a ring 0.15 h wide and 0.0375 h high to either side of its
            // centre. The restore comes before the stroke, since a pen under this scale would draw
            // a line of uneven thickness.
            cairo_scale(cr, 1, 0.25);
            cairo_arc(cr, 0, 0, h * 0.15, 0, 2 * M_PI);
            cairo_restore(cr);
            setColor(cr, hex("#f8d8a0"));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
    } else if (f.prop == Prop::Seaweed) {
        setColor(cr, Rgb{1, 1, 1}, 0.18);
        for (int i = 0; i < 6; ++i) {
            double x = unit(seed) * w;
            // A beam spans 70 to either side of xx, so it is centred on x + 70 and a reach of 80
            // covers it. The beams share one path and one fill, so crossing beams do not add up to
            // a brighter patch.
            wrapped(x + 70, 80, w, [&](double xx) {
                cairo_move_to(cr, xx - 70, 0);
                cairo_line_to(cr, xx - 10, 0);
                cairo_line_to(cr, xx + 70, h);
                cairo_line_to(cr, xx + 30, h);
                cairo_close_path(cr);
            });
        }
        cairo_fill(cr);
    } else {
        ellipse(cr, w * 0.82, h * 0.16, h * 0.07, h * 0.07);
        setColor(cr, hex("#fff2a0"));
        cairo_fill(cr);
        // Cloud heights stay between 0.1 and 0.55 h, clear of the lower sky where the hills stand.
        for (int i = 0; i < 4; ++i) {
            double x = unit(seed) * w, y = h * (0.1 + unit(seed) * 0.45);
            wrapped(x, 120, w, [&](double xx) {
                cloud(cr, xx, y, 50 + unit(seed) * 30, Rgb{1, 1, 1}, 0.85);
            });
        }
    }
}

}  // namespace

Rgb fieldSkyColor(int field) {
    return hex(look(field).skyTop);
}
Rgb fieldGroundColor(int field) {
    return hex(look(field).ground);
}

// One harvest layer: "sky" fills its picture, "sub" is far hills on a clear top, "floor" the ground
// from the bottom up to y 700 of the screen, "scroll" things drifting across the top of the screen.
void drawFieldLayer(cairo_t* cr, int field, const std::string& layer, double w, double h) {
    const FieldLook& f = look(field);
    // The layer's name and the field number together fix the random sequence, so a layer comes out
    // the same on each run while its neighbours differ. Renaming a layer would reshuffle its
    // details. The cast to unsigned lets a negative field wrap around without signed overflow.
    unsigned seed = hashOf(layer) + static_cast<unsigned>(field) * 131u;
    if (layer == "sky") {
        gradient(cr, 0, h, hex(f.skyTop), hex(f.skyBottom), w);
        skyDetails(cr, f, w, h, seed);
    } else if (layer == "sub") {
        // Far hills, the lower part hidden behind the floor.
        Rgb hill = mix(hex(f.hills), hex(f.skyBottom), 0.35);
        // The back ridge is mixed with more sky colour than the front one (0.35 against 0.15),
        // which makes it look farther away. The phase depends on the field, so the outlines differ
        // from field to field.
        wavyTop(cr, w, h * 0.55, 40, 2, field * 0.7, h);
        fillStroke(cr, hill, darker(hill, 0.15), 3);
        wavyTop(cr, w, h * 0.75, 30, 3, field * 1.3 + 1, h);
        setColor(cr, mix(hex(f.hills), hex(f.skyBottom), 0.15));
        cairo_fill(cr);
        for (int i = 0; i < 4; ++i) {
            // Each prop gets its own quarter of the width and stays in the middle 40 percent of
            // it, so props cannot bunch up. With w = 1600 the first lands between 120 and 280 and
            // the second between 520 and 680.
            double x = (i + 0.3 + unit(seed) * 0.4) * w / 4;
            wrapped(x, 60, w, [&](double xx) {
                // A fresh seed on each call makes both copies of a prop at the seam take the same
                // random numbers, so the halves match. It also leaves the outer seed alone.
                unsigned s2 = seed + i;
                propAt(cr, f.prop, xx, h * 0.78, 90, f, s2);
            });
        }
    } else if (layer == "floor") {
        // The screen's y 700 is 100 pixels below the top of this 800-high picture.
        double top = h - 700;
        Rgb g = hex(f.ground), grass = hex(f.hills);
        wavyTop(cr, w, top + 18, 10, 4, field * 0.9, h);
        setColor(cr, g);
        cairo_fill(cr);
        // Starts with the same colour g that was just filled, so no line shows where the shading
        // begins at top + 120.
        gradient(cr, top + 120, h, g, darker(g, 0.3), w);
        // Repeats the ground's wave count, height and phase 4 pixels higher, so the grass follows
        // the ground's edge and covers it. Change the two calls together.
        wavyTop(cr, w, top + 14, 10, 4, field * 0.9, top + 60);
        setColor(cr, grass);
        cairo_fill(cr);
        // a band of grass or sand along the edge, then pebbles
        setColor(cr, lighter(grass, 0.2));
        for (int i = 0; i < 60; ++i) {
            double x = unit(seed) * w, y = top + 20 + unit(seed) * 25;
            wrapped(x, 10, w, [&](double xx) { ellipse(cr, xx, y, 6 + unit(seed) * 6, 3); });
        }
        cairo_fill(cr);
        setColor(cr, darker(g, 0.2));
        // Pebbles begin 30 pixels below the grass band and end 10 above the bottom: for h = 800, y
        // runs from 190 to 790.
        for (int i = 0; i < 50; ++i) {
            double x = unit(seed) * w, y = top + 90 + unit(seed) * (h - top - 100);
            wrapped(x, 12, w, [&](double xx) { ellipse(cr, xx, y, 4 + unit(seed) * 8, 2 + unit(seed) * 3); });
        }
        cairo_fill(cr);
        if (f.prop == Prop::Snow) {
            setColor(cr, Rgb{1, 1, 1}, 0.8);
            // Laid last, over grass and tufts; at 0.8 opacity the grass colour still shows through
            // a little.
            wavyTop(cr, w, top + 10, 8, 5, field, top + 40);
            cairo_fill(cr);
        }
    } else {  // scroll: drifting things across the top of the screen
        // One item per fifth of the width, at any place within it. Heights run from 60 to h - 80,
        // which keeps the shapes off the upper and lower edges.
        for (int i = 0; i < 5; ++i) {
            double x = (i + unit(seed)) * w / 5, y = 60 + unit(seed) * (h - 140);
            wrapped(x, 120, w, [&](double xx) {
                // The named props win over the night flag, so the snowy night field still drifts
                // flakes rather than stars. Fields without a case of their own get a star at night
                // and a cloud by day.
                switch (f.prop) {
                    case Prop::Snow:
                        setColor(cr, Rgb{1, 1, 1}, 0.9);
                        // Five flakes centred on xx, at offsets -46, -23, 0, 23 and 46, with the
                        // second and fourth 30 lower to form a zigzag.
                        for (int k = 0; k < 5; ++k)
                            ellipse(cr, xx + k * 23 - 46, y + (k % 2) * 30, 5, 5);
                        cairo_fill(cr);
                        break;
                    case Prop::Seaweed:
                        setColor(cr, Rgb{1, 1, 1}, 0.6);
                        cairo_set_line_width(cr, 3);
                        for (int k = 0; k < 3; ++k) {
                            // The three bubbles are stroked as one path; without a new sub-path,
                            // cairo_arc would join them with straight lines.
                            cairo_new_sub_path(cr);
                            cairo_arc(cr, xx + k * 14, y - k * 26, 8 - k * 2, 0, 2 * M_PI);
                        }
                        cairo_stroke(cr);
                        break;
                    case Prop::Palms:
                    case Prop::Mushrooms:
                        cairo_save(cr);
                        cairo_translate(cr, xx, y);
                        // The angle is i in radians, so the five leaves point different ways,
                        // while both copies of a leaf at the seam turn alike.
                        cairo_rotate(cr, i);
                        ellipse(cr, 0, 0, 22, 9);
                        cairo_restore(cr);
                        fillStroke(cr, hex(f.hills), darker(hex(f.hills), 0.4), 2);
                        break;
                    default:
                        if (f.night) {
                            setColor(cr, hex("#fff8c0"), 0.9);
                            star(cr, xx, y, 9, 3.5, 5);
                            cairo_fill(cr);
                        } else {
                            cloud(cr, xx, y, 38, Rgb{1, 1, 1}, 0.7);
                        }
                        break;
                }
            });
        }
    }
}

// Paints from back to front: sky, far hill, props, near hill, ground. Apart from a few line widths
// and sky details, measures are fractions of w and h, so one drawing suits small strips and tall
// pages. The picture starts at the context's origin, and the save and restore hand the caller's
// clip back unchanged.
void drawFieldScene(cairo_t* cr, int field, double w, double h) {
    const FieldLook& f = look(field);
    unsigned seed = 991u + static_cast<unsigned>(field) * 17u;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    gradient(cr, 0, h, hex(f.skyTop), hex(f.skyBottom), w);
    // The shortened height lifts the sky details above the hills; the sun, for example, sits at
    // 0.16 * 0.7, about 0.11 h.
    skyDetails(cr, f, w, h * 0.7, seed);
    Rgb hill = mix(hex(f.hills), hex(f.skyBottom), 0.3);
    wavyTop(cr, w, h * 0.58, h * 0.05, 2, field * 0.7, h + 10);  // its outline's bottom edge falls outside
    fillStroke(cr, hill, darker(hill, 0.2), 2);
    double s = h * 0.22;
    for (int i = 0; i < 3; ++i) {
        unsigned s2 = seed + i;
        // The props stand at 0.15, 0.48 and 0.81 of the width. The tallest building, 1.8 * 0.22 h,
        // still ends near 0.32 h.
        propAt(cr, f.prop, w * (0.15 + i * 0.33), h * 0.72, s, f, s2);
    }
    // The crest moves between 0.72 and 0.76 h, right at the props' feet at 0.72 h. Painting it
    // after them makes them stand behind the near hill.
    wavyTop(cr, w, h * 0.74, h * 0.02, 3, field * 1.1, h);
    setColor(cr, hex(f.hills));
    cairo_fill(cr);
    // The ground's edge stays between 0.785 and 0.815 h, below the near hill's crest, so a strip
    // of the hill colour remains visible.
    wavyTop(cr, w, h * 0.8, h * 0.015, 4, field * 0.5, h);
    setColor(cr, hex(f.ground));
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen
