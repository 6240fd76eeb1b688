// Pictograms shared by icons, buttons and bigger pictures. Each fills a square box of `size`.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/Painters.h"

namespace assetgen {

namespace {

void lined(cairo_t* cr, Rgb fill, double s) {
    fillStroke(cr, fill, darker(fill, 0.45), std::max(1.0, s * 0.05));
}

void arrow(cairo_t* cr, double cx, double cy, double s, double angle, Rgb c) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);  // 0 points right
    cairo_move_to(cr, s * 0.4, 0);
    cairo_line_to(cr, 0, -s * 0.36);
    cairo_line_to(cr, 0, -s * 0.16);
    cairo_line_to(cr, -s * 0.38, -s * 0.16);
    cairo_line_to(cr, -s * 0.38, s * 0.16);
    cairo_line_to(cr, 0, s * 0.16);
    cairo_line_to(cr, 0, s * 0.36);
    cairo_close_path(cr);
    cairo_restore(cr);
    fillStroke(cr, c, Rgb{1, 1, 1}, s * 0.06);
}

void skillIcon(cairo_t* cr, int skill, double cx, double cy, double s, Rgb c) {
    switch (skill) {
        case 0:  // awakening: a flaming fist
            cairo_move_to(cr, cx - s * 0.3, cy + s * 0.1);
            cairo_curve_to(cr, cx - s * 0.35, cy - s * 0.2, cx - s * 0.1, cy - s * 0.2, cx, cy - s * 0.42);
            cairo_curve_to(cr, cx + s * 0.1, cy - s * 0.2, cx + s * 0.35, cy - s * 0.2, cx + s * 0.3,
                           cy + s * 0.1);
            cairo_close_path(cr);
            lined(cr, hex("#f08a30"), s);
            drawIcon(cr, "fist", cx, cy + s * 0.1, s * 0.6, c);
            break;
        case 1:  // support: a megaphone of cheers
            cairo_move_to(cr, cx - s * 0.3, cy - s * 0.1);
            cairo_line_to(cr, cx + s * 0.2, cy - s * 0.35);
            cairo_line_to(cr, cx + s * 0.2, cy + s * 0.35);
            cairo_line_to(cr, cx - s * 0.3, cy + s * 0.1);
            cairo_close_path(cr);
            lined(cr, c, s);
            drawIcon(cr, "heart", cx + s * 0.34, cy - s * 0.25, s * 0.3, hex("#f05a8a"));
            break;
        case 2:  // blessed rain: a cloud and drops
            setColor(cr, c);
            ellipse(cr, cx, cy - s * 0.12, s * 0.3, s * 0.18);
            ellipse(cr, cx - s * 0.2, cy - s * 0.05, s * 0.16, s * 0.12);
            ellipse(cr, cx + s * 0.2, cy - s * 0.05, s * 0.16, s * 0.12);
            cairo_fill(cr);
            setColor(cr, hex("#6ac0f8"));
            for (int k = -1; k <= 1; ++k) {
                double x = cx + k * s * 0.18, y = cy + s * 0.22;
                cairo_move_to(cr, x, y - s * 0.1);
                cairo_curve_to(cr, x + s * 0.08, y, x + s * 0.06, y + s * 0.08, x, y + s * 0.08);
                cairo_curve_to(cr, x - s * 0.06, y + s * 0.08, x - s * 0.08, y, x, y - s * 0.1);
            }
            cairo_fill(cr);
            break;
        case 3:  // bubble economy: bubbles holding acorns
            for (int k = 0; k < 3; ++k) {
                double x = cx + (k - 1) * s * 0.22, y = cy + (k == 1 ? -s * 0.15 : s * 0.1),
                       r = s * (k == 1 ? 0.2 : 0.15);
                setColor(cr, hex("#bfe8ff"), 0.8);
                ellipse(cr, x, y, r, r);
                cairo_fill_preserve(cr);
                setColor(cr, c);
                cairo_set_line_width(cr, s * 0.03);
                cairo_stroke(cr);
                drawIcon(cr, "acorn", x, y, r * 1.2, hex("#b8742c"));
            }
            break;
        case 4:  // the alter ego trick: two overlapping figures
            for (int k = 1; k >= 0; --k) {
                double x = cx - s * 0.1 + k * s * 0.2;
                ellipse(cr, x, cy - s * 0.18, s * 0.13, s * 0.13);
                ellipse(cr, x, cy + s * 0.17, s * 0.18, s * 0.2);
                setColor(cr, k ? mix(c, hex("#b090f0"), 0.6) : c, k ? 0.7 : 1.0);
                cairo_fill(cr);
            }
            break;
        default:  // critical hit: a burst with an exclamation mark
            star(cr, cx, cy, s * 0.45, s * 0.25, 10);
            lined(cr, hex("#ffd23a"), s);
            words(cr, "!", cx, cy, s * 0.5, hex("#e03020"), "_en");
            break;
    }
}

}  // namespace

void drawIcon(cairo_t* cr, const std::string& shape, double cx, double cy, double size, Rgb c) {
    const double s = size;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (shape.rfind("skill", 0) == 0 && shape.size() == 6) {
        skillIcon(cr, shape[5] - '0', cx, cy, s, c);
    } else if (shape == "acorn") {
        ellipse(cr, cx, cy + s * 0.08, s * 0.28, s * 0.32);
        lined(cr, c, s);
        cairo_move_to(cr, cx - s * 0.36, cy - s * 0.06);
        cairo_curve_to(cr, cx - s * 0.36, cy - s * 0.38, cx + s * 0.36, cy - s * 0.38, cx + s * 0.36,
                       cy - s * 0.06);
        cairo_close_path(cr);
        lined(cr, hex("#7a4a20"), s);
        cairo_move_to(cr, cx, cy - s * 0.3);
        cairo_line_to(cr, cx + s * 0.06, cy - s * 0.44);
        setColor(cr, hex("#5a3a18"));
        cairo_set_line_width(cr, s * 0.07);
        cairo_stroke(cr);
        ellipse(cr, cx - s * 0.1, cy + s * 0.05, s * 0.06, s * 0.12);
        setColor(cr, Rgb{1, 1, 1}, 0.35);
        cairo_fill(cr);
    } else if (shape == "seed") {
        cairo_move_to(cr, cx, cy - s * 0.42);
        cairo_curve_to(cr, cx + s * 0.38, cy - s * 0.2, cx + s * 0.34, cy + s * 0.4, cx, cy + s * 0.4);
        cairo_curve_to(cr, cx - s * 0.34, cy + s * 0.4, cx - s * 0.38, cy - s * 0.2, cx, cy - s * 0.42);
        lined(cr, c, s);
        ellipse(cr, cx - s * 0.1, cy - s * 0.05, s * 0.07, s * 0.16);
        setColor(cr, Rgb{1, 1, 1}, 0.55);
        cairo_fill(cr);
        setColor(cr, Rgb{1, 1, 1});
        star(cr, cx + s * 0.18, cy - s * 0.25, s * 0.1, s * 0.03, 4);
        cairo_fill(cr);
    } else if (shape == "heart") {
        cairo_move_to(cr, cx, cy + s * 0.38);
        cairo_curve_to(cr, cx - s * 0.55, cy, cx - s * 0.3, cy - s * 0.45, cx, cy - s * 0.18);
        cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.45, cx + s * 0.55, cy, cx, cy + s * 0.38);
        lined(cr, c, s);
    } else if (shape == "star") {
        star(cr, cx, cy, s * 0.46, s * 0.2, 5);
        lined(cr, c, s);
    } else if (shape == "clock") {
        ellipse(cr, cx, cy, s * 0.4, s * 0.4);
        fillStroke(cr, Rgb{1, 1, 1}, c, s * 0.1);
        cairo_move_to(cr, cx, cy - s * 0.25);
        cairo_line_to(cr, cx, cy);
        cairo_line_to(cr, cx + s * 0.18, cy + s * 0.08);
        setColor(cr, darker(c, 0.3));
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
    } else if (shape == "fist") {
        roundRect(cr, cx - s * 0.3, cy - s * 0.25, s * 0.6, s * 0.5, s * 0.15);
        lined(cr, c, s);
        setColor(cr, darker(c, 0.45));
        cairo_set_line_width(cr, s * 0.04);
        for (int k = 1; k < 4; ++k) {
            cairo_move_to(cr, cx - s * 0.3 + k * s * 0.15, cy - s * 0.25);
            cairo_line_to(cr, cx - s * 0.3 + k * s * 0.15, cy - s * 0.05);
        }
        cairo_stroke(cr);
        roundRect(cr, cx - s * 0.36, cy, s * 0.2, s * 0.14, s * 0.06);
        lined(cr, lighter(c, 0.15), s);
    } else if (shape == "up" || shape == "down" || shape == "next" || shape == "back") {
        double a = shape == "up" ? -M_PI / 2 : shape == "down" ? M_PI / 2 : shape == "back" ? M_PI : 0;
        arrow(cr, cx, cy, s, a, c);
    } else if (shape == "lock") {
        cairo_arc(cr, cx, cy - s * 0.08, s * 0.2, M_PI, 2 * M_PI);
        setColor(cr, darker(c, 0.3));
        cairo_set_line_width(cr, s * 0.09);
        cairo_stroke(cr);
        roundRect(cr, cx - s * 0.3, cy - s * 0.08, s * 0.6, s * 0.45, s * 0.08);
        lined(cr, c, s);
        ellipse(cr, cx, cy + s * 0.12, s * 0.06, s * 0.07);
        setColor(cr, darker(c, 0.5));
        cairo_fill(cr);
    } else if (shape == "badge") {
        ellipse(cr, cx, cy, s * 0.44, s * 0.44);
        fillStroke(cr, c, Rgb{1, 1, 1}, s * 0.08);
        words(cr, "!", cx, cy, s * 0.6, Rgb{1, 1, 1}, "_en");
    } else if (shape == "pin") {
        cairo_move_to(cr, cx, cy + s * 0.45);
        cairo_curve_to(cr, cx - s * 0.5, cy - s * 0.05, cx - s * 0.3, cy - s * 0.45, cx, cy - s * 0.45);
        cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.45, cx + s * 0.5, cy - s * 0.05, cx, cy + s * 0.45);
        lined(cr, c, s);
        ellipse(cr, cx, cy - s * 0.15, s * 0.13, s * 0.13);
        setColor(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
    } else if (shape == "dumbbell") {
        cairo_rectangle(cr, cx - s * 0.25, cy - s * 0.05, s * 0.5, s * 0.1);
        lined(cr, hex("#a8b0b8"), s);
        for (int side = -1; side <= 1; side += 2) {
            roundRect(cr, cx + side * s * 0.3 - s * 0.1, cy - s * 0.25, s * 0.2, s * 0.5, s * 0.05);
            lined(cr, c, s);
        }
    } else if (shape == "check") {
        cairo_move_to(cr, cx - s * 0.3, cy);
        cairo_line_to(cr, cx - s * 0.08, cy + s * 0.25);
        cairo_line_to(cr, cx + s * 0.32, cy - s * 0.25);
        setColor(cr, Rgb{1, 1, 1});
        cairo_set_line_width(cr, s * 0.26);
        cairo_stroke_preserve(cr);
        setColor(cr, c);
        cairo_set_line_width(cr, s * 0.15);
        cairo_stroke(cr);
    } else if (shape == "crown") {
        cairo_move_to(cr, cx - s * 0.4, cy + s * 0.25);
        cairo_line_to(cr, cx - s * 0.42, cy - s * 0.2);
        cairo_line_to(cr, cx - s * 0.18, cy);
        cairo_line_to(cr, cx, cy - s * 0.32);
        cairo_line_to(cr, cx + s * 0.18, cy);
        cairo_line_to(cr, cx + s * 0.42, cy - s * 0.2);
        cairo_line_to(cr, cx + s * 0.4, cy + s * 0.25);
        cairo_close_path(cr);
        lined(cr, c, s);
    } else if (shape == "question") {
        roundRect(cr, cx - s * 0.44, cy - s * 0.44, s * 0.88, s * 0.88, s * 0.12);
        lined(cr, c, s);
        words(cr, "?", cx, cy, s * 0.6, Rgb{1, 1, 1}, "_en");
    } else if (shape == "help") {
        ellipse(cr, cx, cy, s * 0.42, s * 0.42);
        fillStroke(cr, c, Rgb{1, 1, 1}, s * 0.06);
        words(cr, "?", cx, cy, s * 0.55, Rgb{1, 1, 1}, "_en");
    } else if (shape == "close") {
        ellipse(cr, cx, cy, s * 0.42, s * 0.42);
        fillStroke(cr, c, Rgb{1, 1, 1}, s * 0.07);
        cairo_move_to(cr, cx - s * 0.16, cy - s * 0.16);
        cairo_line_to(cr, cx + s * 0.16, cy + s * 0.16);
        cairo_move_to(cr, cx + s * 0.16, cy - s * 0.16);
        cairo_line_to(cr, cx - s * 0.16, cy + s * 0.16);
        setColor(cr, Rgb{1, 1, 1});
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
    } else if (shape == "phone") {
        roundRect(cr, cx - s * 0.28, cy - s * 0.45, s * 0.56, s * 0.9, s * 0.08);
        lined(cr, c, s);
        cairo_rectangle(cr, cx - s * 0.22, cy - s * 0.35, s * 0.44, s * 0.62);
        setColor(cr, hex("#e8f4ff"));
        cairo_fill(cr);
        cairo_move_to(cr, cx - s * 0.07, cy - s * 0.15);
        cairo_line_to(cr, cx + s * 0.1, cy - s * 0.04);
        cairo_line_to(cr, cx - s * 0.07, cy + s * 0.07);
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill(cr);
    } else if (shape == "wedge") {
        cairo_move_to(cr, cx - s * 0.3, cy - s * 0.4);
        cairo_line_to(cr, cx + s * 0.3, cy - s * 0.4);
        cairo_line_to(cr, cx, cy + s * 0.45);
        cairo_close_path(cr);
        lined(cr, c, s);
    } else if (shape == "knot") {
        ellipse(cr, cx, cy, s * 0.4, s * 0.4);
        lined(cr, c, s);
        cairo_arc(cr, cx, cy, s * 0.2, 0.3, 2.5);
        setColor(cr, darker(c, 0.4));
        cairo_set_line_width(cr, s * 0.08);
        cairo_stroke(cr);
    } else if (shape == "chest") {
        roundRect(cr, cx - s * 0.4, cy - s * 0.1, s * 0.8, s * 0.45, s * 0.05);
        lined(cr, c, s);
        cairo_move_to(cr, cx - s * 0.4, cy - s * 0.1);
        cairo_curve_to(cr, cx - s * 0.4, cy - s * 0.42, cx + s * 0.4, cy - s * 0.42, cx + s * 0.4,
                       cy - s * 0.1);
        cairo_close_path(cr);
        lined(cr, lighter(c, 0.15), s);
        cairo_rectangle(cr, cx - s * 0.4, cy - s * 0.14, s * 0.8, s * 0.08);
        cairo_rectangle(cr, cx - s * 0.06, cy - s * 0.35, s * 0.12, s * 0.7);
        setColor(cr, hex("#ffd23a"));
        cairo_fill(cr);
        setColor(cr, Rgb{1, 1, 1});
        star(cr, cx + s * 0.3, cy - s * 0.32, s * 0.1, s * 0.03, 4);
        cairo_fill(cr);
    } else if (shape == "tw" || shape == "fb" || shape == "line") {
        Rgb bg = shape == "tw" ? hex("#1da1f2") : shape == "fb" ? hex("#3b5998") : hex("#06c755");
        if (c.r == c.g && c.g == c.b) bg = c;
        roundRect(cr, cx - s * 0.42, cy - s * 0.42, s * 0.84, s * 0.84, s * 0.18);
        fillStroke(cr, bg, Rgb{1, 1, 1}, s * 0.04);
        if (shape == "tw") {
            ellipse(cr, cx, cy + s * 0.03, s * 0.2, s * 0.14);
            ellipse(cr, cx + s * 0.14, cy - s * 0.1, s * 0.09, s * 0.08);
            setColor(cr, Rgb{1, 1, 1});
            cairo_fill(cr);
            cairo_move_to(cr, cx - s * 0.18, cy - s * 0.05);
            cairo_line_to(cr, cx - s * 0.28, cy - s * 0.18);
            cairo_line_to(cr, cx - s * 0.08, cy - s * 0.05);
            cairo_fill(cr);
        } else {
            words(cr, shape == "fb" ? "f" : "LINE", cx, cy, shape == "fb" ? s * 0.6 : s * 0.26, Rgb{1, 1, 1},
                  "_en");
        }
    } else if (shape == "map") {
        cairo_move_to(cr, cx - s * 0.4, cy - s * 0.3);
        cairo_line_to(cr, cx - s * 0.13, cy - s * 0.38);
        cairo_line_to(cr, cx + s * 0.13, cy - s * 0.3);
        cairo_line_to(cr, cx + s * 0.4, cy - s * 0.38);
        cairo_line_to(cr, cx + s * 0.4, cy + s * 0.3);
        cairo_line_to(cr, cx + s * 0.13, cy + s * 0.38);
        cairo_line_to(cr, cx - s * 0.13, cy + s * 0.3);
        cairo_line_to(cr, cx - s * 0.4, cy + s * 0.38);
        cairo_close_path(cr);
        lined(cr, hex("#f8ecc8"), s);
        cairo_move_to(cr, cx - s * 0.3, cy + s * 0.2);
        cairo_curve_to(cr, cx - s * 0.1, cy - s * 0.1, cx + s * 0.1, cy + s * 0.2, cx + s * 0.28,
                       cy - s * 0.2);
        setColor(cr, c);
        cairo_set_line_width(cr, s * 0.06);
        double dash[] = {s * 0.08, s * 0.06};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        drawIcon(cr, "pin", cx + s * 0.28, cy - s * 0.24, s * 0.3, hex("#e8382c"));
    } else if (shape == "gear") {
        cairo_new_sub_path(cr);
        for (int k = 0; k < 16; ++k) {
            double a = k * M_PI / 8, r = k % 2 ? s * 0.3 : s * 0.42;
            cairo_line_to(cr, cx + std::cos(a - 0.12) * r, cy + std::sin(a - 0.12) * r);
            cairo_line_to(cr, cx + std::cos(a + 0.12) * r, cy + std::sin(a + 0.12) * r);
        }
        cairo_close_path(cr);
        lined(cr, c, s);
        ellipse(cr, cx, cy, s * 0.12, s * 0.12);
        setColor(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
    } else if (shape == "plus") {
        ellipse(cr, cx, cy, s * 0.42, s * 0.42);
        fillStroke(cr, c, Rgb{1, 1, 1}, s * 0.06);
        cairo_move_to(cr, cx - s * 0.2, cy);
        cairo_line_to(cr, cx + s * 0.2, cy);
        cairo_move_to(cr, cx, cy - s * 0.2);
        cairo_line_to(cr, cx, cy + s * 0.2);
        setColor(cr, Rgb{1, 1, 1});
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
    } else if (shape == "tap") {
        setColor(cr, c);
        cairo_set_line_width(cr, s * 0.06);
        cairo_arc(cr, cx, cy, s * 0.35, 0, 2 * M_PI);
        cairo_stroke(cr);
        ellipse(cr, cx, cy, s * 0.15, s * 0.15);
        cairo_fill(cr);
    } else {
        ellipse(cr, cx, cy, s * 0.4, s * 0.4);
        lined(cr, c, s);
    }
    cairo_restore(cr);
}

}  // namespace assetgen
