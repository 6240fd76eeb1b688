// The characters of the pack: 55 vegetables, the pair in five styles, 30 friends and the magic cat.
// Each is built from a few round shapes so that colour and silhouette tell them apart at thumbnail size.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/assetgen/Painters.h"

namespace assetgen {

namespace {

// Details a vegetable's row may ask of its painter: dots, stripes, crown, horns, arms, glow …
enum Extra {
    // The values are separate bits, so a table row can join several with | and Veg::has can test
    // each one alone. What a bit means is up to the painter: Crown is a crown on a round
    // vegetable, a flower on a cactus and the leaf fan of a tree. A painter that doesn't test a
    // bit draws nothing for it.
    None = 0,
    Dots = 1,
    Stripes = 2,
    Crown = 4,
    Horns = 8,
    Arms = 16,
    Glow = 32,
    Legs = 64,
    Steam = 128,
    Stars = 256
};

// The box a vegetable stands in: its centre, its size, the ground line and the outline width.
struct Box {
    // The painters unpack these by position as [cx, cy, s, bottom, lw], so swapping two fields
    // would still compile and give wrong pictures. drawVegetable fills them: for a centre of (50,
    // 50) and size 100, bottom is 100 and lw is 2.
    double cx, cy, s, bottom, lw;
};

// One vegetable being painted.
struct Veg {
    Box at;
    // The two colours take the role the painter gives them. For mushrooms leaf is the stem and the
    // cap's dots, for cacti the spines and petals, for the jawed plants the inside of the mouth.
    Rgb body, leaf;
    int extra;
    unsigned seed;  // for scattered details that come out the same on every run
    // With several bits joined in e, this is true as soon as one of them is set, not when all are.
    bool has(int e) const { return (extra & e) != 0; }
};

// Where a painter wants the face: its centre height and radius (it is always centred across).
struct FaceSpot {
    // Each painter returns this instead of drawing the face itself, so drawVegetable can put the
    // face on last, over dots, seeds and ribs.
    double y, r;
};

using VegPainter = FaceSpot (*)(cairo_t* cr, Veg& v);

const Rgb kWhite{1, 1, 1};

// The line colour is derived from the fill, so a new body colour in the table needs no matching
// outline colour.
void outline(cairo_t* cr, Rgb fill, double lw) {
    fillStroke(cr, fill, darker(fill, 0.45), lw);
}

void leafTuft(cairo_t* cr, double cx, double top, double s, Rgb leaf) {
    // Five leaves fan from -0.7 to 0.7 radians about (cx, top). Each is centred 0.28s above that
    // point with a half length of 0.3s, so its lower end reaches 0.02s past the pivot and the
    // leaves join there without a gap.
    for (int i = -2; i <= 2; ++i) {
        turnedEllipse(cr, cx, top, i * 0.35, -s * 0.28, s * 0.1, s * 0.3);
        // For the negative i the remainder is -1, which still counts as true, so the odd leaves
        // match on both sides and the middle and outermost ones are the lighter three.
        outline(cr, i % 2 ? leaf : lighter(leaf, 0.15), s * 0.02);
    }
}

// span is the width the arms grow from, and the hands end at 0.85 of it on each side. For the root
// family span is 0.567s, so an arm leaves the body 0.28s from the centre and the hand stops about
// 0.48s out, close to the edge of the box.
void drawArms(cairo_t* cr, double cx, double cy, double span, double s, Rgb c) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * span * 0.5, cy);
        cairo_curve_to(cr, cx + side * span * 0.7, cy - s * 0.05, cx + side * span * 0.8, cy - s * 0.15,
                       cx + side * span * 0.85, cy - s * 0.22);
        casedStroke(cr, darker(c, 0.45), s * 0.07, c, s * 0.045);
    }
}

void drawLegs(cairo_t* cr, double cx, double bottom, double s, Rgb c) {
    for (int side = -1; side <= 1; side += 2) {
        // Each leg is 0.1s wide, so taking off 0.05s centres it 0.12s to the side of the middle.
        // paintRoot calls this before it paints the body, which then covers whatever part of the
        // legs it overlaps.
        roundRect(cr, cx + side * s * 0.12 - s * 0.05, bottom - s * 0.16, s * 0.1, s * 0.16, s * 0.05);
        outline(cr, c, s * 0.015);
    }
}

void crownOn(cairo_t* cr, double cx, double top, double s) {
    // top is the base line of the crown and the points rise from it, because y grows downwards. A
    // caller that wants the crown to sit firmly passes a line slightly inside the head.
    polygon(
        cr, cx, top, s,
        {{-0.16, 0}, {-0.18, -0.14}, {-0.08, -0.06}, {0, -0.17}, {0.08, -0.06}, {0.18, -0.14}, {0.16, 0}});
    fillStroke(cr, hex("#ffd23a"), hex("#b8862a"), s * 0.015);
}

// seed is taken by value, so the caller's seed isn't advanced and the same call repeats the same
// dots.
void dotsIn(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, unsigned seed, double dotR) {
    for (int i = 0; i < 9; ++i) {
        // The square root spreads the dots evenly over the area; without it they would crowd round
        // the centre. The factor 0.8 keeps dot centres away from the rim. The angle is drawn
        // before the distance, and changing that order would move every dot.
        double a = unit(seed) * 2 * M_PI, d = std::sqrt(unit(seed)) * 0.8;
        double x = cx + std::cos(a) * rx * d, y = cy + std::sin(a) * ry * d;
        // Both random numbers are already taken when a dot is skipped, so a change to this clear
        // zone removes or adds dots without moving the others. It also means that nine is the
        // upper limit, not the number drawn.
        if (std::abs(x - cx) < rx * 0.5 && std::abs(y - cy) < ry * 0.35) continue;  // keep the face clear
        ellipse(cr, x, y, dotR, dotR);
    }
    fillWith(cr, c);
}

// A green stalk from the ground up to `topY`, with a leaf either side near the ground; the
// leaves' place and radii are fractions of the size.
void stalk(cairo_t* cr, const Box& at, double topY, double leafOut, double leafUp, double leafRx,
           double leafRy) {
    const auto [cx, cy, s, bottom, lw] = at;
    // The stalk starts 0.04s above the bottom of the box, level with the low point of the bulbs
    // and the roots. Callers pass a topY that lies inside the head or pod and paint that part
    // afterwards, so the end of the stroke is hidden.
    segment(cr, cx, bottom - s * 0.04, cx, topY);
    strokeWith(cr, hex("#3a8a30"), s * 0.05);
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, cx + side * s * leafOut, bottom - s * leafUp, s * leafRx, s * leafRy);
        outline(cr, hex("#5cb04a"), lw * 0.6);
    }
}

// ------------------------------------------------------------------ one painter per family

FaceSpot paintRoot(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    // Legs and leaf tuft come before the body on purpose: the body is painted over their inner
    // ends, so they seem to grow out of it.
    if (v.has(Legs)) drawLegs(cr, cx, bottom - s * 0.02, s, v.body);
    double top = cy - s * 0.22, w = s * 0.27;
    leafTuft(cr, cx, top + s * 0.02, s, v.leaf);
    // The outline runs from the left shoulder over the top, down the right side to the tip and
    // back up the left. It returns to its starting point exactly, so the shoulder height top +
    // 0.08s has to stay the same in all the places that use it.
    cairo_move_to(cr, cx - w, top + s * 0.08);
    cairo_curve_to(cr, cx - w, top - s * 0.04, cx + w, top - s * 0.04, cx + w, top + s * 0.08);
    cairo_curve_to(cr, cx + w * 1.05, cy + s * 0.25, cx + w * 0.3, bottom - s * 0.12, cx, bottom - s * 0.04);
    cairo_curve_to(cr, cx - w * 0.3, bottom - s * 0.12, cx - w * 1.05, cy + s * 0.25, cx - w, top + s * 0.08);
    outline(cr, v.body, lw);
    for (int k = 0; k < 3; ++k) {  // wrinkles
        // The marks sit left of the centre and shrink as the root tapers: the first is 0.3w long,
        // the second 0.25w and the third 0.2w. They also move towards the middle, which keeps them
        // inside the outline.
        double y = cy + s * (0.22 + k * 0.07);
        segment(cr, cx - w * (0.6 - k * 0.15), y, cx - w * (0.3 - k * 0.1), y);
        strokeWith(cr, darker(v.body, 0.2), lw * 0.8);
    }
    if (v.has(Stripes)) {
        // The band starts at shoulder height, where the root is exactly 2w wide, so a plain
        // rectangle fits without clipping.
        cairo_rectangle(cr, cx - w, top + s * 0.08, w * 2, s * 0.05);
        fillWith(cr, hex("#3a9ad8"));
    }
    if (v.has(Arms)) drawArms(cr, cx, cy + s * 0.12, w * 2.1, s, v.body);
    if (v.has(Steam)) {
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, cx + k * s * 0.12, top - s * 0.1);
            // The two control points lean to opposite sides, which gives each wisp its S shape.
            // The wisps end 0.28s above the root's top, which is cy - 0.5s, the upper edge of the
            // box.
            cairo_curve_to(cr, cx + k * s * 0.12 + s * 0.05, top - s * 0.16, cx + k * s * 0.12 - s * 0.05,
                           top - s * 0.22, cx + k * s * 0.12, top - s * 0.28);
            strokeWith(cr, kWhite, lw * 1.5, 0.8);
        }
    }
    return {cy + s * 0.02, s * 0.2};
}

// Round, berry and onion vegetables share one bulb sitting on the ground.
struct Bulb {
    double rx, ry, cy;
};

Bulb bulbOf(const Box& at) {
    double rx = at.s * 0.34, ry = at.s * 0.3;
    // The centre is placed so that the lowest point is 0.04s above the bottom of the box. With
    // size 100 and bottom 100, rx is 34, ry is 30 and the centre is at 66, so a plain ellipse
    // covers 36 to 96.
    return {rx, ry, at.bottom - ry - at.s * 0.04};
}

FaceSpot bulbFace(const Box& at, const Bulb& b) {
    // The face sits a little below the bulb's middle. In the size 100 example that is height 70
    // with radius 20, which leaves room above for leaves or a crown.
    return {b.cy + at.s * 0.04, at.s * 0.2};
}

FaceSpot paintRound(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    // The bulb has its own centre height, ccy, which is lower than the box's cy. Everything on the
    // body must be placed from ccy.
    const auto [rx, ry, ccy] = bulbOf(v.at);
    ellipse(cr, cx, ccy, rx, ry);
    outline(cr, v.body, lw);
    if (v.has(Stripes)) {
        cairo_save(cr);
        // The ellipse is laid again as a clip because the outer stripes start and end beyond it:
        // at k = 3 a stripe starts 0.9rx out, level with the very top of the bulb. The matching
        // restore matters too, since the stem, leaf and crown stand above the ellipse and would
        // otherwise be cut off.
        ellipse(cr, cx, ccy, rx, ry);
        cairo_clip(cr);
        setColor(cr, darker(v.body, 0.35));
        cairo_set_line_width(cr, s * 0.035);
        for (int k = -3; k <= 3; ++k) {
            cairo_move_to(cr, cx + k * rx * 0.3, ccy - ry);
            // The control points are further out than the ends, 0.45 against 0.3 of rx per step,
            // so the stripes bulge with the round body while the middle one stays straight.
            cairo_curve_to(cr, cx + k * rx * 0.45, ccy - ry * 0.3, cx + k * rx * 0.45, ccy + ry * 0.3,
                           cx + k * rx * 0.3, ccy + ry);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    // A dotted vegetable without a crown, such as a potato, gets no stem or leaf. With a crown the
    // leaf is left out, and the crown is painted last so that it covers the stem.
    if (v.has(Dots)) dotsIn(cr, cx, ccy, rx, ry, darker(v.body, 0.25), v.seed, s * 0.018);
    if (!v.has(Dots) || v.has(Crown)) {
        // a stem and leaf on top
        segment(cr, cx, ccy - ry, cx + s * 0.02, ccy - ry - s * 0.06);
        strokeWith(cr, hex("#6a4a2a"), lw * 1.5);
        if (!v.has(Crown)) {
            ellipse(cr, cx + s * 0.08, ccy - ry - s * 0.05, s * 0.07, s * 0.03);
            outline(cr, v.leaf, lw * 0.6);
        }
    }
    if (v.has(Crown)) crownOn(cr, cx, ccy - ry + s * 0.04, s);
    return bulbFace(v.at, {rx, ry, ccy});
}

FaceSpot paintBerry(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    const auto [rx, ry, ccy] = bulbOf(v.at);
    cairo_move_to(cr, cx, bottom - s * 0.04);
    cairo_curve_to(cr, cx - rx * 1.3, ccy, cx - rx * 1.1, ccy - ry * 1.1, cx, ccy - ry * 0.8);
    cairo_curve_to(cr, cx + rx * 1.1, ccy - ry * 1.1, cx + rx * 1.3, ccy, cx, bottom - s * 0.04);
    outline(cr, v.body, lw);
    // The tuft is drawn at 0.6 of the size and after the body, so the leaves lie on the berry's
    // shoulders as a cap. In paintRoot they go behind the body instead.
    leafTuft(cr, cx, ccy - ry * 0.75, s * 0.6, v.leaf);
    for (int k = 0; k < 14; ++k) {  // seeds, keeping clear of the face
        // x and y are drawn from v.seed in this order, and both are used up before the face test
        // below. Seeds fall within 0.7rx of the middle and from 0.4ry above to 0.8ry below the
        // centre height. Up to 14 are gathered in one path and filled together after the loop.
        double x = cx + (unit(v.seed) - 0.5) * rx * 1.4, y = ccy - ry * 0.4 + unit(v.seed) * ry * 1.2;
        if (std::abs(x - cx) < rx * 0.55 && std::abs(y - ccy - s * 0.06) < ry * 0.4) continue;
        ellipse(cr, x, y, s * 0.012, s * 0.02);
    }
    fillWith(cr, hex("#ffe890"));
    return bulbFace(v.at, {rx, ry, ccy});
}

FaceSpot paintOnion(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    const auto [rx, ry, ccy] = bulbOf(v.at);
    cairo_move_to(cr, cx, ccy - ry * 1.45);
    cairo_curve_to(cr, cx + rx * 0.2, ccy - ry * 0.9, cx + rx * 1.2, ccy - ry * 0.7, cx + rx, ccy + ry * 0.3);
    // Both control points lie on the bottom line, but such a curve covers just three quarters of
    // the way to them. From 0.25s above the bottom it comes down to about 0.06s above it, so the
    // onion stays inside its box.
    cairo_curve_to(cr, cx + rx * 0.8, bottom, cx - rx * 0.8, bottom, cx - rx, ccy + ry * 0.3);
    cairo_curve_to(cr, cx - rx * 1.2, ccy - ry * 0.7, cx - rx * 0.2, ccy - ry * 0.9, cx, ccy - ry * 1.45);
    outline(cr, v.body, lw);
    for (int k = -1; k <= 1; k += 2) {
        cairo_move_to(cr, cx, ccy - ry * 1.3);
        cairo_curve_to(cr, cx + k * rx * 0.9, ccy - ry * 0.4, cx + k * rx * 0.9, ccy + ry * 0.5,
                       cx + k * rx * 0.3, bottom - s * 0.05);
        strokeWith(cr, darker(v.body, 0.15), lw * 0.7);
    }
    leafTuft(cr, cx, ccy - ry * 1.4, s * 0.5, v.leaf);
    if (v.has(Horns)) {
        for (int k = -1; k <= 1; k += 2) {
            // Each horn is a triangle with its base on the onion's shoulder and its tip at 0.7rx,
            // above and between the base corners. The onion is already painted, so the whole
            // triangle shows in front of it.
            cairo_move_to(cr, cx + k * rx * 0.45, ccy - ry * 0.75);
            cairo_line_to(cr, cx + k * rx * 0.7, ccy - ry * 1.35);
            cairo_line_to(cr, cx + k * rx * 0.8, ccy - ry * 0.6);
            cairo_close_path(cr);
            fillStroke(cr, hex("#fff0c8"), hex("#a08040"), lw * 0.7);
        }
    }
    return bulbFace(v.at, {rx, ry, ccy});
}

FaceSpot paintMushroom(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    // Arms doesn't add arms in this painter; it asks for the thick stem. The face radius follows
    // the stem width: 0.135s on a normal stem and 0.195s on a thick one.
    double capR = s * 0.36, stemW = v.has(Arms) ? s * 0.26 : s * 0.18;
    double capY = cy - s * 0.08;
    if (v.has(Legs)) {  // a jellyfish's trailing strands
        setColor(cr, lighter(v.body, 0.4), 0.9);
        cairo_set_line_width(cr, lw * 1.5);
        // The strands start just above the rim of the cap and are painted first, so the stem
        // covers the middle ones and the cap hides their upper ends.
        for (int k = -3; k <= 3; ++k) {
            cairo_move_to(cr, cx + k * s * 0.08, capY + s * 0.05);
            cairo_curve_to(cr, cx + k * s * 0.1 + s * 0.04, capY + s * 0.2, cx + k * s * 0.1 - s * 0.04,
                           capY + s * 0.3, cx + k * s * 0.1, bottom - s * 0.06);
            cairo_stroke(cr);
        }
    }
    // The stem begins at capY, inside the cap that is painted next. This overlap closes the joint,
    // so the stem must stay before the cap.
    roundRect(cr, cx - stemW / 2, capY, stemW, bottom - capY - s * 0.03, stemW * 0.4);
    outline(cr, v.leaf, lw);
    cairo_move_to(cr, cx - capR, capY + s * 0.06);
    cairo_curve_to(cr, cx - capR, capY - capR * 1.1, cx + capR, capY - capR * 1.1, cx + capR,
                   capY + s * 0.06);
    cairo_curve_to(cr, cx + capR * 0.5, capY + s * 0.1, cx - capR * 0.5, capY + s * 0.1, cx - capR,
                   capY + s * 0.06);
    outline(cr, v.body, lw);
    if (v.has(Dots)) {
        for (int k = 0; k < 5; ++k) {
            // Angles from 1.15 to 1.83 times pi have a negative sine, which is upwards here. The
            // five dots therefore run in an arc from left to right over the upper part of the cap,
            // the third one almost at its crest.
            double a = M_PI * (1.15 + k * 0.17);
            ellipse(cr, cx + std::cos(a) * capR * 0.62, capY - s * 0.02 + std::sin(a) * capR * 0.55, s * 0.04,
                    s * 0.035);
        }
        fillWith(cr, v.leaf);
    }
    if (v.has(Stripes)) {
        for (int k = -2; k <= 2; ++k) {
            segment(cr, cx + k * capR * 0.35, capY + s * 0.05, cx + k * capR * 0.2, capY - capR * 0.7);
            strokeWith(cr, lighter(v.body, 0.45), s * 0.03);
        }
    }
    if (v.has(Glow)) {
        // These two sparkles are the painter's share of Glow. The soft light behind the mushroom
        // comes from drawVegetable before the painter runs.
        star(cr, cx + capR * 0.8, capY - capR * 0.6, s * 0.06, s * 0.025, 4);
        star(cr, cx - capR * 0.9, capY - capR * 0.2, s * 0.04, s * 0.016, 4);
        fillWith(cr, kWhite, 0.9);
    }
    return {capY + s * 0.2, stemW * 0.75};
}

FaceSpot paintCluster(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    for (int k = -2; k <= 2; ++k) {
        // The middle mushroom is the tallest and its neighbours step down by 0.08s: cap heights
        // are cy - 0.2s, cy - 0.12s and cy - 0.04s from the middle outwards. In this family
        // Stripes selects thin stems with small caps.
        double x = cx + k * s * 0.13, top = cy - s * 0.2 + std::abs(k) * s * 0.08;
        double stemW = v.has(Stripes) ? s * 0.04 : s * 0.07;
        roundRect(cr, x - stemW / 2, top, stemW, bottom - top - s * 0.03, stemW / 2);
        outline(cr, lighter(v.body, 0.3), lw * 0.6);
        double r = v.has(Stripes) ? s * 0.05 : s * 0.09;
        ellipse(cr, x, top, r, r * 0.75);
        outline(cr, k == 0 ? v.body : darker(v.body, 0.1), lw * 0.8);
    }
    // This block is painted over the stems as a common base and gives the face a plain ground. It
    // reaches from cy + 0.02s to cy + 0.22s, and the face is centred on it at cy + 0.12s.
    roundRect(cr, cx - s * 0.22, cy + s * 0.02, s * 0.44, s * 0.2, s * 0.08);
    outline(cr, lighter(v.body, 0.2), lw);
    return {cy + s * 0.12, s * 0.16};
}

FaceSpot paintCactus(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    // Dots selects the wide, low barrel shape here and draws no dots. Body width, top, face height
    // and face radius all follow from this choice.
    bool round = v.has(Dots);
    double w = round ? s * 0.34 : s * 0.22, top = round ? cy - s * 0.12 : cy - s * 0.35;
    if (v.has(Arms)) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int side = -1; side <= 1; side += 2) {
            // Each arm starts at 0.9w, just inside the trunk that is painted afterwards, so the
            // joint is covered. It goes out to 1.6w and then turns up, and the round joins set
            // above soften that elbow.
            cairo_move_to(cr, cx + side * w * 0.9, cy + s * 0.05);
            cairo_line_to(cr, cx + side * w * 1.6, cy + s * 0.05);
            cairo_line_to(cr, cx + side * w * 1.6, cy - s * 0.16);
            casedStroke(cr, darker(v.body, 0.45), s * 0.12, v.body, s * 0.085);
        }
    }
    roundRect(cr, cx - w, top, w * 2, bottom - top - s * 0.03, w);
    outline(cr, v.body, lw);
    for (int k = -1; k <= 1; k += 2) {
        segment(cr, cx + k * w * 0.5, top + w * 0.5, cx + k * w * 0.5, bottom - s * 0.08);
        strokeWith(cr, darker(v.body, 0.2), lw * 0.7);
    }
    for (int k = 0; k < 10; ++k) {  // spines, keeping clear of the face
        // Spines are spread over 0.9w to either side and from top + 0.05s to bottom - 0.1s. A
        // spine that falls near the face is dropped after both random numbers are taken, so the
        // remaining ones keep their places.
        double x = cx + (unit(v.seed) - 0.5) * w * 1.8,
               y = top + s * 0.05 + unit(v.seed) * (bottom - top - s * 0.15);
        if (std::abs(x - cx) < w * 0.6 && std::abs(y - (cy + s * 0.08)) < s * 0.12) continue;
        // Two short crossing strokes make one plus-shaped spine. All spines collect in one path,
        // which is stroked once after the loop.
        segment(cr, x - s * 0.015, y, x + s * 0.015, y);
        segment(cr, x, y - s * 0.015, x, y + s * 0.015);
    }
    strokeWith(cr, v.leaf, lw * 0.6);
    if (v.has(Crown)) {  // a flower on top
        // Six petals stand 60 degrees apart round the top of the trunk. Their radius of 0.055s is
        // close to their distance of 0.06s from the middle, so they overlap, and the yellow centre
        // then covers the place where they meet.
        for (int k = 0; k < 6; ++k) {
            double a = k * M_PI / 3;
            ellipse(cr, cx + std::cos(a) * s * 0.06, top + std::sin(a) * s * 0.06, s * 0.055, s * 0.055);
        }
        outline(cr, v.leaf, lw * 0.6);
        ellipse(cr, cx, top, s * 0.035, s * 0.035);
        fillWith(cr, hex("#ffe060"));
    }
    return {round ? cy + s * 0.12 : cy + s * 0.05, w * 0.75};
}

FaceSpot paintAloe(cairo_t* cr, Veg& v) {  // a fan of pointed leaves round a squat base
    const auto [cx, cy, s, bottom, lw] = v.at;
    for (int k = -3; k <= 3; ++k) {
        cairo_save(cr);
        // The origin moves to the foot of the plant, so the seven leaves share one root and the
        // turn swings them out to 0.84 radians on either side. Translate must come before rotate,
        // or the root itself would swing.
        cairo_translate(cr, cx, bottom - s * 0.05);
        cairo_rotate(cr, k * 0.28);
        cairo_move_to(cr, -s * 0.07, 0);
        cairo_curve_to(cr, -s * 0.08, -s * 0.3, -s * 0.02, -s * 0.5, 0, -s * 0.62);
        cairo_curve_to(cr, s * 0.02, -s * 0.5, s * 0.08, -s * 0.3, s * 0.07, 0);
        cairo_close_path(cr);
        // The path keeps its turned shape after the restore, since cairo doesn't save the path
        // with the rest of the state. Restoring before the outline is painted puts the next leaf
        // back in an unturned frame.
        cairo_restore(cr);
        outline(cr, k % 2 ? v.body : lighter(v.body, 0.12), lw * 0.8);
    }
    roundRect(cr, cx - s * 0.24, cy, s * 0.48, s * 0.26, s * 0.1);
    outline(cr, darker(v.body, 0.05), lw);
    return {cy + s * 0.13, s * 0.17};
}

FaceSpot paintSeaweed(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    int fronds = v.has(Arms) ? 7 : 5;
    for (int k = 0; k < fronds; ++k) {
        // t places the fronds evenly from -1 on the left to 1 on the right: with five fronds the
        // values are -1, -0.5, 0, 0.5 and 1. Arms asks for seven fronds, and Stripes below for
        // broader ones.
        double t = fronds == 1 ? 0 : (k - (fronds - 1) / 2.0) / ((fronds - 1) / 2.0);
        // Fronds start close together, within 0.2s of the middle, and spread to 0.38s at the tips.
        // The outer tips also end 0.12s lower than the middle one, which rounds off the top of the
        // clump.
        double x0 = cx + t * s * 0.2, x1 = cx + t * s * 0.38;
        double top = cy - s * 0.42 + std::abs(t) * s * 0.12;
        double fw = v.has(Stripes) ? s * 0.07 : s * 0.05;
        cairo_move_to(cr, x0 - fw, bottom - s * 0.04);
        cairo_curve_to(cr, x0 - fw * 3, cy, x1 + fw * 2, cy - s * 0.1, x1 - fw * 0.2, top);
        cairo_curve_to(cr, x1 + fw * 4, cy - s * 0.1, x0 + fw * 2, cy, x0 + fw, bottom - s * 0.04);
        cairo_close_path(cr);
        outline(cr, k % 2 ? v.body : lighter(v.body, 0.15), lw * 0.7);
    }
    // A bulge in front of the fronds gives the face an even ground; it covers their lower middle
    // part and must be painted after them.
    ellipse(cr, cx, cy + s * 0.18, s * 0.22, s * 0.2);
    outline(cr, lighter(v.body, 0.1), lw);
    return {cy + s * 0.18, s * 0.17};
}

FaceSpot paintFlower(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    double headY = cy - s * 0.1;
    stalk(cr, v.at, headY, 0.1, 0.14, 0.1, 0.04);
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        // A dy of 0 turns each petal about its own centre. As the angle is also the petal's
        // direction from the middle, its long side points outwards. The disc painted afterwards
        // hides the inner ends and the top of the stalk.
        turnedEllipse(cr, cx + std::cos(a) * s * 0.2, headY + std::sin(a) * s * 0.2, a, 0, s * 0.13,
                      s * 0.08);
        outline(cr, k % 2 ? v.body : lighter(v.body, 0.2), lw * 0.8);
    }
    ellipse(cr, cx, headY, s * 0.19, s * 0.19);
    outline(cr, hex("#ffe890"), lw);
    if (v.has(Stars)) {
        star(cr, cx - s * 0.36, headY - s * 0.3, s * 0.05, s * 0.02, 5);
        star(cr, cx + s * 0.38, headY - s * 0.26, s * 0.04, s * 0.016, 5);
        star(cr, cx + s * 0.32, headY + s * 0.28, s * 0.035, s * 0.014, 5);
        fillWith(cr, hex("#fff8a0"));
    }
    return {headY, s * 0.16};
}

// Tall vegetables (stalks, trunks, cobs) share one width and top.
constexpr double kTallHalfWidth = 0.18, kTallTop = 0.4;

FaceSpot paintTall(cairo_t* cr, Veg& v) {
    const auto [cx, cy, s, bottom, lw] = v.at;
    double w = s * kTallHalfWidth, top = cy - s * kTallTop;
    // A copy, because the banana tree uses the row's body colour for its fruit and then switches
    // to a trunk colour. Joints and twigs further down must take their shade from this copy and
    // not from v.body.
    Rgb body = v.body;
    if (v.has(Crown)) {  // banana tree: leaves fanning out of the top, a bunch below, a paler trunk
        for (int k = -2; k <= 2; ++k) {
            turnedEllipse(cr, cx, top + s * 0.05, k * 0.55, -s * 0.12, s * 0.07, s * 0.18);
            outline(cr, v.leaf, lw * 0.7);
        }
        for (int k = 0; k < 3; ++k) {
            ellipse(cr, cx + s * 0.12 + k * s * 0.04, top + s * 0.22 + k * s * 0.05, s * 0.05, s * 0.025);
            outline(cr, body, lw * 0.5);
        }
        body = hex("#a8c070");
    }
    roundRect(cr, cx - w, top, w * 2, bottom - top - s * 0.05, w * 0.6);
    outline(cr, body, lw);
    if (v.has(Stripes)) {  // joints, and a twig out of each
        for (int k = 1; k < 5; ++k) {
            // The joints cut the height into five equal parts. From top to bottom is 0.9s, so they
            // are 0.18s apart. The loop runs from 1 to 4 and leaves out both ends.
            double y = top + k * (bottom - top) / 5;
            segment(cr, cx - w, y, cx + w, y);
        }
        strokeWith(cr, darker(body, 0.35), lw);
        // A second loop over the same heights, because the twigs have another colour and width.
        // The joints have to be stroked before the twigs are added to the path.
        for (int k = 1; k < 5; ++k) {
            double y = top + k * (bottom - top) / 5;
            for (int side = -1; side <= 1; side += 2)
                segment(cr, cx + side * w, y, cx + side * w * 1.8, y - s * 0.08);
        }
        strokeWith(cr, v.leaf, lw * 1.2);
    }
    if (v.has(Arms)) {  // leaves up the stalk and a curling tip
        for (int k = 0; k < 4; ++k) {
            double y = top + s * 0.1 + k * s * 0.16;
            // Leaves alternate, starting on the left, and step down by 0.16s from just below the
            // top.
            int side = k % 2 ? 1 : -1;
            ellipse(cr, cx + side * w * 1.7, y, s * 0.1, s * 0.05);
            outline(cr, v.leaf, lw * 0.6);
        }
        cairo_move_to(cr, cx, top);
        cairo_curve_to(cr, cx + s * 0.1, top - s * 0.05, cx + s * 0.12, top + s * 0.02, cx + s * 0.06,
                       top + s * 0.04);
        strokeWith(cr, darker(body, 0.3), lw);
    }
    if (v.has(Stars)) {  // jewels on the branch
        const char* jewels[] = {"#e84a6a", "#4ab8e8", "#f8f8f8", "#60d060", "#f0a020"};
        for (int k = 0; k < 5; ++k) {
            // The jewels alternate sides as well, and each hangs 0.2w further out than the one
            // before: the first is 1.3w to the left and the last 2.1w. The loop count must match
            // the number of colours in the list above.
            double x = cx + (k % 2 ? 1 : -1) * w * (1.3 + 0.2 * k), y = top + s * 0.05 + k * s * 0.12;
            segment(cr, cx, y + s * 0.04, x, y);
            strokeWith(cr, darker(body, 0.3), lw);
            ellipse(cr, x, y, s * 0.045, s * 0.045);
            outline(cr, hex(jewels[k]), lw * 0.6);
        }
    }
    return {cy + s * 0.05, w * 0.85};
}

FaceSpot paintBambooShoot(cairo_t* cr, Veg& v) {  // a cone of husks
    const auto [cx, cy, s, bottom, lw] = v.at;
    double w = s * kTallHalfWidth, top = cy - s * kTallTop;
    cairo_move_to(cr, cx, top - s * 0.02);
    cairo_curve_to(cr, cx + w * 1.4, cy, cx + w * 1.8, bottom, cx + w * 1.6, bottom - s * 0.04);
    cairo_line_to(cr, cx - w * 1.6, bottom - s * 0.04);
    cairo_curve_to(cr, cx - w * 1.8, bottom, cx - w * 1.4, cy, cx, top - s * 0.02);
    outline(cr, v.body, lw);
    for (int k = 1; k < 4; ++k) {
        double y = top + k * s * 0.2;
        // The husk lines widen with the cone, reaching 0.7w, 1.0w and 1.3w from the middle as they
        // go down in steps of 0.2s. Each peaks in the centre, like overlapping sheaths.
        cairo_move_to(cr, cx - w * (0.4 + k * 0.3), y + s * 0.05);
        cairo_line_to(cr, cx, y);
        cairo_line_to(cr, cx + w * (0.4 + k * 0.3), y + s * 0.05);
        strokeWith(cr, darker(v.body, 0.25), lw * 0.7);
    }
    return {cy + s * 0.15, s * 0.17};
}

FaceSpot paintCorn(cairo_t* cr, Veg& v) {  // husk leaves around a yellow cob
    const auto [cx, cy, s, bottom, lw] = v.at;
    double w = s * kTallHalfWidth, top = cy - s * kTallTop;
    roundRect(cr, cx - w, top, w * 2, bottom - top - s * 0.05, w);
    outline(cr, v.body, lw);
    cairo_save(cr);
    // The cob's shape serves as a clip for the grid of kernels, which is laid out as a plain
    // rectangle. Eight columns of 0.05s are a little wider than the cob's 0.36s, and the clip
    // trims them along with the corners. It is lifted again before the husks, which reach beyond
    // the cob.
    roundRect(cr, cx - w, top, w * 2, bottom - top - s * 0.05, w);
    cairo_clip(cr);
    for (double y = top; y < bottom; y += s * 0.05)
        for (double x = cx - w; x < cx + w; x += s * 0.05)
            ellipse(cr, x + s * 0.025, y + s * 0.025, s * 0.018, s * 0.018);
    fillWith(cr, darker(v.body, 0.12));
    cairo_restore(cr);
    for (int side = -1; side <= 1; side += 2) {
        // Both husks start and end at the same point at the foot of the cob, so they wrap it from
        // below and leave the middle free for the face.
        cairo_move_to(cr, cx, bottom - s * 0.05);
        cairo_curve_to(cr, cx + side * w * 2.2, cy + s * 0.2, cx + side * w * 1.6, cy - s * 0.1,
                       cx + side * w * 0.9, cy - s * 0.2);
        cairo_curve_to(cr, cx + side * w * 1.2, cy, cx + side * w * 0.5, cy + s * 0.25, cx,
                       bottom - s * 0.05);
        outline(cr, v.leaf, lw * 0.7);
    }
    return {cy - s * 0.05, w * 0.85};
}

FaceSpot paintMouth(cairo_t* cr, Veg& v) {  // a pod on a stalk with open, toothed jaws
    const auto [cx, cy, s, bottom, lw] = v.at;
    double rx = s * 0.3, top = cy - s * 0.25;
    stalk(cr, v.at, cy, 0.16, 0.12, 0.14, 0.05);
    ellipse(cr, cx, top + s * 0.22, rx, s * 0.24);
    outline(cr, v.body, lw);
    // This flat ellipse is the open mouth, drawn over the upper part of the pod in the leaf
    // colour. At 0.8rx it is narrower than the pod, so a rim of the pod shows round it.
    ellipse(cr, cx, top + s * 0.05, rx * 0.8, s * 0.08);
    fillStroke(cr, v.leaf, darker(v.body, 0.4), lw);
    for (int k = -3; k <= 3; ++k) {
        // Seven teeth stand 0.2rx apart, the outer ones 0.6rx from the middle and so within the
        // mouth's width. Each is a triangle pointing down from the upper lip.
        double x = cx + k * rx * 0.2;
        cairo_move_to(cr, x - s * 0.02, top + s * 0.01);
        cairo_line_to(cr, x, top + s * 0.07);
        cairo_line_to(cr, x + s * 0.02, top + s * 0.01);
        cairo_close_path(cr);
    }
    fillWith(cr, kWhite);
    // The dots are centred on the lower pod, near the face, so the clear zone in dotsIn keeps them
    // off its middle.
    if (v.has(Dots))
        dotsIn(cr, cx, top + s * 0.3, rx * 0.9, s * 0.16, lighter(v.body, 0.3), v.seed, s * 0.02);
    return {top + s * 0.26, s * 0.17};
}

FaceSpot paintStump(cairo_t* cr, Veg& v) {  // a cut trunk with rings and one new shoot
    const auto [cx, cy, s, bottom, lw] = v.at;
    double w = s * 0.36, top = cy - s * 0.05;
    cairo_move_to(cr, cx - w, top);
    cairo_line_to(cr, cx - w * 1.05, bottom - s * 0.08);
    cairo_line_to(cr, cx - w * 1.3, bottom - s * 0.03);
    cairo_line_to(cr, cx + w * 1.3, bottom - s * 0.03);
    cairo_line_to(cr, cx + w * 1.05, bottom - s * 0.08);
    cairo_line_to(cr, cx + w, top);
    cairo_close_path(cr);
    outline(cr, v.body, lw);
    // The cut face is painted over the straight top edge of the trunk, which turns the flat shape
    // into a cylinder. Its half width is the trunk's w, so the two edges meet at the sides.
    ellipse(cr, cx, top, w, s * 0.08);
    outline(cr, hex("#e8c890"), lw);
    ellipse(cr, cx, top, w * 0.6, s * 0.05);
    strokeWith(cr, hex("#c09a60"), lw * 0.6);
    ellipse(cr, cx, top, w * 0.25, s * 0.02);
    // No colour or width is given here: this inner ring takes whatever the context holds after the
    // stroke before it, so a call that changes either must not be put between them.
    cairo_stroke(cr);
    // The shoot starts on the cut face, right of the middle, and is drawn after the rings so that
    // it stands in front of them. The single leaf covers its tip.
    cairo_move_to(cr, cx + w * 0.5, top - s * 0.02);
    cairo_curve_to(cr, cx + w * 0.6, top - s * 0.2, cx + w * 0.9, top - s * 0.2, cx + w * 0.9,
                   top - s * 0.25);
    strokeWith(cr, darker(v.body, 0.2), lw * 1.5);
    ellipse(cr, cx + w * 0.95, top - s * 0.28, s * 0.07, s * 0.035);
    outline(cr, v.leaf, lw * 0.6);
    return {cy + s * 0.2, s * 0.2};
}

FaceSpot paintGrapes(cairo_t* cr, Veg& v) {  // beads crowded along a stem
    const auto [cx, cy, s, bottom, lw] = v.at;
    cairo_move_to(cr, cx, bottom - s * 0.04);
    cairo_curve_to(cr, cx - s * 0.05, cy, cx + s * 0.05, cy - s * 0.2, cx, cy - s * 0.4);
    strokeWith(cr, v.leaf, s * 0.04);
    for (int k = 0; k < 26; ++k) {
        double t = k / 25.0, y = cy - s * 0.38 + t * s * 0.7;
        // The bunch is narrow at both ends and widest halfway: beads lie within 0.08s of the stem
        // at t = 0 and t = 1, and within 0.26s at t = 0.5. The height follows from k, so just the
        // sideways place is random.
        double spread = s * (0.08 + 0.18 * std::sin(t * M_PI));
        double x = cx + (unit(v.seed) - 0.5) * 2 * spread;
        ellipse(cr, x, y, s * 0.05, s * 0.05);
        // Every third bead, starting with the first, is lighter, which keeps neighbours apart
        // where they overlap.
        outline(cr, k % 3 ? v.body : lighter(v.body, 0.2), lw * 0.5);
    }
    // A large bead in front of the crowd carries the face, so the random places of the small ones
    // can't disturb it.
    ellipse(cr, cx, cy + s * 0.05, s * 0.2, s * 0.17);
    outline(cr, lighter(v.body, 0.1), lw);
    return {cy + s * 0.05, s * 0.16};
}

struct VegLook {
    // Colours stay as text in the table, which lets it be constexpr; drawVegetable turns them into
    // Rgb for each picture.
    VegPainter paint;
    const char* body;
    const char* leaf;
    int extra;
};

// One row per vegetable id, following the vegetable names of the text table.
constexpr VegLook kVeg[] = {
    {paintRoot, "#f6f2e8", "#5cb04a", None},            // daikon
    {paintRoot, "#fbe8ec", "#5cb04a", Legs},            // sexy daikon
    {paintRoot, "#eef4fb", "#3a9ad8", Stripes},         // swift daikon
    {paintTall, "#a8c060", "#6a8a30", Stripes},         // horsetail
    {paintAloe, "#7cc48a", "#4a9a5a", None},            // aloe
    {paintStump, "#a8703c", "#6cb04a", None},           // big stump
    {paintBerry, "#e83c4a", "#4aa040", None},           // strawberry
    {paintMouth, "#8cc050", "#c0405a", None},           // pitcher plant
    {paintCluster, "#e8d8b8", "#8a6a4a", None},         // shimeji
    {paintMushroom, "#ffe45a", "#fff6c0", Glow},        // shining mushroom
    {paintMushroom, "#e8382c", "#fff6e7", Dots},        // polka dot mushroom
    {paintMushroom, "#9a6ad0", "#f0e0ff", Stripes},     // striped mushroom
    {paintMushroom, "#6a3a9a", "#a8e04a", Dots},        // poisonous-looking mushroom
    {paintMushroom, "#8ad0f0", "#d8f4ff", Legs},        // jellyfish-y mushroom
    {paintRound, "#c8945a", "#7a5a30", Dots},           // potato
    {paintGrapes, "#58c070", "#2a8a48", None},          // sea grapes
    {paintRound, "#e0b888", "#8a6a4a", Dots},           // may queen
    {paintCactus, "#a0d870", "#6aa040", None},          // cactoid
    {paintCactus, "#50a860", "#f0f0f0", Arms},          // cactus
    {paintCactus, "#60c070", "#f05a8a", Arms | Crown},  // cheerful cactus
    {paintSeaweed, "#3a7a4a", "#2a5a38", None},         // wakame
    {paintSeaweed, "#d04a4a", "#a03030", None},         // red algae
    {paintRoot, "#f28a2a", "#4aa040", None},            // carrot
    {paintRoot, "#f07a1a", "#4aa040", Arms},            // carrot being
    {paintTall, "#5ab84a", "#3a8a30", Arms},            // beanstalk
    {paintRound, "#f8a020", "#4aa040", None},           // mandarin orange
    {paintRound, "#3a9a48", "#1e6a2e", Stripes},        // watermelon
    {paintFlower, "#e8383c", "#4aa040", None},          // red flower
    {paintFlower, "#f8d030", "#4aa040", None},          // yellow flower
    {paintFlower, "#f890b8", "#4aa040", None},          // pink flower
    {paintFlower, "#4a8ae0", "#4aa040", None},          // blue flower
    {paintFlower, "#9a5ad0", "#4aa040", None},          // purple flower
    {paintFlower, "#40d8d0", "#3050a0", Stars},         // space flower
    {paintRoot, "#c8a070", "#4a8a3a", Arms | Legs},     // mandrake
    {paintRoot, "#f8f8f8", "#4a8a3a", Arms | Legs},     // nuvo mandrake
    {paintTall, "#f0d040", "#4ab04a", Crown},           // banana tree
    {paintCorn, "#f8d838", "#8ac050", None},            // corn
    {paintTall, "#e8c050", "#e05a8a", Stars},           // jeweled branch of horai
    {paintRound, "#b8844a", "#7a5a30", Crown | Dots},   // king potato
    {paintOnion, "#e8b060", "#8ac050", None},           // onion
    {paintMouth, "#60a040", "#e84a4a", Dots},           // carnivorous plant
    {paintOnion, "#e8604a", "#8ac050", Horns},          // oni-on
    {paintOnion, "#f0c070", "#8ac050", Arms},           // onion being
    {paintOnion, "#f4f0e8", "#a0c080", Stripes},        // garlic
    {paintBambooShoot, "#c8905a", "#e8d8a0", None},     // bamboo shoot
    {paintRoot, "#a04a7a", "#4aa040", None},            // sweet potato
    {paintMouth, "#9a4ab0", "#f0e040", Dots},           // man-eating plant
    {paintRoot, "#8a3a4a", "#4aa040", Steam},           // roasted sweet potato
    {paintSeaweed, "#5aa848", "#3a8a30", Arms},         // fern
    {paintCluster, "#f8f4e0", "#e0d0a0", Stripes},      // enoki
    {paintMushroom, "#d8c8a0", "#f4eedc", Arms},        // eryngii
    {paintCactus, "#58b068", "#f878a8", Crown},         // cactus flower
    {paintCactus, "#70c070", "#f0f0f0", Dots},          // round cactus
    {paintSeaweed, "#7a3a8a", "#5a2a6a", None},         // purple seaweed
    {paintSeaweed, "#6a5a30", "#4a3a20", Stripes},      // kombu
};
// Counted from the table itself, so the check below fails the build when a row is added or lost.
// It can't notice two rows that changed places, and the row number is the vegetable's id.
constexpr int kVegCount = static_cast<int>(std::size(kVeg));
static_assert(kVegCount == 55, "one row per vegetable name of the text table");

}  // namespace

void drawVegetable(cairo_t* cr, int id, double cx, double cy, double size, Mood mood) {
    // Any id finds a row, negative ones included: 55 gives row 0, and -1 gives -1 + 55 = 54, the
    // last row. The second remainder is needed for ids that aren't negative.
    const VegLook& look = kVeg[((id % kVegCount) + kVegCount) % kVegCount];
    const double s = size;
    // The seed comes from the id as passed in, before wrapping. Ids 0 and 55 share a row but would
    // scatter their details differently. v isn't const because some painters advance its seed.
    Veg v{{cx, cy, s, cy + s / 2, s * 0.02},
          hex(look.body),
          hex(look.leaf),
          look.extra,
          77u + static_cast<unsigned>(id) * 7919u};
    cairo_save(cr);
    // A soft shadow so every vegetable stands on the ground.
    ellipse(cr, cx, v.at.bottom - s * 0.03, s * 0.3, s * 0.04);
    fillWith(cr, Rgb{0, 0, 0}, 0.15);
    // The order is shadow, glow, body, face. The glow goes over the shadow and stays behind the
    // vegetable.
    if (v.has(Glow)) glow(cr, cx, cy, s * 0.1, s * 0.5, Rgb{1, 1, 0.6}, 0.8);
    const FaceSpot spot = look.paint(cr, v);
    face(cr, cx, spot.y, spot.r, mood);
    cairo_restore(cr);
}

// ------------------------------------------------------------------ the pair

namespace {

struct StyleLook {
    // The dress colour is shared: nuvo wears it as a scarf, so the two match within a style.
    // accent colours the hem and bow on tivvy and the disc of drawPairHead.
    const char* tivvyDress;
    const char* tivvyHair;
    const char* nuvoBody;
    const char* accent;
};

// Style 0 is the everyday look; the later styles are the clothes bought with levels.
const StyleLook kStyles[5] = {
    {"#f06a5a", "#6a3a2a", "#fff8f0", "#f8d040"}, {"#4a90e0", "#3a2a20", "#e8f4ff", "#ffffff"},
    {"#58b858", "#a0602a", "#f0fff0", "#f0a030"}, {"#9a5ad0", "#2a2030", "#f4ecff", "#f878b8"},
    {"#f0c030", "#d84a2a", "#fff8d8", "#e83a3a"},
};

void tivvy(cairo_t* cr, const StyleLook& st, double x, double ground, double s, Pose pose, int frame,
           bool gray) {
    // Colours that pass through c turn gray when a gray figure is wanted. A new part given its
    // colour directly would stay coloured in that case.
    auto c = [&](const char* h) { return gray ? grayOf(hex(h)) : hex(h); };
    // The origin is on the ground between the feet, so a positive turn keeps the feet in place and
    // carries the head to the right. At 0.22 radians the head moves about 0.1s.
    double lean = pose == Pose::Pull ? 0.22 : 0.0;  // leaning back, away from the vegetable on the left
    // Odd frames lower the upper edge of the dress, the shoulders and the head by 0.015s. Hem,
    // hands and feet leave bob out, so the figure breathes without sliding on the ground.
    double bob = (frame % 2) * s * 0.015;
    cairo_save(cr);
    cairo_translate(cr, x, ground);
    cairo_rotate(cr, lean);
    double lw = s * 0.012;
    // legs
    for (int side = -1; side <= 1; side += 2) {
        // In even frames the swing cancels the legs' offset of 0.04s and both stand in the middle;
        // in odd frames it doubles the offset to 0.08s on each side. Two frames in turn make the
        // walk.
        double swing = pose == Pose::Walk ? side * (frame % 2 ? 1 : -1) * s * 0.04 : 0;
        roundRect(cr, side * s * 0.04 - s * 0.022 + swing, -s * 0.16, s * 0.044, s * 0.16, s * 0.02);
        fillStroke(cr, c("#f8dcc0"), c("#8a5a3c"), lw);
        ellipse(cr, side * s * 0.04 + swing, -s * 0.01, s * 0.04, s * 0.022);
        fillStroke(cr, c("#6a3a2a"), c("#3a2010"), lw);
    }
    // dress
    cairo_move_to(cr, -s * 0.06, -s * 0.36 + bob);
    cairo_line_to(cr, s * 0.06, -s * 0.36 + bob);
    // The hem lies at 0.14s and the legs reach up to 0.16s, so the dress, painted after them,
    // covers their upper ends.
    cairo_line_to(cr, s * 0.13, -s * 0.14);
    cairo_line_to(cr, -s * 0.13, -s * 0.14);
    cairo_close_path(cr);
    fillStroke(cr, c(st.tivvyDress), darker(c(st.tivvyDress), 0.4), lw);
    cairo_rectangle(cr, -s * 0.12, -s * 0.18, s * 0.24, s * 0.025);
    setColor(cr, c(st.accent));
    cairo_fill(cr);
    // arms: forward on the rope when pulling, swinging when walking
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // pulling, the hands hold the rope at waist height, well below the face
    double ax = pose == Pose::Pull ? -s * 0.2 : (pose == Pose::Walk ? s * 0.08 : s * 0.1);
    double ay = pose == Pose::Pull ? -s * 0.17 : -s * 0.2;
    cairo_move_to(cr, -s * 0.05, -s * 0.33 + bob);
    // When pulling, both arms end at the same point on the left, where the rope is; otherwise the
    // left hand mirrors the right one. The same choice is made in nuvo.
    cairo_line_to(cr, pose == Pose::Pull ? ax : -ax, ay);
    cairo_move_to(cr, s * 0.05, -s * 0.33 + bob);
    cairo_line_to(cr, ax, ay);
    setColor(cr, c("#f8dcc0"));
    cairo_set_line_width(cr, s * 0.035);
    cairo_stroke(cr);
    // head with hair and a bow
    double hy = -s * 0.46 + bob;
    // The head is built in layers: a full disc of hair, the smaller face on top that leaves a rim
    // of hair, and then the fringe across the forehead.
    ellipse(cr, 0, hy + s * 0.01, s * 0.115, s * 0.12);
    fillStroke(cr, c(st.tivvyHair), darker(c(st.tivvyHair), 0.4), lw);
    ellipse(cr, 0, hy + s * 0.02, s * 0.09, s * 0.085);
    fillStroke(cr, c("#fbe4cc"), c("#c08a6a"), lw * 0.6);
    cairo_move_to(cr, -s * 0.1, hy - s * 0.02);
    cairo_curve_to(cr, -s * 0.05, hy - s * 0.1, s * 0.05, hy - s * 0.1, s * 0.1, hy - s * 0.02);
    cairo_line_to(cr, s * 0.1, hy - s * 0.09);
    cairo_curve_to(cr, s * 0.05, hy - s * 0.14, -s * 0.05, hy - s * 0.14, -s * 0.1, hy - s * 0.09);
    cairo_close_path(cr);
    setColor(cr, c(st.tivvyHair));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        // Both halves of the bow start from the same point, right of the middle, and open to
        // either side. They are filled as one path.
        cairo_move_to(cr, s * 0.07, hy - s * 0.1);
        cairo_line_to(cr, s * 0.07 + side * s * 0.06, hy - s * 0.14);
        cairo_line_to(cr, s * 0.07 + side * s * 0.06, hy - s * 0.06);
        cairo_close_path(cr);
    }
    fillStroke(cr, c(st.accent), darker(c(st.accent), 0.4), lw * 0.6);
    // The features come last so that the fringe can't cover them, and inside the turned frame so
    // that they lean with the head.
    face(cr, 0, hy + s * 0.03, s * 0.075, pose == Pose::Pull ? Mood::Determined : Mood::Happy);
    cairo_restore(cr);
}

void nuvo(cairo_t* cr, const StyleLook& st, double x, double ground, double s, Pose pose, int frame,
          bool gray) {
    auto c = [&](const char* h) { return gray ? grayOf(hex(h)) : hex(h); };
    double lean = pose == Pose::Pull ? 0.28 : 0.0;
    // Odd frames press the figure down by 4 percent. Height and centre of the body shrink
    // together, so its lower edge stays about 0.02s above the ground while the head sinks by
    // roughly 0.014s.
    double squash = frame % 2 ? 0.96 : 1.0;
    cairo_save(cr);
    cairo_translate(cr, x, ground);
    cairo_rotate(cr, lean);
    double lw = s * 0.012;
    for (int side = -1; side <= 1; side += 2) {
        double swing = pose == Pose::Walk ? side * (frame % 2 ? 1 : -1) * s * 0.03 : 0;
        ellipse(cr, side * s * 0.06 + swing, -s * 0.02, s * 0.05, s * 0.03);
        fillStroke(cr, c(st.nuvoBody), c("#8a7a70"), lw);
    }
    // a round body with a big round head: Nuvo
    ellipse(cr, 0, -s * 0.17 * squash, s * 0.13, s * 0.15 * squash);
    fillStroke(cr, c(st.nuvoBody), c("#8a7a70"), lw);
    double hy = -s * 0.36 * squash;
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, side * s * 0.1, hy - s * 0.11, s * 0.035, s * 0.06);
        fillStroke(cr, c(st.nuvoBody), c("#8a7a70"), lw);
    }
    ellipse(cr, 0, hy, s * 0.15, s * 0.13);
    fillStroke(cr, c(st.nuvoBody), c("#8a7a70"), lw);
    // a scarf in the style's colour
    roundRect(cr, -s * 0.11, hy + s * 0.1, s * 0.22, s * 0.04, s * 0.02);
    setColor(cr, c(st.tivvyDress));
    cairo_fill(cr);
    roundRect(cr, s * 0.04, hy + s * 0.12, s * 0.04, s * 0.09, s * 0.02);
    // The hanging end of the scarf has no colour of its own and uses the one set for the band, so
    // the two fills must stay together.
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // pulling, both hands reach forward onto the rope, below the big head
    double ax = pose == Pose::Pull ? -s * 0.2 : s * 0.15;
    double ay = pose == Pose::Pull ? -s * 0.16 : -s * 0.2;
    // Both arms go into one path that is stroked wide and dark, then laid again and stroked
    // thinner in the body colour, because cairo_stroke clears the path. Doing both arms per pass
    // keeps one arm's dark edge from crossing the other where the hands meet. The edge left is
    // 0.0085s wide.
    cairo_move_to(cr, -s * 0.1, -s * 0.22);
    cairo_line_to(cr, pose == Pose::Pull ? ax : -ax, ay);
    cairo_move_to(cr, s * 0.1, -s * 0.22);
    cairo_line_to(cr, ax, ay);
    setColor(cr, c("#8a7a70"));
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
    setColor(cr, c(st.nuvoBody));
    cairo_set_line_width(cr, s * 0.028);
    cairo_move_to(cr, -s * 0.1, -s * 0.22);
    cairo_line_to(cr, pose == Pose::Pull ? ax : -ax, ay);
    cairo_move_to(cr, s * 0.1, -s * 0.22);
    cairo_line_to(cr, ax, ay);
    cairo_stroke(cr);
    face(cr, 0, hy + s * 0.01, s * 0.1, pose == Pose::Pull ? Mood::Determined : Mood::Happy);
    cairo_restore(cr);
}

}  // namespace

Pose poseOf(const std::string& name) {
    if (name == "pull") return Pose::Pull;
    if (name == "walk") return Pose::Walk;
    if (name == "detail") return Pose::Detail;
    // An unknown or empty name, or one in other letter case, falls back to waiting without any
    // message.
    return Pose::Wait;
}

void drawPair(cairo_t* cr, int style, double cx, double cy, double size, Pose pose, int frame,
              const std::string& variant, bool silhouette, double feet) {
    // Styles wrap round the five rows in the same way as vegetable ids: 5 gives style 0 and -1
    // gives style 4.
    const StyleLook& st = kStyles[((style % 5) + 5) % 5];
    // feet is a distance in drawing units up from the lower edge of the box, and a negative value
    // asks for the default of 4 percent. For cy 50 and size 100 the ground is at 96 by default, at
    // 90 for feet 10, and at 100 for feet 0, which is a real value.
    double ground = cy + size / 2 - (feet >= 0 ? feet : size * 0.04);
    cairo_save(cr);
    if (pose == Pose::Detail) {
        // Portraits: a, b and c are three moods of the same two.
        Pose p = variant == "b" ? Pose::Walk : (variant == "c" ? Pose::Pull : Pose::Wait);
        // In portrait b just tivvy hops, on odd frames, while nuvo stays on the ground.
        double hop = variant == "b" ? size * 0.04 * (frame % 2) : 0;
        // The portrait replaces Detail with one of the three other poses before the figures are
        // drawn, so tivvy and nuvo get a pose they have a stance for. It has no ground shadow and
        // is 5 percent larger.
        tivvy(cr, st, cx - size * 0.2, ground - hop, size * 1.05, p, frame, silhouette);
        nuvo(cr, st, cx + size * 0.2, ground, size * 1.05, p, frame, silhouette);
    } else {
        setColor(cr, Rgb{0, 0, 0}, 0.12);
        ellipse(cr, cx, ground, size * 0.4, size * 0.04);
        cairo_fill(cr);
        // Here nuvo is painted first, so tivvy is in front where they overlap; in the portraits
        // above it is the other way round. Both face the same way, with tivvy nearer to the
        // vegetable on the left.
        nuvo(cr, st, cx + size * 0.2, ground, size, pose, frame, silhouette);
        tivvy(cr, st, cx - size * 0.17, ground, size, pose, frame, silhouette);
    }
    cairo_restore(cr);
}

void drawTivvy(cairo_t* cr, int style, double x, double ground, double size, Pose pose, int frame) {
    // One figure without the shared shadow of drawPair, and always in colour. ground is the line
    // the feet stand on, not the centre of a box.
    tivvy(cr, kStyles[((style % 5) + 5) % 5], x, ground, size, pose, frame, false);
}

void drawNuvo(cairo_t* cr, int style, double x, double ground, double size, Pose pose, int frame) {
    nuvo(cr, kStyles[((style % 5) + 5) % 5], x, ground, size, pose, frame, false);
}

void drawPairHead(cairo_t* cr, int style, double cx, double cy, double size) {
    const StyleLook& st = kStyles[((style % 5) + 5) % 5];
    cairo_save(cr);
    // The disc with its border reaches 0.485 of the size from the centre, so the badge just fits a
    // square of side size.
    ellipse(cr, cx, cy, size * 0.46, size * 0.46);
    fillStroke(cr, hex(st.accent), darker(hex(st.tivvyDress), 0.2), size * 0.05);
    ellipse(cr, cx, cy + size * 0.02, size * 0.34, size * 0.34);
    fillStroke(cr, hex(st.tivvyHair), darker(hex(st.tivvyHair), 0.4), size * 0.02);
    ellipse(cr, cx, cy + size * 0.06, size * 0.26, size * 0.24);
    fillStroke(cr, hex("#fbe4cc"), hex("#c08a6a"), size * 0.02);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + size * 0.18, cy - size * 0.26);
        cairo_line_to(cr, cx + size * 0.18 + side * size * 0.14, cy - size * 0.36);
        cairo_line_to(cr, cx + size * 0.18 + side * size * 0.14, cy - size * 0.16);
        cairo_close_path(cr);
    }
    // The bow takes the dress colour here, because the accent it has on the full figure is already
    // the disc behind the head.
    fillStroke(cr, hex(st.tivvyDress), darker(hex(st.tivvyDress), 0.4), size * 0.015);
    face(cr, cx, cy + size * 0.08, size * 0.2, Mood::Happy);
    cairo_restore(cr);
}

void drawCat(cairo_t* cr, double cx, double cy, double size) {
    const double s = size, lw = s * 0.025;
    Rgb body = hex("#3a3050"), line = hex("#1a1428");
    cairo_save(cr);
    // the magic cat rides a broom with a witch's hat
    cairo_move_to(cr, cx - s * 0.45, cy + s * 0.2);
    cairo_line_to(cr, cx + s * 0.3, cy + s * 0.1);
    setColor(cr, hex("#8a5a2a"));
    cairo_set_line_width(cr, s * 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, cx + s * 0.28, cy + s * 0.1);
    cairo_line_to(cr, cx + s * 0.48, cy + s * 0.0);
    cairo_line_to(cr, cx + s * 0.48, cy + s * 0.2);
    cairo_close_path(cr);
    fillStroke(cr, hex("#e8c060"), hex("#a07a30"), lw);
    ellipse(cr, cx, cy + s * 0.08, s * 0.2, s * 0.15);
    fillStroke(cr, body, line, lw);
    // Ears, head, hat and eyes are all measured in hr from hy, so the head can be moved or scaled
    // with these two values alone. The tip of the hat is at hy - 2.4hr, which is cy - 0.6s, so the
    // picture needs more room above the centre than half its size.
    double hy = cy - s * 0.12, hr = s * 0.2;
    for (int side = -1; side <= 1; side += 2) {
        // The ears come before the head, whose ellipse covers their lower edges, and the hat then
        // goes over their tips.
        cairo_move_to(cr, cx + side * hr * 0.9, hy - hr * 0.2);
        cairo_line_to(cr, cx + side * hr * 0.8, hy - hr * 1.2);
        cairo_line_to(cr, cx + side * hr * 0.2, hy - hr * 0.8);
        cairo_close_path(cr);
        fillStroke(cr, body, line, lw);
    }
    ellipse(cr, cx, hy, hr * 1.1, hr * 0.95);
    fillStroke(cr, body, line, lw);
    cairo_move_to(cr, cx - hr * 1.3, hy - hr * 0.7);
    cairo_line_to(cr, cx + hr * 1.3, hy - hr * 0.7);
    cairo_line_to(cr, cx + hr * 0.2, hy - hr * 2.4);
    cairo_close_path(cr);
    fillStroke(cr, hex("#7a4ac0"), hex("#3a2060"), lw);
    cairo_rectangle(cr, cx - hr * 0.75, hy - hr * 1.0, hr * 1.5, hr * 0.22);
    setColor(cr, hex("#f8d040"));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        // The cat has its own eyes instead of those from face: a yellow ellipse and a narrow dark
        // one on the same centre. The pupil is almost as tall as the eye but about a third as
        // wide, which makes the slit.
        ellipse(cr, cx + side * hr * 0.4, hy + hr * 0.05, hr * 0.2, hr * 0.24);
        setColor(cr, hex("#f8e040"));
        cairo_fill(cr);
        ellipse(cr, cx + side * hr * 0.4, hy + hr * 0.05, hr * 0.07, hr * 0.2);
        setColor(cr, line);
        cairo_fill(cr);
    }
    setColor(cr, hex("#f8a0b0"));
    ellipse(cr, cx, hy + hr * 0.35, hr * 0.1, hr * 0.07);
    cairo_fill(cr);
    setColor(cr, Rgb{1, 1, 1}, 0.9);
    star(cr, cx - s * 0.35, cy - s * 0.3, s * 0.06, s * 0.025, 4);
    star(cr, cx + s * 0.36, cy - s * 0.22, s * 0.04, s * 0.016, 4);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen
