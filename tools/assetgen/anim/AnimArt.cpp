/*
 * Draws small effect pictures with cairo and stores them as PNG files below the pack folder. The
 * functions that return a Paint draw nothing when called: they keep copies of their colours and
 * settings and hand back a function that draws for a given width and height.
 * PictureWriter::picture runs such a function on a fresh transparent surface, once per path, and
 * notes where the solid part of the result begins. opaqueTop reads that note, so it is useful
 * after the picture has been made. The first failed write is remembered and stops later pictures
 * from being drawn.
 */
#include "tools/assetgen/anim/AnimArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/assetgen/Draw.h"

namespace assetgen::anim {

namespace {

constexpr double kPi = 3.14159265358979323846;

void set(cairo_t* cr, Colour c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// Moves a colour towards black by the share `t`: 0.8 with t = 0.25 becomes 0.6. Most outlines here
// are made this way from the fill.
Colour shade(Colour c, double t) {
    return Colour{c.r * (1 - t), c.g * (1 - t), c.b * (1 - t)};
}
// The counterpart of shade, towards white: 0.2 with t = 0.5 becomes 0.6. Both expect `t` between 0
// and 1.
Colour tint(Colour c, double t) {
    return Colour{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t};
}
Colour mixColour(Colour a, Colour b) {
    return Colour{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
}

// Adds an ellipse to the current path without painting it, so several can be gathered and filled
// together. The scaling is undone before returning; the path survives that, and a later stroke
// keeps an even width.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A scale of zero would put the cairo context into an error state, after which it draws
    // nothing more, hence the tiny minimum.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    // Without a new sub-path the arc would be joined by a line to the end of the shape before it.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// Walks round twice as many corners as there are points, switching between the outer and inner
// radius. With 5 points the corners are 36 degrees apart.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        // Angle 0 points right in cairo, so a quarter turn back puts the first point at the top;
        // `turn` adds a tilt in radians.
        double a = turn - kPi / 2 + i * kPi / points;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corners overlap: a 10 by 6 box asked for
    // 5 gets 3. The straight sides need no calls, as cairo joins one arc to the next.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

// Uses up the current path. The line is centred on the edge, so half its width lies outside the
// shape and callers must leave room for it.
void fillOutline(cairo_t* cr, Colour fill, Colour line, double width) {
    set(cr, fill);
    cairo_fill_preserve(cr);
    set(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

}  // namespace

Colour rgb(int hex) {
    // Takes 0xRRGGBB: 0xffd84a gives 1.0, about 0.85 and about 0.29. Higher bits are masked off.
    return Colour{((hex >> 16) & 255) / 255.0, ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0};
}

Colour hueColour(double h, double s, double v) {
    const Rgb c = hsv(h, s, v);
    return Colour{c.r, c.g, c.b};
}

namespace {

// Returns the first row from the top holding a pixel with alpha above 160 of 255, so faint glows
// and soft edges count as empty. A picture without such a pixel gives its height. The surface must
// be ARGB32 and flushed.
int firstOpaqueRow(cairo_surface_t* s) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        // Rows are `stride` bytes apart, which may be more than four times the width, so the row
        // is found by bytes and then read as 32-bit pixels with alpha on top.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) > 160) return y;
    }
    return h;
}

}  // namespace

// Gives 0 for a path that was not drawn, which looks the same as a picture that is solid from its
// first row.
int PictureWriter::opaqueTop(const std::string& path) const {
    auto it = opaqueTops_.find(path);
    return it == opaqueTops_.end() ? 0 : it->second;
}

// Returns the caller's own string, so the reference lasts no longer than the argument does; copy
// it when passing a temporary.
const std::string& PictureWriter::picture(const std::string& path, int w, int h, const Paint& paint) {
    // The path is entered before the error is looked at. A second call with the same path is
    // skipped even if its size or paint differs, so different pictures need different paths.
    if (!written_.insert(path).second || !error_.empty()) return path;
    std::filesystem::path full = std::filesystem::path(packDir_) / path;
    std::error_code ec;
    // A failure here isn't reported on its own; it shows up when the PNG can't be written.
    std::filesystem::create_directories(full.parent_path(), ec);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr, w, h);
    cairo_destroy(cr);
    // Pending drawing must reach the pixels before firstOpaqueRow reads them directly.
    cairo_surface_flush(s);
    opaqueTops_[path] = firstOpaqueRow(s);
    cairo_status_t st = cairo_surface_write_to_png(s, full.string().c_str());
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        // Later calls return early once this is set, so the message kept is that of the first
        // failure.
        error_ = "cannot write " + full.string() + ": " + cairo_status_to_string(st);
        std::fprintf(stderr, "assetgen: %s\n", error_.c_str());
    }
    return path;
}

// Works on a unit circle stretched to the picture, so a wide picture gets an oval glow. With
// strength 0.6 the alpha goes from 0.6 in the middle to 0.51 at a quarter of the radius and 0 at
// the rim.
Paint glow(Colour c, double strength) {
    return [=](cairo_t* cr, double w, double h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, strength);
        cairo_pattern_add_color_stop_rgba(g, 0.25, c.r, c.g, c.b, 0.85 * strength);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    };
}

Paint ring(Colour c, double thicknessRatio) {
    return [=](cairo_t* cr, double w, double h) {
        // An ellipse filling the picture (a circle when square), with an even line.
        double t = std::min(w, h) * thicknessRatio;
        // The stretch is undone before the caller strokes; otherwise the line of an oval ring
        // would be thicker along one axis.
        auto path = [&](double inset) {
            cairo_save(cr);
            cairo_translate(cr, w / 2, h / 2);
            cairo_scale(cr, std::max(w / 2 - inset, 1.0), std::max(h / 2 - inset, 1.0));
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
        };
        // The inset leaves one clear pixel outside the line. At 100 by 100 with ratio 0.1 the line
        // is 10 wide, the radius 44, and the outer edge lies at 49.
        path(t / 2 + 1);
        cairo_set_line_width(cr, t);
        set(cr, tint(c, 0.5), 0.9);
        cairo_stroke(cr);
        // Stroking cleared the path, so it is built again for a narrower core in the full colour
        // over the pale band.
        path(t / 2 + 1);
        cairo_set_line_width(cr, t * 0.45);
        set(cr, c);
        cairo_stroke(cr);
    };
}

Paint star(Colour fill, int points, double innerRatio) {
    return [=](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 2;
        // Moved down a little because the lower points of a five-pointed star reach just 0.81 of
        // the radius, which would leave it looking too high.
        starPath(cr, w / 2, h / 2 + r * 0.05, r, r * innerRatio, points);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        fillOutline(cr, fill, shade(fill, 0.35), std::max(1.5, r * 0.08));
    };
}

Paint burst(Colour fill, int points) {
    return [=](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 2;
        starPath(cr, w / 2, h / 2, r, r * 0.55, points, 0.1);
        fillOutline(cr, fill, shade(fill, 0.3), std::max(1.5, r * 0.06));
        // Same tilt as the outer star, so the points of the pale centre line up with it.
        starPath(cr, w / 2, h / 2, r * 0.55, r * 0.3, points, 0.1);
        set(cr, tint(fill, 0.7));
        cairo_fill(cr);
    };
}

Paint sparkle(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 1;
        // Makes a glow painter and runs it at once, before the star, so that the thin rays lie on
        // top.
        glow(c, 0.6)(cr, w, h);
        starPath(cr, w / 2, h / 2, r, r * 0.18, 4);
        set(cr, tint(c, 0.6));
        cairo_fill(cr);
    };
}

Paint disc(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        ellipsePath(cr, w / 2, h / 2, w / 2 - 1, h / 2 - 1);
        set(cr, c);
        cairo_fill(cr);
    };
}

Paint solid(Colour c) {
    return [=](cairo_t* cr, double, double) {
        set(cr, c);
        // Paints the whole surface without a path, which is why the size isn't needed.
        cairo_paint(cr);
    };
}

Paint cloud(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        // Centre x, centre y and radius of the round parts, as fractions of the picture.
        const double blobs[][3] = {
            {0.25, 0.62, 0.22}, {0.45, 0.45, 0.3}, {0.7, 0.55, 0.25}, {0.55, 0.7, 0.22}, {0.33, 0.72, 0.2}};
        set(cr, shade(c, 0.25));
        // The darker copy sits 4 pixels lower and shows as a shaded underside once the main colour
        // covers the rest.
        for (const auto& b : blobs)
            ellipsePath(cr, b[0] * w, b[1] * h + 4, b[2] * w, b[2] * h * 1.3);
        cairo_fill(cr);
        set(cr, c);
        for (const auto& b : blobs)
            ellipsePath(cr, b[0] * w, b[1] * h, b[2] * w, b[2] * h * 1.3);
        cairo_fill(cr);
    };
}

Paint raindrop(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 1);
        // Down the right side to the bottom; the next curve mirrors it back to the tip.
        cairo_curve_to(cr, w * 0.9, h * 0.55, w * 0.95, h - 1, w / 2, h - 1);
        cairo_curve_to(cr, w * 0.05, h - 1, w * 0.1, h * 0.55, w / 2, 1);
        fillOutline(cr, c, shade(c, 0.3), 1.5);
        set(cr, Colour{1, 1, 1}, 0.7);
        ellipsePath(cr, w * 0.4, h * 0.68, w * 0.1, h * 0.12);
        cairo_fill(cr);
    };
}

Paint note(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        set(cr, c);
        ellipsePath(cr, w * 0.32, h * 0.78, w * 0.24, h * 0.16);
        cairo_fill(cr);
        // The stem starts inside the right edge of the head, 0.48 against 0.56 of the width, so no
        // gap appears between them.
        cairo_rectangle(cr, w * 0.48, h * 0.12, w * 0.09, h * 0.66);
        cairo_fill(cr);
        cairo_move_to(cr, w * 0.52, h * 0.12);
        cairo_curve_to(cr, w * 0.8, h * 0.2, w * 0.95, h * 0.35, w * 0.8, h * 0.5);
        cairo_curve_to(cr, w * 0.8, h * 0.35, w * 0.7, h * 0.3, w * 0.55, h * 0.3);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
}

Paint heart(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, h * 0.92);
        // From the bottom tip round the left lobe to the notch; the last two curves mirror this on
        // the right.
        cairo_curve_to(cr, w * 0.05, h * 0.6, w * 0.0, h * 0.15, w * 0.3, h * 0.12);
        cairo_curve_to(cr, w * 0.42, h * 0.1, w * 0.5, h * 0.22, w / 2, h * 0.3);
        cairo_curve_to(cr, w * 0.5, h * 0.22, w * 0.58, h * 0.1, w * 0.7, h * 0.12);
        cairo_curve_to(cr, w * 1.0, h * 0.15, w * 0.95, h * 0.6, w / 2, h * 0.92);
        fillOutline(cr, c, shade(c, 0.3), 2);
        set(cr, Colour{1, 1, 1}, 0.6);
        ellipsePath(cr, w * 0.3, h * 0.3, w * 0.08, h * 0.06);
        cairo_fill(cr);
    };
}

Paint bubble(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 2;
        // Inside 0.4 of the radius the colour stays at alpha 0.1, then thickens towards the rim,
        // which makes the bubble look hollow.
        cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, r * 0.4, w / 2, h / 2, r);
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.1);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0.6);
        cairo_set_source(cr, g);
        cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        set(cr, tint(c, 0.4), 0.9);
        cairo_set_line_width(cr, std::max(1.5, r * 0.06));
        cairo_stroke(cr);
        set(cr, Colour{1, 1, 1}, 0.9);
        ellipsePath(cr, w / 2 - r * 0.4, h / 2 - r * 0.4, r * 0.18, r * 0.12);
        cairo_fill(cr);
    };
}

Paint flame(Colour outer, Colour inner) {
    return [=](cairo_t* cr, double w, double h) {
        auto tongue = [&](double s, Colour c, double a) {
            // The tongues share one base and differ in height and width. At a height of 100, s =
            // 0.42 puts the tip at 60 and the bottom at 98.
            double cx = w / 2, bottom = h - 2, top = h * (1 - s) + 2, half = w * 0.45 * s;
            cairo_move_to(cr, cx, top);
            cairo_curve_to(cr, cx + half * 0.3, top + h * 0.25 * s, cx + half * 1.1, bottom - h * 0.35 * s,
                           cx + half * 0.8, bottom - h * 0.1 * s);
            cairo_curve_to(cr, cx + half * 0.5, bottom, cx - half * 0.5, bottom, cx - half * 0.8,
                           bottom - h * 0.1 * s);
            cairo_curve_to(cr, cx - half * 1.1, bottom - h * 0.35 * s, cx - half * 0.3, top + h * 0.25 * s,
                           cx, top);
            set(cr, c, a);
            cairo_fill(cr);
        };
        // Largest first, since the smaller, brighter tongues have to lie over it.
        tongue(1.0, outer, 0.85);
        tongue(0.7, mixColour(outer, inner), 0.9);
        tongue(0.42, inner, 1.0);
    };
}

Paint puff(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        const double blobs[][3] = {
            {0.5, 0.5, 0.3}, {0.28, 0.58, 0.22}, {0.72, 0.58, 0.22}, {0.4, 0.32, 0.2}, {0.62, 0.32, 0.2}};
        set(cr, c, 0.85);
        // One path and one fill: painted separately, the see-through blobs would be denser where
        // they overlap.
        for (const auto& b : blobs)
            ellipsePath(cr, b[0] * w, b[1] * h, b[2] * w, b[2] * h);
        cairo_fill(cr);
        set(cr, Colour{1, 1, 1}, 0.5);
        ellipsePath(cr, 0.42 * w, 0.4 * h, 0.1 * w, 0.08 * h);
        cairo_fill(cr);
    };
}

Paint pairSilhouette(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        // Two round figures side by side, the taller one behind: the pair's shadow selves.
        const double figs[][3] = {{0.34, 0.95, 0.3}, {0.68, 0.8, 0.26}};
        for (const auto& f : figs) {
            // For the first figure at 100 by 100, cx = 34, r = 30 and top = 5. The head ends at 59
            // and the body begins at 53, and the shared fill keeps that overlap from showing.
            double cx = f[0] * w, r = f[2] * w, top = h * (1 - f[1]);
            ellipsePath(cr, cx, top + r, r * 0.85, r * 0.8);                                          // head
            roundRectPath(cr, cx - r * 0.7, top + r * 1.6, r * 1.4, h - top - r * 1.6 - 2, r * 0.5);  // body
            set(cr, c, 0.75);
            cairo_fill(cr);
            set(cr, Colour{1, 1, 1}, 0.85);
            ellipsePath(cr, cx - r * 0.3, top + r * 0.95, r * 0.12, r * 0.16);
            ellipsePath(cr, cx + r * 0.3, top + r * 0.95, r * 0.12, r * 0.16);
            cairo_fill(cr);
        }
    };
}

Paint arrowUp(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 2);
        cairo_line_to(cr, w - 2, h * 0.5);
        cairo_line_to(cr, w * 0.68, h * 0.5);
        cairo_line_to(cr, w * 0.68, h - 2);
        cairo_line_to(cr, w * 0.32, h - 2);
        cairo_line_to(cr, w * 0.32, h * 0.5);
        cairo_line_to(cr, 2, h * 0.5);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Corners sit 2 pixels from the edge, enough for the outer half of the 3 pixel line.
        fillOutline(cr, c, Colour{1, 1, 1}, 3);
    };
}

Paint banner(const std::string& text, Colour fill, Colour textColour) {
    return [=](cairo_t* cr, double w, double h) {
        roundRectPath(cr, 3, 3, w - 6, h - 6, h * 0.35);
        fillOutline(cr, fill, Colour{1, 1, 1}, 5);
        cairo_select_font_face(cr, "Noto Sans CJK JP", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        double size = h * 0.55;
        cairo_set_font_size(cr, size);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text.c_str(), &ext);
        // Width grows in step with the font size, so one correction is enough: at a limit of 344,
        // text 430 wide at size 44 goes to 35.2. It is measured again because the offsets used for
        // centring change too.
        if (ext.width > w * 0.86) {
            size *= w * 0.86 / ext.width;
            cairo_set_font_size(cr, size);
            cairo_text_extents(cr, text.c_str(), &ext);
        }
        // Subtracting the bearings centres the visible ink, not the point where the text starts.
        double x = (w - ext.width) / 2 - ext.x_bearing, y = (h - ext.height) / 2 - ext.y_bearing;
        cairo_move_to(cr, x, y);
        cairo_text_path(cr, text.c_str());
        set(cr, shade(fill, 0.45));
        cairo_set_line_width(cr, size * 0.14);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The outline goes first and the fill covers its inner half, so the letters keep their
        // full thickness.
        cairo_stroke_preserve(cr);
        set(cr, textColour);
        cairo_fill(cr);
    };
}

Paint hazardStripes(Colour a, Colour b) {
    return [=](cairo_t* cr, double w, double h) {
        set(cr, a);
        cairo_paint(cr);
        set(cr, b);
        // Stripes and gaps are both 0.7 of the height wide. Starting one height to the left
        // matters because of the slant: at height 100 the first stripe runs from -100 to -30 at
        // the bottom but from -30 to 40 at the top.
        for (double x = -h; x < w + h; x += h * 1.4) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x + h * 0.7, h);
            cairo_line_to(cr, x + h * 1.4, 0);
            cairo_line_to(cr, x + h * 0.7, 0);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        set(cr, shade(a, 0.5));
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 0, 2);
        cairo_line_to(cr, w, 2);
        cairo_move_to(cr, 0, h - 2);
        cairo_line_to(cr, w, h - 2);
        cairo_stroke(cr);
    };
}

Paint edgeGlow(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        // The strong side is the left one; showing it on another edge means turning or mirroring
        // the picture.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 0.4, c.r, c.g, c.b, 0.4);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, g);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    };
}

Paint firework(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 4;
        // a bright heart first, so the burst reads even against a darkened sky
        glow(tint(c, 0.6), 1.0)(cr, w, h);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 24; ++i) {
            // Rays are 15 degrees apart and alternate between long and short. They begin at 0.22
            // of the radius, which leaves the bright middle open.
            double a = i * 2 * kPi / 24, reach = i % 2 ? 0.72 : 0.88;
            double x0 = w / 2 + r * 0.22 * std::cos(a), y0 = h / 2 + r * 0.22 * std::sin(a);
            double x1 = w / 2 + r * reach * std::cos(a), y1 = h / 2 + r * reach * std::sin(a);
            set(cr, c);
            cairo_set_line_width(cr, r * 0.09);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_stroke(cr);
            set(cr, tint(c, 0.6));
            cairo_arc(cr, w / 2 + r * (reach + 0.08) * std::cos(a), h / 2 + r * (reach + 0.08) * std::sin(a),
                      r * 0.075, 0, 2 * kPi);
            cairo_fill(cr);
        }
    };
}

Paint book(bool open, Colour cover) {
    return [=](cairo_t* cr, double w, double h) {
        if (!open) {
            roundRectPath(cr, w * 0.12, 4, w * 0.76, h - 8, 10);
            fillOutline(cr, cover, shade(cover, 0.4), 5);
            set(cr, rgb(0xf6e7c1));
            cairo_rectangle(cr, w * 0.84, 12, w * 0.04, h - 24);
            cairo_fill(cr);
            starPath(cr, w / 2, h * 0.45, h * 0.2, h * 0.09, 5);
            fillOutline(cr, rgb(0xffd84a), shade(rgb(0xffd84a), 0.3), 3);
            return;
        }
        // `side` is -1 for the left page and 1 for the right; multiplying the offsets by it
        // mirrors one drawing about the spine.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, w / 2, h * 0.12);
            cairo_curve_to(cr, w / 2 + side * w * 0.2, h * 0.02, w / 2 + side * w * 0.4, h * 0.05,
                           w / 2 + side * w * 0.48, h * 0.08);
            cairo_line_to(cr, w / 2 + side * w * 0.48, h * 0.94);
            cairo_curve_to(cr, w / 2 + side * w * 0.4, h * 0.9, w / 2 + side * w * 0.2, h * 0.88, w / 2,
                           h * 0.98);
            cairo_close_path(cr);
            fillOutline(cr, rgb(0xfff6de), shade(cover, 0.2), 4);
            set(cr, rgb(0xc8b48a));
            cairo_set_line_width(cr, 3);
            for (int l = 0; l < 6; ++l) {
                double y = h * (0.25 + l * 0.1);
                cairo_move_to(cr, w / 2 + side * w * 0.08, y);
                cairo_line_to(cr, w / 2 + side * w * 0.4, y);
            }
            cairo_stroke(cr);
        }
    };
}

Paint target(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        double r = std::min(w, h) / 2 - 3;
        set(cr, c, 0.9);
        cairo_set_line_width(cr, r * 0.08);
        cairo_arc(cr, w / 2, h / 2, r * 0.9, 0, 2 * kPi);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2, h / 2, r * 0.55, 0, 2 * kPi);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            double a = i * kPi / 2;
            // The four marks run from 0.35 of the radius to its full length, crossing both
            // circles, and are stroked together after the loop.
            cairo_move_to(cr, w / 2 + r * 0.35 * std::cos(a), h / 2 + r * 0.35 * std::sin(a));
            cairo_line_to(cr, w / 2 + r * std::cos(a), h / 2 + r * std::sin(a));
        }
        cairo_stroke(cr);
    };
}

}  // namespace assetgen::anim
