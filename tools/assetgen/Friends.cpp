// The friends: 30 small animals, each drawn from a table of parts (tail or wings, body, ears, head,
// what sits on the head) chosen by its kind of animal, plus the marks a few of them wear.
#include <cmath>
#include <string>

#include "tools/assetgen/Painters.h"

namespace assetgen {

namespace {

// The order here carries no meaning for drawing: partsOf searches kAnimalParts by value, so a new
// kind needs a row there or it is painted with the ghost's parts.
enum class Animal {
    Ghost,
    Squirrel,
    Chicken,
    Little,
    Monkey,
    Raccoon,
    Capybara,
    Dragon,
    Fox,
    Cat,
    Mouse,
    Horse,
    Squid,
    Pig,
    Alien
};

// Both colours are hex strings that drawFriend parses on each call. The belly colour does more
// than the belly: it also paints muzzles, the fox's tail tip, and the horse's tail and forelock.
struct FriendLook {
    Animal animal;
    const char* body;
    const char* belly;
};

// Index = friend id (0 unused), after the friends' names in the text table.
const FriendLook kFriends[31] = {
    {Animal::Little, "#ffffff", "#ffffff"},   {Animal::Ghost, "#f4f4ff", "#dcdcf8"},
    {Animal::Squirrel, "#c07840", "#f4dcc0"}, {Animal::Chicken, "#fafafa", "#f8e080"},
    {Animal::Little, "#6aa8f0", "#d8e8ff"},   {Animal::Little, "#f8f4ea", "#e8dcc8"},
    {Animal::Monkey, "#a0683a", "#f4d0a8"},   {Animal::Little, "#f8a040", "#ffe0b8"},
    {Animal::Raccoon, "#8a8078", "#e8e0d8"},  {Animal::Capybara, "#f0a0b8", "#f8d8e0"},
    {Animal::Dragon, "#5ac070", "#f0e890"},   {Animal::Fox, "#f08a30", "#fff4e8"},
    {Animal::Cat, "#f4f0e8", "#3a3030"},      {Animal::Mouse, "#b8b0b8", "#f4d8e0"},
    {Animal::Little, "#f8a0c8", "#ffe0f0"},   {Animal::Squirrel, "#f0c840", "#fff0c0"},
    {Animal::Chicken, "#f8b0c8", "#f8e080"},  {Animal::Horse, "#b0784a", "#5a3a28"},
    {Animal::Squid, "#f0806a", "#ffd0c0"},    {Animal::Capybara, "#b8885a", "#e0c098"},
    {Animal::Pig, "#f8b8c0", "#f890a0"},      {Animal::Squirrel, "#f090b0", "#ffe0ea"},
    {Animal::Little, "#a070d8", "#e8d8ff"},   {Animal::Chicken, "#90c0f0", "#f8e080"},
    {Animal::Cat, "#d8a060", "#f8e8d0"},      {Animal::Capybara, "#9a9a9a", "#d0d0d0"},
    {Animal::Alien, "#80e070", "#d0ffc8"},    {Animal::Little, "#70c870", "#d8f8d0"},
    {Animal::Squirrel, "#6aa0e0", "#dceaff"}, {Animal::Chicken, "#80d080", "#f8e080"},
    {Animal::Cat, "#3a3a48", "#f8f8f8"},
};

// One friend being painted: its colours, its pose and the heights every part is placed by, in a
// frame whose origin is the point between its feet (leaning, hopping).
struct Pal {
    // drawFriend fills this struct by position, so the order of the fields must match its
    // initialiser.
    cairo_t* cr;
    // The id as the caller passed it, before any wrapping into the table.
    int id;
    Animal animal;
    Rgb body, belly, line;
    bool silhouette, cheer;
    // Holds Wait or Walk in place of Detail by the time a part sees it.
    Pose pose;
    int frame;
    // s is the size of the whole friend and the unit for the body and limbs, while lw is the
    // outline width, s * 0.025.
    double s, lw;
    // Heights are negative because y grows downwards from the feet. Parts take a mutable Pal since
    // squidBody replaces headY and headR for whatever is painted after it.
    double bodyY, headY, headR;
    void fill(Rgb c) const { fillStroke(cr, c, line, lw); }
};

using PartPainter = void (*)(Pal& p);

// ---- behind the body: tails and wings

void squirrelTail(Pal& p) {
    // Both ends of this outline lie inside the round body, which is painted next and hides the
    // join. The other tails start inside it for the same reason, so a narrower body would expose
    // their roots.
    cairo_t* cr = p.cr;
    const double s = p.s;
    cairo_move_to(cr, s * 0.1, -s * 0.08);
    cairo_curve_to(cr, s * 0.5, -s * 0.1, s * 0.45, -s * 0.6, s * 0.22, -s * 0.55);
    cairo_curve_to(cr, s * 0.35, -s * 0.4, s * 0.3, -s * 0.2, s * 0.1, -s * 0.2);
    cairo_close_path(cr);
    p.fill(p.body);
}

void foxTail(Pal& p) {
    cairo_t* cr = p.cr;
    const double s = p.s;
    cairo_move_to(cr, s * 0.1, -s * 0.1);
    cairo_curve_to(cr, s * 0.45, -s * 0.05, s * 0.5, -s * 0.35, s * 0.38, -s * 0.42);
    cairo_curve_to(cr, s * 0.35, -s * 0.25, s * 0.25, -s * 0.2, s * 0.1, -s * 0.22);
    cairo_close_path(cr);
    p.fill(p.body);
    // The tip goes over the finished tail, centred just inside its end at (0.38, -0.42) of the
    // size.
    ellipse(cr, s * 0.38, -s * 0.38, s * 0.05, s * 0.05);
    p.fill(p.belly);
}

void thinTail(Pal& p) {  // cat, monkey, mouse
    cairo_t* cr = p.cr;
    const double s = p.s;
    cairo_move_to(cr, s * 0.12, -s * 0.1);
    cairo_curve_to(cr, s * 0.4, -s * 0.1, s * 0.3, -s * 0.45, s * 0.42, -s * 0.45);
    setColor(cr, p.line);
    // One path is stroked twice, wide in the line colour and then narrower in the fill colour,
    // which leaves a rim of 0.015 s on each side. At size 200 that is 14 wide, then 8, so a rim of
    // 3. The preserve call keeps the path for the second stroke.
    cairo_set_line_width(cr, s * 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, p.animal == Animal::Mouse ? hex("#f4b8c8") : p.body);
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
}

void ringedTail(Pal& p) {  // raccoon
    // Each ring overlaps the one before as it climbs right and up, and the middle one (k = 1) is
    // the dark one.
    for (int k = 0; k < 3; ++k) {
        ellipse(p.cr, p.s * 0.22 + k * p.s * 0.06, -p.s * 0.15 - k * p.s * 0.07, p.s * 0.08, p.s * 0.06);
        p.fill(k % 2 ? darker(p.body, 0.4) : p.body);
    }
}

void dragonWings(Pal& p) {
    cairo_t* cr = p.cr;
    const double s = p.s;
    for (int side = -1; side <= 1; side += 2) {
        // The wings are mirrored by side and start behind the body, so their inner ends are
        // covered later.
        cairo_move_to(cr, side * s * 0.1, -s * 0.3);
        cairo_line_to(cr, side * s * 0.42, -s * 0.5);
        cairo_line_to(cr, side * s * 0.36, -s * 0.32);
        cairo_line_to(cr, side * s * 0.4, -s * 0.22);
        cairo_close_path(cr);
        p.fill(darker(p.body, 0.15));
    }
    // The tail is a separate shape on the right, in the plain body colour so that it stands apart
    // from the darker wings.
    cairo_move_to(cr, s * 0.1, -s * 0.06);
    cairo_curve_to(cr, s * 0.35, -s * 0.02, s * 0.42, -s * 0.12, s * 0.46, -s * 0.22);
    cairo_line_to(cr, s * 0.3, -s * 0.12);
    cairo_close_path(cr);
    p.fill(p.body);
}

void horseTail(Pal& p) {
    cairo_t* cr = p.cr;
    const double s = p.s;
    cairo_move_to(cr, s * 0.14, -s * 0.2);
    cairo_curve_to(cr, s * 0.35, -s * 0.2, s * 0.35, -s * 0.05, s * 0.3, s * 0.0);
    // The belly colour serves as the hair colour here, matching the forelock in muzzleAndMane.
    setColor(cr, p.belly);
    cairo_set_line_width(cr, s * 0.06);
    cairo_stroke(cr);
}

void curlyTail(Pal& p) {  // pig
    // The arc stops at 1.6 pi, leaving the upper right of the loop open. The pig's wide body,
    // painted afterwards, covers part of its left side.
    cairo_arc(p.cr, p.s * 0.2, -p.s * 0.2, p.s * 0.04, 0, 1.6 * M_PI);
    setColor(p.cr, p.line);
    cairo_set_line_width(p.cr, p.lw);
    cairo_stroke(p.cr);
}

// ---- the body: feet and a round body with its belly, or a ghost's wavy hem

void roundBody(Pal& p) {
    cairo_t* cr = p.cr;
    const double s = p.s;
    const Animal a = p.animal;
    // The feet come before the body so that it overlaps their tops.
    for (int side = -1; side <= 1; side += 2) {
        // The feet swing in opposite directions. At size 200 they rest at -18 and 18; an even
        // walking frame brings them in to -8 and 8, an odd one spreads them to -28 and 28.
        double swing = p.pose == Pose::Walk ? side * (p.frame % 2 ? 1 : -1) * s * 0.05 : 0;
        Rgb foot = a == Animal::Chicken ? hex("#f0a020")
                                        : (a == Animal::Horse ? hex("#4a3020") : darker(p.body, 0.1));
        ellipse(cr, side * s * 0.09 + swing, -s * 0.04, s * 0.07, s * 0.05);
        // The foot colours are fixed or derived, so a silhouette has to replace them with the body
        // colour.
        p.fill(p.silhouette ? p.body : foot);
    }
    // The belly scales with this width, so the wide animals get a wider belly too.
    double bw = a == Animal::Capybara || a == Animal::Pig ? s * 0.22 : s * 0.17;
    ellipse(cr, 0, p.bodyY, bw, s * 0.17);
    p.fill(p.body);
    ellipse(cr, 0, p.bodyY + s * 0.03, bw * 0.6, s * 0.11);
    setColor(cr, p.belly);
    // Friend 12 has no belly patch, since its markings come from dappledPatches. Both places
    // depend on the same id and must change together.
    if (a != Animal::Cat || p.id != 12) cairo_fill(cr);
    // When the fill is skipped the belly ellipse is still the current path, and without this call
    // arms would stroke it along with its own lines.
    cairo_new_path(cr);
}

void ghostBody(Pal& p) {
    cairo_t* cr = p.cr;
    const double s = p.s;
    // The straight top edge at -0.3 s is mostly hidden by ghostHead, which hangs down over it.
    cairo_move_to(cr, -s * 0.2, p.bodyY - s * 0.1);
    cairo_line_to(cr, -s * 0.2, -s * 0.04);
    // Four scallops, each 0.1 s wide, run from -0.2 s to 0.2 s. Their ends sit at -0.04 s and
    // their control points at 0.02 s, which makes each one bulge downwards.
    for (int k = 0; k < 4; ++k)
        cairo_curve_to(cr, -s * 0.2 + k * s * 0.1 + s * 0.03, s * 0.02, -s * 0.2 + k * s * 0.1 + s * 0.07,
                       s * 0.02, -s * 0.1 + k * s * 0.1, -s * 0.04);
    cairo_line_to(cr, s * 0.2, p.bodyY - s * 0.1);
    cairo_close_path(cr);
    p.fill(p.body);
}

// arms: on the rope, swinging, or up in a cheer
void arms(Pal& p) {
    cairo_t* cr = p.cr;
    const double s = p.s;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Both arms go into one path, so the two strokes below outline and colour them together.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * s * 0.14, p.bodyY - s * 0.06);
        // Cheering is tested first and so wins over pulling. On odd frames the hands drop by 0.06
        // s while drawFriend lifts the whole friend by the same amount, so they stay level as the
        // body hops.
        if (p.cheer)
            cairo_line_to(cr, side * s * 0.26, p.bodyY - s * 0.32 + (p.frame % 2) * s * 0.06);
        else if (p.pose == Pose::Pull)
            cairo_line_to(cr, -s * 0.32, p.bodyY + s * 0.1 + side * s * 0.03);  // low, on the row's rope
        else
            cairo_line_to(cr, side * s * 0.24, p.bodyY + s * 0.06 + side * (p.frame % 2 ? 1 : -1) * s * 0.03);
    }
    // The wide dark stroke under a narrower one makes the outline, as in thinTail.
    setColor(cr, p.line);
    cairo_set_line_width(cr, s * 0.075);
    cairo_stroke_preserve(cr);
    setColor(cr, p.body);
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
}

// The squid has tentacles instead of feet, body and arms, and a tall mantle for a head.
void squidBody(Pal& p) {
    cairo_t* cr = p.cr;
    const double s = p.s;
    // Seven tentacles fan out: their roots are 0.06 s apart and their ends 0.1 s apart.
    for (int k = -3; k <= 3; ++k) {
        cairo_move_to(cr, k * s * 0.06, -s * 0.3);
        cairo_curve_to(cr, k * s * 0.08 + s * 0.04, -s * 0.15, k * s * 0.09 - s * 0.04, -s * 0.08,
                       k * s * 0.1, -s * 0.02);
    }
    setColor(cr, p.line);
    cairo_set_line_width(cr, s * 0.07);
    cairo_stroke_preserve(cr);
    setColor(cr, p.body);
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
    // The mantle is two mirrored curves meeting at the top and bottom points, painted over the
    // tentacles.
    cairo_move_to(cr, 0, -s * 0.9);
    cairo_curve_to(cr, s * 0.3, -s * 0.7, s * 0.25, -s * 0.3, 0, -s * 0.28);
    cairo_curve_to(cr, -s * 0.25, -s * 0.3, -s * 0.3, -s * 0.7, 0, -s * 0.9);
    p.fill(p.body);
    // There is no head part for the squid, so these values place its face, or its question mark,
    // on the mantle. They replace the height with the bob in it, so the squid's face stays still
    // between frames.
    p.headY = -s * 0.45;
    p.headR = s * 0.17;
}

// ---- ears, drawn before the round head that covers their roots

void pointedEars(Pal& p) {  // cat, fox
    for (int side = -1; side <= 1; side += 2) {
        // The first and third points fall inside the head ellipse and only the tip clears it, so
        // the head hides the base edge. Pig ears and dragon horns are built the same way.
        cairo_move_to(p.cr, side * p.headR * 0.9, p.headY - p.headR * 0.3);
        cairo_line_to(p.cr, side * p.headR * 0.75, p.headY - p.headR * 1.35);
        cairo_line_to(p.cr, side * p.headR * 0.15, p.headY - p.headR * 0.8);
        cairo_close_path(p.cr);
        p.fill(p.body);
    }
}

void tallEars(Pal& p) {  // squirrel, horse
    for (int side = -1; side <= 1; side += 2) {
        // With a head radius of 40 the ear is centred 38 above the head's centre and reaches 54,
        // so its top shows above the skull.
        ellipse(p.cr, side * p.headR * 0.55, p.headY - p.headR * 0.95, p.headR * 0.22, p.headR * 0.4);
        p.fill(p.body);
    }
}

void roundEars(Pal& p) {  // mouse, monkey, raccoon, capybara
    const Animal a = p.animal;
    for (int side = -1; side <= 1; side += 2) {
        double r = a == Animal::Mouse ? p.headR * 0.5 : p.headR * 0.28;
        // Monkey ears sit further out, at the sides of the head, and mouse ears are nearly twice
        // the radius of the others.
        ellipse(p.cr, side * p.headR * (a == Animal::Monkey ? 1.0 : 0.7), p.headY - p.headR * 0.7, r, r);
        p.fill(p.body);
    }
}

void pigEars(Pal& p) {
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(p.cr, side * p.headR * 0.8, p.headY - p.headR * 0.4);
        cairo_line_to(p.cr, side * p.headR * 0.9, p.headY - p.headR * 1.1);
        cairo_line_to(p.cr, side * p.headR * 0.3, p.headY - p.headR * 0.85);
        cairo_close_path(p.cr);
        p.fill(p.body);
    }
}

void dragonHorns(Pal& p) {
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(p.cr, side * p.headR * 0.5, p.headY - p.headR * 0.7);
        cairo_line_to(p.cr, side * p.headR * 0.7, p.headY - p.headR * 1.4);
        cairo_line_to(p.cr, side * p.headR * 0.2, p.headY - p.headR * 0.9);
        cairo_close_path(p.cr);
        p.fill(hex("#f8f0c0"));
    }
}

void littleEars(Pal& p) {
    for (int side = -1; side <= 1; side += 2) {
        ellipse(p.cr, side * p.headR * 0.65, p.headY - p.headR * 0.85, p.headR * 0.25, p.headR * 0.4);
        p.fill(p.body);
    }
}

// ---- heads

void roundHead(Pal& p) {
    const bool horse = p.animal == Animal::Horse;
    // The horse's head is taller than wide; the others are wider than tall. The ears rely on these
    // radii to cover their roots.
    ellipse(p.cr, 0, p.headY, horse ? p.headR * 1.0 : p.headR * 1.1, p.headR * (horse ? 1.15 : 0.95));
    p.fill(p.body);
}

void ghostHead(Pal& p) {
    // The head is set 0.08 s lower to merge with the body, but headY is left alone, so the face
    // sits in its upper part.
    ellipse(p.cr, 0, p.headY + p.s * 0.08, p.headR * 1.05, p.headR * 1.1);
    p.fill(p.body);
}

void alienHead(Pal& p) {
    cairo_t* cr = p.cr;
    // The antennae come first so that the skull covers the feet of the stalks.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * p.s * 0.08, p.headY - p.headR * 0.8);
        cairo_line_to(cr, side * p.s * 0.16, p.headY - p.headR * 1.5);
        setColor(cr, p.line);
        cairo_set_line_width(cr, p.lw);
        cairo_stroke(cr);
        ellipse(cr, side * p.s * 0.16, p.headY - p.headR * 1.5, p.s * 0.035, p.s * 0.035);
        p.fill(hex("#f8e040"));
    }
    ellipse(cr, 0, p.headY, p.headR * 1.15, p.headR * 0.95);
    p.fill(p.body);
}

// ---- on the head: combs, masks and muzzles

void combAndBeak(Pal& p) {  // chicken
    cairo_t* cr = p.cr;
    const double r = p.headR, y = p.headY;
    // The three lobes share one path and one fill. They are centred on the upper edge of the head
    // and painted over it, so they show in front as well as above.
    for (int k = -1; k <= 1; ++k)
        ellipse(cr, k * r * 0.25, y - r * 0.95, r * 0.18, r * 0.25);
    p.fill(p.silhouette ? p.body : hex("#e83a3a"));
    cairo_move_to(cr, -r * 0.15, y + r * 0.25);
    cairo_line_to(cr, 0, y + r * 0.5);
    cairo_line_to(cr, r * 0.15, y + r * 0.25);
    cairo_close_path(cr);
    p.fill(p.silhouette ? p.body : hex("#f0a020"));
}

void muzzle(Pal& p) {
    // In a silhouette the belly, body and line colours are equal, so a muzzle would add nothing.
    if (p.silhouette) return;
    ellipse(p.cr, 0, p.headY + p.headR * 0.35, p.headR * 0.55, p.headR * 0.35);
    p.fill(p.belly);
}

void raccoonMask(Pal& p) {
    // The mask colour is darkened from the body, so it would show as a band across a silhouette.
    if (p.silhouette) return;
    ellipse(p.cr, 0, p.headY - p.headR * 0.08, p.headR * 0.85, p.headR * 0.28);
    setColor(p.cr, darker(p.body, 0.45));
    cairo_fill(p.cr);
}

void muzzleAndMane(Pal& p) {  // horse
    muzzle(p);
    // The return inside muzzle ends that call alone, so the forelock needs its own test. It
    // reaches slightly above the head and would alter the outline.
    if (p.silhouette) return;
    ellipse(p.cr, 0, p.headY - p.headR * 0.9, p.headR * 0.35, p.headR * 0.3);
    setColor(p.cr, p.belly);
    cairo_fill(p.cr);
}

// The parts of each kind of animal, in drawing order: behind the body, the body (feet, belly, arms),
// ears, the head and what sits on the head. A null part is skipped.
struct AnimalParts {
    // The key that partsOf looks for.
    Animal animal;
    PartPainter behind, body, ears, head, onHead;
    // False for the squid, whose body painter already draws its limbs.
    bool arms;
};
// One row for each kind. The ghost's row is first because partsOf falls back on it.
const AnimalParts kAnimalParts[] = {
    {Animal::Ghost, nullptr, ghostBody, nullptr, ghostHead, nullptr, true},
    {Animal::Squirrel, squirrelTail, roundBody, tallEars, roundHead, nullptr, true},
    {Animal::Chicken, nullptr, roundBody, nullptr, roundHead, combAndBeak, true},
    {Animal::Little, nullptr, roundBody, littleEars, roundHead, nullptr, true},
    {Animal::Monkey, thinTail, roundBody, roundEars, roundHead, muzzle, true},
    {Animal::Raccoon, ringedTail, roundBody, roundEars, roundHead, raccoonMask, true},
    {Animal::Capybara, nullptr, roundBody, roundEars, roundHead, muzzle, true},
    {Animal::Dragon, dragonWings, roundBody, dragonHorns, roundHead, nullptr, true},
    {Animal::Fox, foxTail, roundBody, pointedEars, roundHead, nullptr, true},
    {Animal::Cat, thinTail, roundBody, pointedEars, roundHead, nullptr, true},
    {Animal::Mouse, thinTail, roundBody, roundEars, roundHead, nullptr, true},
    {Animal::Horse, horseTail, roundBody, tallEars, roundHead, muzzleAndMane, true},
    {Animal::Squid, nullptr, squidBody, nullptr, nullptr, nullptr, false},
    {Animal::Pig, curlyTail, roundBody, pigEars, roundHead, muzzle, true},
    {Animal::Alien, nullptr, roundBody, nullptr, alienHead, nullptr, true},
};

const AnimalParts& partsOf(Animal a) {
    for (const auto& parts : kAnimalParts)
        if (parts.animal == a) return parts;
    // A kind without a row is drawn as a ghost rather than failing.
    return kAnimalParts[0];
}

// ---- marks of single friends

void dappledPatches(Pal& p) {
    // One patch is on the left of the head and one near the middle of the body. Marks run after
    // the head and before the face, so the eyes and mouth stay on top.
    ellipse(p.cr, -p.headR * 0.5, p.headY - p.headR * 0.4, p.headR * 0.35, p.headR * 0.3);
    ellipse(p.cr, p.headR * 0.1, p.bodyY, p.s * 0.08, p.s * 0.06);
    setColor(p.cr, hex("#c07838"));
    cairo_fill(p.cr);
}

void bowTie(Pal& p) {
    cairo_t* cr = p.cr;
    const double r = p.headR, y = p.headY;
    for (int side = -1; side <= 1; side += 2) {
        // Two triangles meet in a knot one head radius below the head's centre, close to the chin.
        cairo_move_to(cr, 0, y + r * 1.0);
        cairo_line_to(cr, side * r * 0.35, y + r * 0.8);
        cairo_line_to(cr, side * r * 0.35, y + r * 1.2);
        cairo_close_path(cr);
    }
    setColor(cr, hex("#d03030"));
    cairo_fill(cr);
}

void ribbon(Pal& p) {
    // Placed at the upper right of the head, where it overlaps the edge.
    star(p.cr, p.headR * 0.6, p.headY - p.headR * 0.7, p.headR * 0.3, p.headR * 0.12, 4);
    setColor(p.cr, hex("#f04a8a"));
    cairo_fill(p.cr);
}

// A mark belongs to a friend's id and not to its kind of animal, so other cats do not get the
// patches.
struct Mark {
    int id;
    PartPainter paint;
};
// The loop in drawFriend does not stop at a match, so an id may have several rows, painted in
// table order.
const Mark kMarks[] = {
    {12, dappledPatches},  // the dappled stray cat
    {5, bowTie},           // polite Nuvo
    {30, ribbon},          // Nene
};

}  // namespace

// Paints into a square of the given size centred on (cx, cy). The frame counts by its parity
// alone, giving two drawings per pose, and the variant matters just for Pose::Detail.
void drawFriend(cairo_t* cr, int id, double cx, double cy, double size, Pose pose, int frame,
                const std::string& variant, bool silhouette, bool cheer) {
    // The double remainder keeps the index within 0 to 30 for negative ids too: -1 becomes 30, and
    // 31 becomes 0.
    const FriendLook& f = kFriends[((id % 31) + 31) % 31];
    const double s = size;
    // The outline is the body colour darkened by half. The head height starts at 0 and is set
    // below, once the bob is known.
    Pal p{cr,
          id,
          f.animal,
          hex(f.body),
          hex(f.belly),
          darker(hex(f.body), 0.5),
          silhouette,
          cheer,
          pose,
          frame,
          s,
          s * 0.025,
          -s * 0.2,
          0,
          s * 0.2};
    // This must come before any part is painted, since they read their colours from p.
    if (silhouette) p.body = p.belly = p.line = hex("#4a4248");
    // The feet stand 0.05 s above the square's lower edge: with size 200 and cy 100 the ground is
    // at 190.
    double ground = cy + s / 2 - s * 0.05;
    bool detail = pose == Pose::Detail;
    // Detail is turned into a real pose here, so the parts need no case for it. The flag keeps the
    // original request for the hop below.
    if (detail) p.pose = variant == "b" ? Pose::Walk : Pose::Wait;
    // A positive angle turns clockwise on screen, so a puller leans back to the right while its
    // hands reach left. At size 200 a head 96 above the feet moves about 21 to the right.
    double lean = p.pose == Pose::Pull && !cheer ? 0.22 : 0.0;
    double bob = (frame % 2) * s * 0.02;
    double hop = (cheer || (detail && variant == "b")) ? (frame % 2) * s * 0.06 : 0;
    // The head rises by 0.02 s on odd frames while the body stays put. Ears, marks and face follow
    // because they are placed from headY.
    p.headY = -s * 0.48 - bob;
    cairo_save(cr);
    if (!silhouette) {
        // The shadow is drawn before the transform, so it stays flat on the ground while the
        // friend hops or leans.
        setColor(cr, Rgb{0, 0, 0}, 0.12);
        ellipse(cr, cx, ground, s * 0.28, s * 0.04);
        cairo_fill(cr);
    }
    // Translating first puts the origin between the feet, so the lean turns about that point. In
    // the other order the offset itself would be rotated.
    cairo_translate(cr, cx, ground - hop);
    cairo_rotate(cr, lean);
    const AnimalParts& parts = partsOf(f.animal);
    for (PartPainter part : {parts.behind, parts.body}) {
        if (part) part(p);
    }
    // Arms go over the body but under the head.
    if (parts.arms) arms(p);
    // Starts the head parts with an empty path, as cairo would otherwise join a leftover point to
    // the next arc with a line.
    cairo_new_path(cr);
    for (PartPainter part : {parts.ears, parts.head, parts.onHead}) {
        if (part) part(p);
    }
    if (!silhouette) {
        // This compares the id as passed in, not the wrapped table index.
        for (const Mark& m : kMarks)
            if (m.id == id) m.paint(p);
    }
    if (!silhouette) {
        // The raccoon's face is a tenth of the head radius higher than the others, which brings it
        // close to the centre of its mask.
        double fy = f.animal == Animal::Raccoon ? p.headY - p.headR * 0.05 : p.headY + p.headR * 0.05;
        face(cr, 0, fy, p.headR * 0.75, p.pose == Pose::Pull && !cheer ? Mood::Determined : Mood::Happy);
    } else {
        // a question mark keeps a locked friend readable as "not yet met"
        words(cr, "?", 0, p.headY, p.headR * 1.3, hex("#d8d0d0"), "_en");
    }
    // Undoes the translation and lean, along with the line widths and caps the parts have set, for
    // the caller's next drawing.
    cairo_restore(cr);
}

}  // namespace assetgen
