// The daily draw's pictures: its background, the twenty wallpapers and the frames of its five
// drawing animations.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/Painters.h"

namespace assetgen {

void paintLotBg(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int phase = e.intParam("phase");
    Rgb top = phase == 2 ? hex("#8ad0f8") : hex("#ffd8a8"),
        bottom = phase == 2 ? hex("#e8f8ff") : hex("#fff4e0");
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    setColor(cr, Rgb{1, 1, 1}, 0.25);
    for (int k = 0; k < 24; ++k) {
        double a = k * M_PI / 12;
        cairo_move_to(cr, w / 2, h * 0.4);
        cairo_arc(cr, w / 2, h * 0.4, h, a, a + M_PI / 24);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    unsigned seed = 55u + phase;
    for (int i = 0; i < 30; ++i) {
        double x = unit(seed) * w, y = unit(seed) * h;
        setColor(cr, hsv(unit(seed) * 360, 0.5, 1), 0.7);
        star(cr, x, y, 10, 4, 5, unit(seed));
        cairo_fill(cr);
    }
}

void paintWallpaper(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int field = e.intParam("field");
    // Scenery in the upper part so its ground runs through the square the draw shows; the rest is ground.
    cairo_rectangle(cr, 0, 780, w, h - 780);
    setColor(cr, fieldGroundColor(field));
    cairo_fill(cr);
    drawFieldScene(cr, field, w, 830);
    unsigned seed = 700u + static_cast<unsigned>(field);
    for (int i = 0; i < 40; ++i) {  // pebbles and little flowers over the lower ground
        double x = unit(seed) * w, y = 840 + unit(seed) * (h - 860);
        if (i % 3 == 0) {
            drawIcon(cr, "star", x, y, 18, hsv(unit(seed) * 360, 0.35, 1.0));
        } else {
            ellipse(cr, x, y, 6 + unit(seed) * 8, 3 + unit(seed) * 3);
            setColor(cr, darker(fieldGroundColor(field), 0.3));
            cairo_fill(cr);
        }
    }
    // The daily draw shows the square (0, (h − w)/2 − 128, w, w): keep the pair and a vegetable in it.
    double top = (h - w) / 2 - 128;
    drawVegetable(cr, (field * 3 + 1) % 55, w * 0.28, top + w * 0.62, w * 0.34, Mood::Happy);
    drawFriend(cr, field + 1, w * 0.75, top + w * 0.7, w * 0.24, Pose::Wait, 0);
    drawIcon(cr, "heart", w * 0.5, top + w * 0.2, w * 0.1, hex("#f05a8a"));
}

void paintLotAnim(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int anim = e.intParam("anim"), frame = e.intParam("frame");
    double t = frame / 8.0, s = std::min(w, h);
    cairo_save(cr);
    switch (anim) {
        case 0: {  // a gift box bouncing and opening
            double jump = std::abs(std::sin(t * 2 * M_PI)) * s * 0.1;
            roundRect(cr, w * 0.25, h * 0.5 - jump, w * 0.5, h * 0.4, 10);
            fillStroke(cr, hex("#e84a5a"), hex("#8a2030"), 3);
            cairo_rectangle(cr, w * 0.46, h * 0.5 - jump, w * 0.08, h * 0.4);
            setColor(cr, hex("#ffe060"));
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, w * 0.25, h * 0.48 - jump);
            cairo_rotate(cr, -0.3 * std::max(0.0, std::sin(t * 2 * M_PI)));
            roundRect(cr, -w * 0.02, -h * 0.08, w * 0.54, h * 0.1, 6);
            cairo_restore(cr);
            fillStroke(cr, hex("#f06a7a"), hex("#8a2030"), 3);
            break;
        }
        case 1: {
            // A sprout shooting up between the pair: "01_nuv.png" stands behind this picture with its
            // heads in the lower third, so the stalk rises from the bottom edge through the gap
            // between the two and opens its leaves above them. Nothing else is drawn down there.
            double grow = 0.35 + 0.65 * t, top = h * (0.62 - 0.5 * grow);
            cairo_pattern_t* fade = cairo_pattern_create_linear(0, h, 0, h * 0.7);
            cairo_pattern_add_color_stop_rgba(fade, 0, 0.29, 0.63, 0.25, 0);
            cairo_pattern_add_color_stop_rgba(fade, 1, 0.29, 0.63, 0.25, 1);
            cairo_move_to(cr, w / 2, h);
            cairo_curve_to(cr, w / 2 - 4, h * 0.8, w / 2 + 6, top + h * 0.12, w / 2, top);
            cairo_set_source(cr, fade);
            cairo_set_line_width(cr, 8);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            cairo_pattern_destroy(fade);
            for (int side = -1; side <= 1; side += 2)
                turnedEllipse(cr, w / 2, top, side * (M_PI - 1.1 + 0.1 * std::sin(t * 4 * M_PI)),
                              s * 0.1 * grow, s * 0.06 * grow, s * 0.12 * grow);
            fillStroke(cr, hex("#6cc050"), hex("#2a6a20"), 2);
            // sparkles round the new leaves
            for (int k = 0; k < 4; ++k) {
                double a = t * 2 * M_PI + k * M_PI / 2;
                star(cr, w / 2 + std::cos(a) * s * 0.3 * grow, top + std::sin(a) * s * 0.12, 9, 4, 4);
            }
            setColor(cr, hex("#ffe060"));
            cairo_fill(cr);
            break;
        }
        case 2: {  // a capsule machine turning
            ellipse(cr, w / 2, h * 0.42, s * 0.3, s * 0.3);
            fillStroke(cr, hex("#d8f0ff"), hex("#4a7aa0"), 4);
            for (int k = 0; k < 5; ++k) {
                double a = t * 2 * M_PI + k * 2 * M_PI / 5;
                ellipse(cr, w / 2 + std::cos(a) * s * 0.16, h * 0.45 + std::sin(a) * s * 0.12, s * 0.07,
                        s * 0.07);
                fillStroke(cr, hsv(k * 72, 0.6, 0.95), Rgb{0.3, 0.3, 0.3}, 2);
            }
            roundRect(cr, w * 0.3, h * 0.68, w * 0.4, h * 0.24, 10);
            fillStroke(cr, hex("#e84a5a"), hex("#8a2030"), 3);
            break;
        }
        case 3: {  // the magic cat waving a wand of stars
            drawCat(cr, w * 0.45, h * 0.55, s * 0.7);
            setColor(cr, hex("#ffe060"));
            for (int k = 0; k < 3; ++k) {
                double a = t * 2 * M_PI + k * 2.1;
                star(cr, w * 0.7 + std::cos(a) * s * 0.15, h * 0.25 + std::sin(a) * s * 0.1, s * 0.05,
                     s * 0.02, 5);
            }
            cairo_fill(cr);
            break;
        }
        default: {  // a friend hopping
            double jump = std::abs(std::sin(t * 2 * M_PI)) * s * 0.15;
            drawFriend(cr, 11, w / 2, h * 0.5 - jump, s * 0.7, Pose::Wait, frame % 2, "a", false, true);
            break;
        }
    }
    cairo_restore(cr);
}

}  // namespace assetgen
