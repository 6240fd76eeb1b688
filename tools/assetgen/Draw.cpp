/*
 * Turns simple shape requests into cairo calls, in two steps: builders such as ellipse, polygon or
 * star add an outline to the current path, then fillStroke, fillWith or strokeWith paints that
 * path and uses it up. glow, words and face do both steps themselves. Everything passes through
 * the one cairo context, so the source colour, line width and any unpainted path carry over from
 * one call to the next. Figures are composed back to front, because later paint covers earlier
 * paint.
 */
#include "tools/assetgen/Draw.h"

#include <cmath>
#include <cstdlib>

namespace assetgen {

// A colour name recurses once into its literal. The 24-bit value is split by shifts, so "#e8503c"
// gives 232, 80 and 60, each divided by 255. Text that is neither a listed name nor seven
// characters starting with '#' yields full magenta instead of an error.
Rgb hex(const std::string& text) {
    if (text == "red") return hex("#e8503c");
    if (text == "gray") return hex("#a8a4a0");
    if (text == "green") return hex("#3cb46a");
    if (text == "brown") return hex("#a8703c");
    if (text == "orange") return hex("#f29a4a");
    if (text.size() != 7 || text[0] != '#') return Rgb{1, 0, 1};
    long v = std::strtol(text.c_str() + 1, nullptr, 16);
    return Rgb{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Rgb hsv(double h, double s, double v) {
    // The inner fmod keeps the sign of h, so 360 is added before the second one: -30 becomes 330,
    // then 5.5 after the division. The sector i is therefore 0 to 5, with 5 handled by the default
    // case.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    int i = static_cast<int>(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

Rgb mix(Rgb a, Rgb b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb grayOf(Rgb c) {
    double y = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    // Squeezes the weighted brightness into 0.35 to 0.85, so black and white both end up as mid
    // grays.
    y = 0.35 + y * 0.5;
    return Rgb{y, y, y};
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap; a 10 by 4 box asked
    // for radius 5 gets 2.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new subpath, cairo_arc would draw a line from the previous current point to the
    // first corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale cannot be inverted and would put the whole context into an error state, so an
    // empty ellipse adds nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path is not part of the saved state: the outline survives the restore, while a later
    // stroke gets an even pen width instead of one stretched by rx and ry.
    cairo_restore(cr);
}

void segment(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

void turnedEllipse(cairo_t* cr, double x, double y, double angle, double dy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    ellipse(cr, 0, dy, rx, ry);
    cairo_restore(cr);
}

void fillStroke(cairo_t* cr, Rgb fill, Rgb line, double width) {
    setColor(cr, fill);
    if (width > 0) {
        // Filling must keep the path for the stroke, which then covers the edge of the fill by
        // half its width.
        cairo_fill_preserve(cr);
        setColor(cr, line);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void fillWith(cairo_t* cr, Rgb c, double alpha) {
    setColor(cr, c, alpha);
    cairo_fill(cr);
}

void strokeWith(cairo_t* cr, Rgb c, double width, double alpha) {
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void casedStroke(cairo_t* cr, Rgb outer, double outerWidth, Rgb inner, double innerWidth) {
    setColor(cr, outer);
    cairo_set_line_width(cr, outerWidth);
    cairo_stroke_preserve(cr);
    strokeWith(cr, inner, innerWidth);
}

void glow(cairo_t* cr, double cx, double cy, double inner, double outer, Rgb c, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, inner, cx, cy, outer);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    // Paints the whole clip area and ignores the current path; beyond `outer` the gradient
    // continues with its last, fully clear stop.
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void polygon(cairo_t* cr, double cx, double cy, double s, std::initializer_list<Offset> points) {
    bool first = true;
    for (const Offset& p : points) {
        if (first)
            cairo_move_to(cr, cx + s * p.x, cy + s * p.y);
        else
            cairo_line_to(cr, cx + s * p.x, cy + s * p.y);
        first = false;
    }
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // The first vertex points straight up when turn is 0, and vertices alternate between the
        // two radii: four points make eight vertices, 45 degrees apart.
        double a = -M_PI / 2 + turn + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void words(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb color,
           const std::string& lang, double maxWidth, double outline, Rgb outlineColor) {
    const char* family = lang == "_zh" ? "Noto Sans CJK TC" : "Noto Sans CJK JP";
    cairo_save(cr);
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Width is taken as proportional to size, so text 200 wide at size 40 with a limit of 100
    // drops to 20. It is measured again because the centring below uses the new advance.
    if (maxWidth > 0 && ext.x_advance > maxWidth) {
        size *= maxWidth / ext.x_advance;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &ext);
    }
    cairo_font_extents_t fext;
    cairo_font_extents(cr, &fext);
    double x = cx - ext.x_advance / 2;
    // Centres the font's line box, not the ink, so strings of one size share a baseline: ascent 30
    // and descent 10 put it 10 below cy.
    double y = cy + (fext.ascent - fext.descent) / 2;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (outline > 0) {
        setColor(cr, outlineColor);
        // The stroke straddles the glyph edge and the later fill hides its inner half, hence the
        // doubled width.
        cairo_set_line_width(cr, outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, color);
    cairo_fill(cr);
    cairo_restore(cr);
}

void face(cairo_t* cr, double cx, double cy, double r, Mood mood) {
    Rgb ink{0.25, 0.11, 0.10};
    double ex = r * 0.38, ey = cy - r * 0.1, er = r * 0.12;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, Rgb{1.0, 0.55, 0.6}, 0.55);
    ellipse(cr, cx - r * 0.62, cy + r * 0.18, r * 0.16, r * 0.1);
    ellipse(cr, cx + r * 0.62, cy + r * 0.18, r * 0.16, r * 0.1);
    cairo_fill(cr);
    setColor(cr, ink);
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    for (int side = -1; side <= 1; side += 2) {
        double x = cx + side * ex;
        switch (mood) {
            case Mood::Happy:
                ellipse(cr, x, ey, er, er * 1.3);
                cairo_fill(cr);
                setColor(cr, Rgb{1, 1, 1});
                ellipse(cr, x + er * 0.35, ey - er * 0.45, er * 0.4, er * 0.4);
                cairo_fill(cr);
                // The highlight left the source white; without this the other eye and the mouth
                // would be white too.
                setColor(cr, ink);
                break;
            case Mood::Knocked:
                cairo_move_to(cr, x - er, ey - er);
                cairo_line_to(cr, x + er, ey + er);
                cairo_move_to(cr, x + er, ey - er);
                cairo_line_to(cr, x - er, ey + er);
                cairo_stroke(cr);
                break;
            case Mood::Sleepy:
                cairo_arc(cr, x, ey - er * 0.3, er, 0.15 * M_PI, 0.85 * M_PI);
                cairo_stroke(cr);
                break;
            case Mood::Determined:
                ellipse(cr, x, ey, er, er);
                cairo_fill(cr);
                cairo_move_to(cr, x - side * er * 1.4, ey - er * 2.2);
                cairo_line_to(cr, x + side * er * 1.2, ey - er * 1.4);
                cairo_stroke(cr);
                break;
        }
    }
    if (mood == Mood::Knocked) {
        ellipse(cr, cx, cy + r * 0.35, r * 0.14, r * 0.18);
        cairo_fill(cr);
    } else if (mood == Mood::Determined) {
        cairo_move_to(cr, cx - r * 0.2, cy + r * 0.35);
        cairo_line_to(cr, cx + r * 0.2, cy + r * 0.35);
        cairo_stroke(cr);
    } else {
        cairo_arc(cr, cx, cy + r * 0.2, r * 0.18, 0.1 * M_PI, 0.9 * M_PI);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

unsigned hashOf(const std::string& text) {
    unsigned h = 2166136261u;
    // Bytes are read as unsigned, so the result does not depend on whether plain char is signed.
    // Unsigned overflow wraps by definition, and empty text returns the starting value.
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace assetgen
