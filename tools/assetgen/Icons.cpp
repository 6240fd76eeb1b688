// Pictograms shared by icons, buttons and bigger pictures. Each fills a square box of `s` centred
// at (cx, cy); a table below names the painter of every shape.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/assetgen/Painters.h"

namespace assetgen {

namespace {

const Rgb kWhite{1, 1, 1};

using IconPainter = void (*)(cairo_t* cr, double cx, double cy, double s, Rgb c);

// The current path filled and edged in a darker shade, the look of most pictograms.
void lined(cairo_t* cr, Rgb fill, double s) {
    // The edge is a twentieth of the box but at least 1 unit wide, so it still shows when a
    // pictogram is drawn tiny inside another: s = 100 gives 5, and anything below s = 20 gives 1.
    fillStroke(cr, fill, darker(fill, 0.45), std::max(1.0, s * 0.05));
}

// A coloured disc with a white rim: the ground of the round buttons' marks.
void roundButton(cairo_t* cr, double cx, double cy, double s, Rgb c, double rim) {
    // The rim straddles the disc's edge, so half of it lies outside the radius. With the widest
    // rim passed here, 0.07, the mark reaches 0.42 + 0.035 = 0.455 s and stays inside the half box
    // of 0.5 s.
    ellipse(cr, cx, cy, s * 0.42, s * 0.42);
    fillStroke(cr, c, kWhite, s * rim);
}

// One outline, pointing right, serves the four directions of the table. Cairo's y axis grows
// downwards, so a positive angle turns clockwise on screen: M_PI / 2 points down and -M_PI / 2 up.
void arrow(cairo_t* cr, double cx, double cy, double s, double angle, Rgb c) {
    // Moving the origin to the centre before rotating makes the arrow turn about its own middle;
    // this is why the polygon is placed at (0, 0) and not at (cx, cy).
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);  // 0 points right
    polygon(cr, 0, 0, s,
            {{0.4, 0}, {0, -0.36}, {0, -0.16}, {-0.38, -0.16}, {-0.38, 0.16}, {0, 0.16}, {0, 0.36}});
    // The path outlives the restore, because cairo keeps it apart from the saved state and has
    // already applied the rotation to its points. Only the transform is dropped before the fill.
    cairo_restore(cr);
    fillStroke(cr, c, kWhite, s * 0.06);
}

// --------------------------------------------------------------- the six skills

void paintAwakening(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // a flaming fist
    // The flame comes first because the fist lies over its flat base. Its two curves mirror each
    // other and meet in the tip at cy - 0.42 s, so a change to one side has to be repeated on the
    // other.
    cairo_move_to(cr, cx - s * 0.3, cy + s * 0.1);
    cairo_curve_to(cr, cx - s * 0.35, cy - s * 0.2, cx - s * 0.1, cy - s * 0.2, cx, cy - s * 0.42);
    cairo_curve_to(cr, cx + s * 0.1, cy - s * 0.2, cx + s * 0.35, cy - s * 0.2, cx + s * 0.3, cy + s * 0.1);
    cairo_close_path(cr);
    lined(cr, hex("#f08a30"), s);
    // Nested pictograms go through drawIcon by name, so renaming "fist" in the table would quietly
    // put the fallback disc here. The caller's colour tints only the fist; the flame's orange is
    // fixed.
    drawIcon(cr, "fist", cx, cy + s * 0.1, s * 0.6, c);
}

void paintSupport(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // a megaphone of cheers
    polygon(cr, cx, cy, s, {{-0.3, -0.1}, {0.2, -0.35}, {0.2, 0.35}, {-0.3, 0.1}});
    lined(cr, c, s);
    // The heart is 0.3 s wide and centred 0.34 s to the right, so it ends at 0.49 s, just inside
    // the box.
    drawIcon(cr, "heart", cx + s * 0.34, cy - s * 0.25, s * 0.3, hex("#f05a8a"));
}

void paintBlessedRain(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // a cloud and drops
    // The three puffs are gathered in one path and filled once, without an outline, so they read
    // as a single cloud with no lines where they overlap.
    ellipse(cr, cx, cy - s * 0.12, s * 0.3, s * 0.18);
    ellipse(cr, cx - s * 0.2, cy - s * 0.05, s * 0.16, s * 0.12);
    ellipse(cr, cx + s * 0.2, cy - s * 0.05, s * 0.16, s * 0.12);
    fillWith(cr, c);
    // The drops sit at -0.18 s, 0 and 0.18 s. Each one's two curves return to the point they
    // started from, and the fill after the loop paints all three together.
    for (int k = -1; k <= 1; ++k) {
        double x = cx + k * s * 0.18, y = cy + s * 0.22;
        cairo_move_to(cr, x, y - s * 0.1);
        cairo_curve_to(cr, x + s * 0.08, y, x + s * 0.06, y + s * 0.08, x, y + s * 0.08);
        cairo_curve_to(cr, x - s * 0.06, y + s * 0.08, x - s * 0.08, y, x, y - s * 0.1);
    }
    fillWith(cr, hex("#6ac0f8"));
}

void paintBubbleEconomy(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // bubbles holding acorns
    for (int k = 0; k < 3; ++k) {
        // The middle bubble is larger and higher than its neighbours. With s = 100 the centres are
        // at (-22, 10), (0, -15) and (22, 10) from the middle, with radii 15, 20 and 15.
        double x = cx + (k - 1) * s * 0.22, y = cy + (k == 1 ? -s * 0.15 : s * 0.1),
               r = s * (k == 1 ? 0.2 : 0.15);
        ellipse(cr, x, y, r, r);
        setColor(cr, hex("#bfe8ff"), 0.8);
        // The path is kept after the fill so that the same circle can be rimmed by the next
        // stroke.
        cairo_fill_preserve(cr);
        strokeWith(cr, c, s * 0.03);
        // The acorn's box is 1.2 r against a bubble 2 r across, which leaves a clear margin of
        // bubble around it.
        drawIcon(cr, "acorn", x, y, r * 1.2, hex("#b8742c"));
    }
}

void paintAlterEgo(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // two overlapping figures
    // Counting down paints the right-hand figure (k = 1) first, so the one on the left, in the
    // caller's full colour, stands in front of it.
    for (int k = 1; k >= 0; --k) {
        double x = cx - s * 0.1 + k * s * 0.2;
        ellipse(cr, x, cy - s * 0.18, s * 0.13, s * 0.13);
        ellipse(cr, x, cy + s * 0.17, s * 0.18, s * 0.2);
        // The rear figure is tinted towards violet and drawn at 0.7 opacity, which sets it apart
        // from the front one even though both have the same outline.
        fillWith(cr, k ? mix(c, hex("#b090f0"), 0.6) : c, k ? 0.7 : 1.0);
    }
}

// The colour parameter has no name because this painter ignores it; it remains in the signature so
// that the function fits IconPainter and the skill table.
void paintCriticalHit(cairo_t* cr, double cx, double cy, double s, Rgb) {  // a burst with "!"
    star(cr, cx, cy, s * 0.45, s * 0.25, 10);
    lined(cr, hex("#ffd23a"), s);
    words(cr, "!", cx, cy, s * 0.5, hex("#e03020"), "_en");
}

// Indexed by skill number; a number past the known ones shows the last.
const IconPainter kSkillIcons[] = {paintAwakening,     paintSupport,  paintBlessedRain,
                                   paintBubbleEconomy, paintAlterEgo, paintCriticalHit};

// --------------------------------------------------------------- the pictograms

void paintAcorn(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // The nut is painted before the cap, which has to cover its top: the nut reaches up to cy -
    // 0.24 s and the cap's base lies at cy - 0.06 s. Only the nut takes the caller's colour.
    ellipse(cr, cx, cy + s * 0.08, s * 0.28, s * 0.32);
    lined(cr, c, s);
    cairo_move_to(cr, cx - s * 0.36, cy - s * 0.06);
    cairo_curve_to(cr, cx - s * 0.36, cy - s * 0.38, cx + s * 0.36, cy - s * 0.38, cx + s * 0.36,
                   cy - s * 0.06);
    cairo_close_path(cr);
    lined(cr, hex("#7a4a20"), s);
    // The stem starts on the crest of the cap. A curve with its ends at -0.06 s and both control
    // points at -0.38 s peaks at 0.25 × -0.06 + 0.75 × -0.38 = -0.3 s, so changing the cap's
    // height means moving this point too.
    segment(cr, cx, cy - s * 0.3, cx + s * 0.06, cy - s * 0.44);
    strokeWith(cr, hex("#5a3a18"), s * 0.07);
    ellipse(cr, cx - s * 0.1, cy + s * 0.05, s * 0.06, s * 0.12);
    fillWith(cr, kWhite, 0.35);
}

void paintSeed(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // Two mirrored curves run from the pointed top round the base and back again; the gloss and
    // the small sparkle must follow the body or it would cover them.
    cairo_move_to(cr, cx, cy - s * 0.42);
    cairo_curve_to(cr, cx + s * 0.38, cy - s * 0.2, cx + s * 0.34, cy + s * 0.4, cx, cy + s * 0.4);
    cairo_curve_to(cr, cx - s * 0.34, cy + s * 0.4, cx - s * 0.38, cy - s * 0.2, cx, cy - s * 0.42);
    lined(cr, c, s);
    ellipse(cr, cx - s * 0.1, cy - s * 0.05, s * 0.07, s * 0.16);
    fillWith(cr, kWhite, 0.55);
    star(cr, cx + s * 0.18, cy - s * 0.25, s * 0.1, s * 0.03, 4);
    fillWith(cr, kWhite);
}

void paintHeart(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // The path starts at the lower tip, goes up the left lobe to the notch at cy - 0.18 s and
    // comes down the right one. The lobes are mirror images, so their control points have to be
    // changed in pairs.
    cairo_move_to(cr, cx, cy + s * 0.38);
    cairo_curve_to(cr, cx - s * 0.55, cy, cx - s * 0.3, cy - s * 0.45, cx, cy - s * 0.18);
    cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.45, cx + s * 0.55, cy, cx, cy + s * 0.38);
    lined(cr, c, s);
}

void paintStar(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    star(cr, cx, cy, s * 0.46, s * 0.2, 5);
    lined(cr, c, s);
}

void paintClock(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    ellipse(cr, cx, cy, s * 0.4, s * 0.4);
    fillStroke(cr, kWhite, c, s * 0.1);
    // Both hands are one line bent at the centre. The longer one ends at 0.25 s, well short of the
    // ring, whose stroke covers 0.35 s to 0.45 s.
    cairo_move_to(cr, cx, cy - s * 0.25);
    cairo_line_to(cr, cx, cy);
    cairo_line_to(cr, cx + s * 0.18, cy + s * 0.08);
    strokeWith(cr, darker(c, 0.3), s * 0.08);
}

void paintFist(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    roundRect(cr, cx - s * 0.3, cy - s * 0.25, s * 0.6, s * 0.5, s * 0.15);
    lined(cr, c, s);
    // Three grooves, 0.15 s apart, divide the 0.6 s wide hand into four equal fingers. They share
    // one path and one stroke.
    for (int k = 1; k < 4; ++k)
        segment(cr, cx - s * 0.3 + k * s * 0.15, cy - s * 0.25, cx - s * 0.3 + k * s * 0.15, cy - s * 0.05);
    strokeWith(cr, darker(c, 0.45), s * 0.04);
    roundRect(cr, cx - s * 0.36, cy, s * 0.2, s * 0.14, s * 0.06);
    lined(cr, lighter(c, 0.15), s);
}

void paintLock(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // From M_PI to 2 * M_PI is the upper half of the circle, as y grows downwards. The shackle is
    // stroked before the body, whose top edge lies level with its ends and so hides them.
    cairo_arc(cr, cx, cy - s * 0.08, s * 0.2, M_PI, 2 * M_PI);
    strokeWith(cr, darker(c, 0.3), s * 0.09);
    roundRect(cr, cx - s * 0.3, cy - s * 0.08, s * 0.6, s * 0.45, s * 0.08);
    lined(cr, c, s);
    ellipse(cr, cx, cy + s * 0.12, s * 0.06, s * 0.07);
    fillWith(cr, darker(c, 0.5));
}

void paintBadge(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    ellipse(cr, cx, cy, s * 0.44, s * 0.44);
    fillStroke(cr, c, kWhite, s * 0.08);
    words(cr, "!", cx, cy, s * 0.6, kWhite, "_en");
}

void paintPin(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // The tip is at the bottom of the box, cy + 0.45 s, not at its centre: to point at a spot, a
    // caller has to place the pin higher than that spot.
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.5, cy - s * 0.05, cx - s * 0.3, cy - s * 0.45, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.45, cx + s * 0.5, cy - s * 0.05, cx, cy + s * 0.45);
    lined(cr, c, s);
    ellipse(cr, cx, cy - s * 0.15, s * 0.13, s * 0.13);
    fillWith(cr, kWhite);
}

void paintDumbbell(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // The bar comes first and runs 0.25 s to each side. The weights begin at 0.2 s, so they cover
    // its ends and no gap can show.
    cairo_rectangle(cr, cx - s * 0.25, cy - s * 0.05, s * 0.5, s * 0.1);
    lined(cr, hex("#a8b0b8"), s);
    for (int side = -1; side <= 1; side += 2) {
        roundRect(cr, cx + side * s * 0.3 - s * 0.1, cy - s * 0.25, s * 0.2, s * 0.5, s * 0.05);
        lined(cr, c, s);
    }
}

void paintCheck(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    cairo_move_to(cr, cx - s * 0.3, cy);
    cairo_line_to(cr, cx - s * 0.08, cy + s * 0.25);
    cairo_line_to(cr, cx + s * 0.32, cy - s * 0.25);
    casedStroke(cr, kWhite, s * 0.26, c, s * 0.15);
}

void paintCrown(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    polygon(cr, cx, cy, s,
            {{-0.4, 0.25}, {-0.42, -0.2}, {-0.18, 0}, {0, -0.32}, {0.18, 0}, {0.42, -0.2}, {0.4, 0.25}});
    lined(cr, c, s);
}

void paintQuestion(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // The square tile is what tells this shape from "help", which puts the same mark on a disc.
    roundRect(cr, cx - s * 0.44, cy - s * 0.44, s * 0.88, s * 0.88, s * 0.12);
    lined(cr, c, s);
    words(cr, "?", cx, cy, s * 0.6, kWhite, "_en");
}

void paintHelp(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    roundButton(cr, cx, cy, s, c, 0.06);
    words(cr, "?", cx, cy, s * 0.55, kWhite, "_en");
}

void paintClose(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    roundButton(cr, cx, cy, s, c, 0.07);
    // Both diagonals go into one path and are stroked together. Their round ends come from the
    // line cap that drawIcon sets.
    segment(cr, cx - s * 0.16, cy - s * 0.16, cx + s * 0.16, cy + s * 0.16);
    segment(cr, cx + s * 0.16, cy - s * 0.16, cx - s * 0.16, cy + s * 0.16);
    strokeWith(cr, kWhite, s * 0.1);
}

void paintPlus(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    roundButton(cr, cx, cy, s, c, 0.06);
    segment(cr, cx - s * 0.2, cy, cx + s * 0.2, cy);
    segment(cr, cx, cy - s * 0.2, cx, cy + s * 0.2);
    strokeWith(cr, kWhite, s * 0.1);
}

void paintPhone(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    roundRect(cr, cx - s * 0.28, cy - s * 0.45, s * 0.56, s * 0.9, s * 0.08);
    lined(cr, c, s);
    cairo_rectangle(cr, cx - s * 0.22, cy - s * 0.35, s * 0.44, s * 0.62);
    fillWith(cr, hex("#e8f4ff"));
    // The mark's middle height, -0.04 s, is that of the screen, which runs from -0.35 s to 0.27 s,
    // and not that of the phone.
    polygon(cr, cx, cy, s, {{-0.07, -0.15}, {0.1, -0.04}, {-0.07, 0.07}});  // the play mark
    fillWith(cr, c);
}

void paintWedge(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    polygon(cr, cx, cy, s, {{-0.3, -0.4}, {0.3, -0.4}, {0, 0.45}});
    lined(cr, c, s);
}

void paintKnot(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    ellipse(cr, cx, cy, s * 0.4, s * 0.4);
    lined(cr, c, s);
    // With y growing downwards, the angles 0.3 to 2.5 lie below the centre, so the crease curves
    // like a smile.
    cairo_arc(cr, cx, cy, s * 0.2, 0.3, 2.5);
    strokeWith(cr, darker(c, 0.4), s * 0.08);
}

void paintChest(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    roundRect(cr, cx - s * 0.4, cy - s * 0.1, s * 0.8, s * 0.45, s * 0.05);
    lined(cr, c, s);
    // The lid rests on the body's top edge, cy - 0.1 s, and shares its width; the two must be
    // moved together.
    cairo_move_to(cr, cx - s * 0.4, cy - s * 0.1);
    cairo_curve_to(cr, cx - s * 0.4, cy - s * 0.42, cx + s * 0.4, cy - s * 0.42, cx + s * 0.4, cy - s * 0.1);
    cairo_close_path(cr);
    lined(cr, lighter(c, 0.15), s);
    // The horizontal band straddles the seam between lid and body, and the vertical one crosses
    // it. Both come after the lid so that they lie over its edge.
    cairo_rectangle(cr, cx - s * 0.4, cy - s * 0.14, s * 0.8, s * 0.08);
    cairo_rectangle(cr, cx - s * 0.06, cy - s * 0.35, s * 0.12, s * 0.7);
    fillWith(cr, hex("#ffd23a"));
    star(cr, cx + s * 0.3, cy - s * 0.32, s * 0.1, s * 0.03, 4);
    fillWith(cr, kWhite);
}

// A sharing service's rounded tile in its own colour, or in the caller's grey for a disabled button.
void socialTile(cairo_t* cr, double cx, double cy, double s, Rgb c, const char* brand) {
    // Grey is recognised by three exactly equal channels, so white and black count as grey as
    // well. The slightest difference between the channels brings the service's own colour back,
    // and the caller's colour is then ignored.
    Rgb bg = c.r == c.g && c.g == c.b ? c : hex(brand);
    roundRect(cr, cx - s * 0.42, cy - s * 0.42, s * 0.84, s * 0.84, s * 0.18);
    fillStroke(cr, bg, kWhite, s * 0.04);
}

void paintTwitter(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // a bird
    socialTile(cr, cx, cy, s, c, "#1da1f2");
    ellipse(cr, cx, cy + s * 0.03, s * 0.2, s * 0.14);
    ellipse(cr, cx + s * 0.14, cy - s * 0.1, s * 0.09, s * 0.08);
    fillWith(cr, kWhite);
    cairo_move_to(cr, cx - s * 0.18, cy - s * 0.05);
    cairo_line_to(cr, cx - s * 0.28, cy - s * 0.18);
    cairo_line_to(cr, cx - s * 0.08, cy - s * 0.05);
    // This fill sets no colour of its own and uses whatever source is current, so nothing that
    // changes the source may come between it and the white body.
    cairo_fill(cr);
}

void paintFacebook(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    socialTile(cr, cx, cy, s, c, "#3b5998");
    words(cr, "f", cx, cy, s * 0.6, kWhite, "_en");
}

// Painters.cpp has a function of the same name. Both live in unnamed namespaces, so the linker
// does not confuse them.
void paintLine(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    socialTile(cr, cx, cy, s, c, "#06c755");
    words(cr, "LINE", cx, cy, s * 0.26, kWhite, "_en");
}

void paintMap(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // a folded map with a dotted route
    // The lower edge is the upper one moved down by 0.68 s (-0.3 becomes 0.38, -0.38 becomes 0.3),
    // which gives the sheet its parallel folds.
    polygon(cr, cx, cy, s,
            {{-0.4, -0.3},
             {-0.13, -0.38},
             {0.13, -0.3},
             {0.4, -0.38},
             {0.4, 0.3},
             {0.13, 0.38},
             {-0.13, 0.3},
             {-0.4, 0.38}});
    lined(cr, hex("#f8ecc8"), s);
    cairo_move_to(cr, cx - s * 0.3, cy + s * 0.2);
    cairo_curve_to(cr, cx - s * 0.1, cy - s * 0.1, cx + s * 0.1, cy + s * 0.2, cx + s * 0.28, cy - s * 0.2);
    double dash[] = {s * 0.08, s * 0.06};
    cairo_set_dash(cr, dash, 2, 0);
    strokeWith(cr, c, s * 0.06);
    // Dashes are part of the graphics state and would be carried into the pin's outline by the
    // next drawIcon, so they are switched off first. The pin's box then covers the route's end.
    cairo_set_dash(cr, nullptr, 0, 0);
    drawIcon(cr, "pin", cx + s * 0.28, cy - s * 0.24, s * 0.3, hex("#e8382c"));
}

void paintGear(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // This clears the current point, so that the first line_to starts the outline. Otherwise a
    // line would run in from wherever an earlier path ended.
    cairo_new_sub_path(cr);
    for (int k = 0; k < 16; ++k) {
        // The 16 steps are 22.5 degrees apart and alternate between the radii 0.42 s and 0.3 s,
        // which makes eight teeth. Each step adds two points, 0.12 radians to either side, giving
        // the teeth flat tops and the gaps flat floors.
        double a = k * M_PI / 8, r = k % 2 ? s * 0.3 : s * 0.42;
        cairo_line_to(cr, cx + std::cos(a - 0.12) * r, cy + std::sin(a - 0.12) * r);
        cairo_line_to(cr, cx + std::cos(a + 0.12) * r, cy + std::sin(a + 0.12) * r);
    }
    cairo_close_path(cr);
    lined(cr, c, s);
    // The hub is a white dot painted on top, not a hole, so it stays white on any ground.
    ellipse(cr, cx, cy, s * 0.12, s * 0.12);
    fillWith(cr, kWhite);
}

void paintTap(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // a ring round a fingertip
    cairo_arc(cr, cx, cy, s * 0.35, 0, 2 * M_PI);
    strokeWith(cr, c, s * 0.06);
    ellipse(cr, cx, cy, s * 0.15, s * 0.15);
    fillWith(cr, c);
}

void paintDisc(cairo_t* cr, double cx, double cy, double s, Rgb c) {  // any shape no painter knows
    ellipse(cr, cx, cy, s * 0.4, s * 0.4);
    lined(cr, c, s);
}

struct IconKind {
    const char* shape;
    IconPainter paint;
};

// Names that drawIcon and knowsIcon accept. The lambdas capture nothing, so they convert to plain
// function pointers, and each supplies the angle of its arrow. A six-letter name beginning with
// "skill" would not be reached here, because findIcon handles that form first.
const IconKind kIcons[] = {
    {"acorn", paintAcorn},
    {"seed", paintSeed},
    {"heart", paintHeart},
    {"star", paintStar},
    {"clock", paintClock},
    {"fist", paintFist},
    {"up", [](cairo_t* cr, double cx, double cy, double s, Rgb c) { arrow(cr, cx, cy, s, -M_PI / 2, c); }},
    {"down", [](cairo_t* cr, double cx, double cy, double s, Rgb c) { arrow(cr, cx, cy, s, M_PI / 2, c); }},
    {"next", [](cairo_t* cr, double cx, double cy, double s, Rgb c) { arrow(cr, cx, cy, s, 0, c); }},
    {"back", [](cairo_t* cr, double cx, double cy, double s, Rgb c) { arrow(cr, cx, cy, s, M_PI, c); }},
    {"lock", paintLock},
    {"badge", paintBadge},
    {"pin", paintPin},
    {"dumbbell", paintDumbbell},
    {"check", paintCheck},
    {"crown", paintCrown},
    {"question", paintQuestion},
    {"help", paintHelp},
    {"close", paintClose},
    {"phone", paintPhone},
    {"wedge", paintWedge},
    {"knot", paintKnot},
    {"chest", paintChest},
    {"tw", paintTwitter},
    {"fb", paintFacebook},
    {"line", paintLine},
    {"map", paintMap},
    {"gear", paintGear},
    {"plus", paintPlus},
    {"tap", paintTap},
};

// "skill0" … "skill5" name the skills' pictures; nullptr for a shape no painter knows.
IconPainter findIcon(const std::string& shape) {
    // rfind with position 0 is a prefix test, and the length check allows exactly one character
    // after it. "skill12" therefore goes on to the table and ends as nullptr.
    if (shape.rfind("skill", 0) == 0 && shape.size() == 6) {
        const int last = static_cast<int>(std::size(kSkillIcons)) - 1;
        int skill = shape[5] - '0';
        // "skill3" gives entry 3. "skill9" and even "skillx" give entry 5, the last one, since any
        // character outside 0 to 4 takes that branch.
        return kSkillIcons[skill >= 0 && skill < last ? skill : last];
    }
    for (const IconKind& k : kIcons)
        if (shape == k.shape) return k.paint;
    return nullptr;
}

}  // namespace

// Entry point for the other painters and for pictograms inside pictograms. The nested shapes
// (fist, heart, acorn, pin) draw no icons themselves, so the recursion ends after one level.
// cairo_save does not set a pending path aside: fill or stroke yours before calling.
void drawIcon(cairo_t* cr, const std::string& shape, double cx, double cy, double size, Rgb c) {
    cairo_save(cr);
    // The painters rely on these round ends and corners instead of setting them. The matching
    // restore hands the caller's line settings back.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    IconPainter paint = findIcon(shape);
    (paint ? paint : paintDisc)(cr, cx, cy, size, c);
    cairo_restore(cr);
}

// Uses the lookup that drawIcon uses, so false means exactly that drawIcon would show the plain
// disc. Any single character after "skill" counts as known.
bool knowsIcon(const std::string& shape) {
    return findIcon(shape) != nullptr;
}

}  // namespace assetgen
