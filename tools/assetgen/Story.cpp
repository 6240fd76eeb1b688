// The story's pictures: one scene per picture of every chapter, showing what its pages tell (the
// texts are in content/text/story.tsv; several pages share one picture).
#include <cmath>
#include <vector>

#include "tools/assetgen/Painters.h"

namespace assetgen {

namespace {

// The kind decides how drawBit reads the other fields of a Bit. `id` may be a pose, a picture
// number, an icon index or a count, and `v` a mood, a pose or a percentage, so a new kind needs
// its own case there as well as a builder below.
enum class K {
    Pair,    // id: 0 waiting, 1 pulling, 2 walking, 3 cheering (the waving portrait)
    Tivvy,   // id: pose as for the pair
    Nuvo,    // id: pose; Nuvo sitting down hard when `size` is negative
    Veg,     // id: the vegetable; v: mood
    Friend,  // id: the friend; v: pose
    Cat,     // the magic cat, centred on (x, y)
    Icon,    // id: index into kIcons, centred on (x, y)
    Rope,    // from (x, y) to (x2, y2)
    Stars,   // id stars scattered round (x, y) within `size`
    Acorns,  // id acorns falling round (x, y) within `size`
    Streak,  // a falling light from (x2, y2) to (x, y)
    Bubble,  // a soap bubble of diameter `size` round (x, y)
    Dark,    // the sky darkened to night (v: strength in percent)
};

// The builders below fill this by position, in the order kind, id, x, y, size, v, x2, y2. Swapping
// two fields of the same type would still compile and would quietly send values to the wrong
// place.
struct Bit {
    K kind;
    int id = 0;
    // x is scaled by the picture's width, y and `size` by its height, so figures keep their
    // proportions in a wide picture. At 800 by 600 a size of 0.5 gives 300 pixels.
    double x = 0, y = 0, size = 0;  // fractions of the picture; y is the ground under a figure
    int v = 0;
    double x2 = 0, y2 = 0;
};

// `chapter` and `picture` together are the key that paintStory looks up, and `field` is the
// background handed to drawFieldScene. The bits are painted in list order, so later ones cover
// earlier ones.
struct Picture {
    int chapter, picture, field;
    std::vector<Bit> bits;
};

// The shape is a name understood by drawIcon; the colour stays text until drawBit converts it with
// hex().
struct IconLook {
    const char* shape;
    const char* color;
};
// The order must match the enum that follows, because an icon is found by its position: Heart is 2
// and picks the third entry.
const IconLook kIcons[] = {
    {"acorn", "#b8742c"}, {"star", "#ffe060"}, {"heart", "#f05a8a"},    {"tap", "#ffe040"},
    {"crown", "#ffc820"}, {"seed", "#f0c030"}, {"question", "#5a6ad0"}, {"knot", "#c89a5a"},
};
// Indexes into kIcons. A new icon needs a name here and a row in the table at the same position.
enum { Acorn, Star, Heart, Tap, Crown, Seed, Question, Knot };

// Poses go into `id` for the pair, Tivvy and Nuvo, but into `v` for a friend. Cheer has no case in
// poseOfIndex, so drawBit has to deal with it before asking for a pose.
constexpr int Wait = 0, Pull = 1, Walk = 2, Cheer = 3;
// Moods go into `v` of a vegetable. They share numbers with the poses: 1 means Knocked for a
// vegetable and Pull for a friend, and the kind of the bit tells them apart.
constexpr int Happy = 0, Knocked = 1, Sleepy = 2, Determined = 3;

// `y` is the ground line and `size` the height as a fraction of the picture; drawBit lifts the
// drawing point from the ground itself, so callers can pass G directly.
Bit pair(int pose, double x, double y, double size) {
    return {K::Pair, pose, x, y, size};
}
Bit tivvy(int pose, double x, double y, double size) {
    return {K::Tivvy, pose, x, y, size};
}
// A negative size is a flag as well as a measure: -0.32 draws Nuvo at size 0.32, tipped over, and
// the pose is then ignored.
Bit nuvo(int pose, double x, double y, double size) {
    return {K::Nuvo, pose, x, y, size};
}
// The mood may be left out for a happy vegetable. A `y` smaller than G puts it in the air, as with
// the vegetable at 0.45 that has just come out in chapter 0.
Bit veg(int id, double x, double y, double size, int mood = Happy) {
    return {K::Veg, id, x, y, size, mood};
}
// The pose travels in `v`, since `id` already holds which friend it is.
Bit pal(int id, double x, double y, double size, int pose = Wait) {
    return {K::Friend, id, x, y, size, pose};
}
Bit cat(double x, double y, double size) {
    return {K::Cat, 0, x, y, size};
}
Bit icon(int which, double x, double y, double size) {
    return {K::Icon, which, x, y, size};
}
// The two zeros stand in for `size` and `v`, which a rope doesn't use, so that the far end lands
// in x2 and y2.
Bit rope(double x, double y, double x2, double y2) {
    return {K::Rope, 0, x, y, 0, 0, x2, y2};
}
// The count travels in `id` and the spread in `size`. The spread is half the width of the area:
// 0.12 scatters up to 0.12 of the picture to either side.
Bit stars(int n, double x, double y, double spread) {
    return {K::Stars, n, x, y, spread};
}
Bit acorns(int n, double x, double y, double spread) {
    return {K::Acorns, n, x, y, spread};
}
// The bright head comes first and the faint starting point last, the reverse of the direction in
// which the light moves.
Bit streak(double x, double y, double fromX, double fromY) {
    return {K::Streak, 0, x, y, 0, 0, fromX, fromY};
}
Bit bubble(double x, double y, double size) {
    return {K::Bubble, 0, x, y, size};
}
// Covers what was painted before it, so it belongs at the front of a list. The falling light in
// chapter 0 puts it first, and the streak and stars stay bright on top.
Bit night(int percent) {
    return {K::Dark, 0, 0, 0, 0, percent};
}

// The ground line of the field scenes is at 0.8 of the height; figures stand a little below it.
constexpr double G = 0.9;

// The pair pulling a vegetable by a rope tied to its leaves: the vegetable on the left.
std::vector<Bit> pulling(int vegId, double vegSize, int mood = Determined) {
    // Estimates where the leaves begin, in fractions of the height. For size 0.5 this is 0.9 - 0.4
    // = 0.5, and the rope then starts at 0.5 - 0.03 = 0.47. The pair comes after the rope in the
    // list and so covers its end.
    double top = G - vegSize * 0.8;
    return {veg(vegId, 0.24, G, vegSize, mood), rope(0.27, top - vegSize * 0.06, 0.55, G - 0.085),
            pair(Pull, 0.64, G, 0.4)};
}

// Takes its own copy of the list and appends to it, so the extras are painted over the base scene.
std::vector<Bit> plus(std::vector<Bit> a, std::initializer_list<Bit> b) {
    a.insert(a.end(), b);
    return a;
}

// The table is built on the first call and then shared by storyPictureKnown and paintStory. Rows
// are found by their chapter and picture numbers and not by position, so their order is free, but
// a key should stay unique: the two functions would settle on different rows for a repeated one.
const std::vector<Picture>& pictures() {
    static const std::vector<Picture> table = {
        // ---- chapter 0, the opening, in Nuvo's Fields
        {0, 0, 0, {pair(Wait, 0.5, G, 0.42), acorns(4, 0.2, 0.3, 0.12), icon(Heart, 0.8, 0.3, 0.1)}},
        {0, 1, 0, {night(70), streak(0.62, 0.72, 0.1, 0.08), stars(6, 0.5, 0.2, 0.4)}},
        {0,
         2,
         0,
         {veg(0, 0.25, G, 0.62), veg(22, 0.7, G, 0.55), nuvo(Wait, 0.5, G, 0.16),
          icon(Question, 0.5, 0.45, 0.1)}},
        {0, 3, 0, {veg(0, 0.18, G, 0.4), veg(14, 0.5, G, 0.36, Sleepy), veg(22, 0.82, G, 0.4, Determined)}},
        {0, 4, 0, {veg(0, 0.3, G, 0.55), nuvo(Wait, 0.66, G + 0.04, -0.32), stars(3, 0.66, 0.55, 0.08)}},
        {0, 5, 0, {tivvy(Walk, 0.5, G, 0.45), rope(0.2, 0.72, 0.42, 0.62), icon(Knot, 0.2, 0.72, 0.08)}},
        {0, 6, 0, pulling(0, 0.5)},
        {0, 7, 0, plus(pulling(0, 0.5), {icon(Tap, 0.85, 0.3, 0.16), stars(4, 0.24, 0.4, 0.15)})},
        {0, 8, 0, {veg(0, 0.3, 0.45, 0.36, Knocked), acorns(7, 0.6, 0.3, 0.3), pair(Cheer, 0.62, G, 0.4)}},
        {0,
         9,
         0,
         {veg(6, 0.12, G, 0.3), veg(26, 0.36, G, 0.34), veg(39, 0.88, G, 0.3), pair(Wait, 0.64, G, 0.36),
          icon(Question, 0.64, 0.3, 0.1)}},
        {0,
         10,
         0,
         {cat(0.72, 0.42, 0.34), veg(37, 0.2, 0.4, 0.22), stars(5, 0.2, 0.3, 0.15),
          pair(Wait, 0.34, G, 0.36)}},
        {0,
         11,
         19,
         {veg(37, 0.5, 0.62, 0.5), stars(10, 0.5, 0.5, 0.45), streak(0.1, 0.9, 0.4, 0.35),
          streak(0.9, 0.9, 0.6, 0.35)}},
        {0,
         12,
         0,
         {veg(10, 0.14, 0.38, 0.2), veg(13, 0.38, 0.3, 0.2), veg(18, 0.62, 0.3, 0.2),
          veg(15, 0.86, 0.38, 0.2), tivvy(Cheer, 0.4, G, 0.4), nuvo(Wait, 0.64, G, 0.34)}},
        {0,
         13,
         0,
         {cat(0.74, 0.36, 0.34), stars(6, 0.62, 0.2, 0.2), nuvo(Wait, 0.32, G, 0.38),
          acorns(3, 0.32, 0.6, 0.06)}},
        {0, 14, 0, {cat(0.5, 0.3, 0.3), stars(8, 0.5, 0.3, 0.3), pair(Wait, 0.5, G, 0.36)}},
        {0,
         15,
         1,
         {pair(Walk, 0.36, G, 0.4), icon(Knot, 0.58, 0.68, 0.1), acorns(2, 0.66, 0.6, 0.05),
          pal(2, 0.8, G, 0.18), pal(3, 0.92, G, 0.16)}},
        {0,
         16,
         1,
         {cat(0.66, 0.26, 0.26), streak(0.66, 0.3, 0.3, 0.75), stars(5, 0.5, 0.45, 0.2),
          pair(Cheer, 0.3, G, 0.36)}},
        {0,
         17,
         0,
         {veg(0, 0.16, G, 0.3), veg(38, 0.36, G, 0.3), pair(Wait, 0.6, G, 0.36), pal(1, 0.88, 0.62, 0.2)}},
        {0,
         18,
         0,
         {veg(0, 0.18, G, 0.4), icon(Knot, 0.38, 0.8, 0.07), rope(0.38, 0.8, 0.6, G - 0.15),
          pair(Pull, 0.7, G, 0.4)}},
        {0, 19, 0, plus(pulling(14, 0.44), {stars(3, 0.82, 0.12, 0.1)})},
        {0, 20, 0, plus(pulling(22, 0.46), {icon(Tap, 0.86, 0.3, 0.16), icon(Tap, 0.9, 0.55, 0.1)})},
        // ---- chapter 1: the ghost and the squirrel, the Farm, King Potato, the way to the forest
        {1,
         0,
         0,
         {veg(38, 0.2, G, 0.4, Knocked), veg(41, 0.42, 0.4, 0.24, Knocked), pal(1, 0.62, G, 0.22, Pull),
          pal(2, 0.78, G, 0.22, Pull), pair(Cheer, 0.5, G, 0.32)}},
        {1,
         1,
         1,
         {veg(16, 0.2, G, 0.4, Determined), pal(3, 0.5, G, 0.24, Pull), pal(4, 0.66, G, 0.24, Pull),
          pair(Pull, 0.86, G, 0.3)}},
        {1,
         2,
         1,
         {veg(38, 0.16, G, 0.46), rope(0.22, 0.52, 0.9, G - 0.1), pair(Pull, 0.42, G, 0.3),
          pal(1, 0.6, G, 0.18, Pull), pal(2, 0.7, G, 0.18, Pull), pal(3, 0.8, G, 0.18, Pull),
          pal(4, 0.9, G, 0.18, Pull)}},
        {1,
         3,
         2,
         {veg(9, 0.2, G, 0.5), veg(10, 0.82, G, 0.56, Sleepy), stars(8, 0.5, 0.7, 0.3),
          pair(Walk, 0.5, G, 0.32)}},
        // ---- chapter 2: the monkey and the mushrooms, the village, the bounce to the Moon
        {2,
         0,
         2,
         {veg(10, 0.22, G, 0.36), veg(11, 0.42, G, 0.3), pal(6, 0.7, 0.5, 0.24, Cheer),
          pair(Wait, 0.78, G, 0.32)}},
        {2,
         1,
         3,
         {veg(12, 0.24, G, 0.38, Sleepy), pal(8, 0.52, G, 0.22), pal(7, 0.66, G, 0.2),
          pair(Wait, 0.84, G, 0.3)}},
        {2, 2, 3, {veg(9, 0.5, G, 0.3), pair(Cheer, 0.5, 0.5, 0.3), stars(6, 0.5, 0.4, 0.3)}},
        {2,
         3,
         4,
         {pair(Cheer, 0.4, 0.5, 0.32), streak(0.4, 0.45, 0.1, 0.95), stars(6, 0.6, 0.3, 0.35),
          pal(6, 0.7, 0.5, 0.16), pal(8, 0.8, 0.62, 0.16)}},
        // ---- chapter 3: Polite Nuvo on the Moon, Space, the Onion Being, back down to the snow
        {3,
         0,
         4,
         {pal(5, 0.3, G, 0.3), nuvo(Wait, 0.56, G, 0.3), tivvy(Wait, 0.78, G, 0.32),
          icon(Heart, 0.43, 0.5, 0.08)}},
        {3,
         1,
         5,
         {bubble(0.22, 0.4, 0.3), pal(9, 0.22, 0.48, 0.2), pal(10, 0.74, 0.5, 0.26), veg(32, 0.44, G, 0.3),
          pair(Wait, 0.72, G, 0.3), stars(8, 0.5, 0.2, 0.45)}},
        {3,
         2,
         5,
         {veg(42, 0.24, G, 0.5, Determined), rope(0.3, 0.55, 0.6, G - 0.12), pair(Pull, 0.68, G, 0.34),
          icon(Heart, 0.88, 0.3, 0.06)}},
        {3, 3, 6, {pal(10, 0.52, 0.46, 0.36), pair(Cheer, 0.46, 0.46, 0.2), stars(10, 0.5, 0.3, 0.45)}},
        // ---- chapter 4: the snow, the fox, the cat under the lamp, the Mandarin Orange, Zombie Town
        {4,
         0,
         6,
         {veg(3, 0.18, G, 0.36), nuvo(Wait, 0.38, G, 0.26), tivvy(Wait, 0.58, G, 0.3),
          pal(11, 0.82, G, 0.24)}},
        {4,
         1,
         7,
         {veg(25, 0.26, G, 0.48, Determined), rope(0.3, 0.5, 0.6, G - 0.12), pair(Pull, 0.62, G, 0.32),
          pal(12, 0.86, G, 0.2, Pull)}},
        {4,
         2,
         7,
         {veg(25, 0.5, G - 0.02, 0.22, Sleepy), pair(Wait, 0.3, G, 0.3), pal(11, 0.72, G, 0.2),
          pal(12, 0.86, G, 0.18), icon(Heart, 0.5, 0.35, 0.08)}},
        {4, 3, 8, {pal(1, 0.72, 0.6, 0.3), pair(Wait, 0.3, G, 0.36), icon(Question, 0.3, 0.3, 0.1)}},
        // ---- chapter 5: the mouse, the Mandrakes, Halloween, candy, the desert wind
        {5,
         0,
         8,
         {veg(33, 0.2, G, 0.36, Determined), veg(46, 0.44, G, 0.36), pal(13, 0.68, G, 0.22),
          pair(Wait, 0.86, G, 0.28)}},
        {5,
         1,
         9,
         {veg(41, 0.22, G, 0.4), pal(14, 0.52, G, 0.24, Cheer), pal(15, 0.7, G, 0.24, Cheer),
          pair(Cheer, 0.86, G, 0.28)}},
        {5, 2, 9, {veg(41, 0.26, 0.45, 0.3, Knocked), stars(12, 0.55, 0.3, 0.4), pair(Cheer, 0.66, G, 0.34)}},
        {5, 3, 10, {pair(Walk, 0.5, G, 0.36), streak(0.95, 0.3, 0.05, 0.35), streak(0.95, 0.5, 0.05, 0.55)}},
        // ---- chapter 6: the hot desert, the horse, the cacti, the desert night, the Aloe
        {6, 0, 10, {icon(Star, 0.8, 0.18, 0.2), pair(Walk, 0.4, G, 0.36), acorns(3, 0.4, 0.45, 0.08)}},
        {6, 1, 10, {pal(17, 0.56, G, 0.36), pal(16, 0.56, 0.56, 0.16), pair(Wait, 0.24, G, 0.32)}},
        {6,
         2,
         10,
         {veg(17, 0.18, G, 0.34), veg(19, 0.44, G, 0.42, Happy), pair(Pull, 0.8, G, 0.32),
          rope(0.5, 0.6, 0.72, G - 0.1)}},
        {6,
         3,
         11,
         {pal(19, 0.3, G, 0.3, Wait), bubble(0.3, 0.78, 0.3), stars(12, 0.5, 0.25, 0.45),
          pair(Wait, 0.7, G, 0.34)}},
        {6,
         4,
         11,
         {veg(4, 0.26, G, 0.48), rope(0.3, 0.55, 0.58, G - 0.12), pair(Pull, 0.66, G, 0.32),
          stars(6, 0.8, 0.2, 0.15)}},
        // ---- chapter 7: the City, the alien and the Watermelon, the pig, the Bamboo Shoot, the sea
        {7,
         0,
         12,
         {veg(26, 0.24, G, 0.4), pal(26, 0.62, 0.45, 0.26), veg(3, 0.86, G, 0.3), pair(Wait, 0.56, G, 0.3)}},
        {7, 1, 13, {pal(20, 0.36, G, 0.3, Wait), icon(Acorn, 0.5, 0.6, 0.06), pair(Wait, 0.72, G, 0.32)}},
        {7, 2, 13, {veg(44, 0.26, G, 0.7), rope(0.3, 0.5, 0.6, G - 0.12), pair(Pull, 0.66, G, 0.32)}},
        {7,
         3,
         14,
         {veg(26, 0.3, G, 0.24, Happy), pal(20, 0.5, G, 0.22), pair(Cheer, 0.74, G, 0.32),
          stars(6, 0.5, 0.35, 0.35)}},
        // ---- chapter 8: bubble helmets, the dark deep sea, the clam, coral, the current, the Jungle
        {8,
         0,
         14,
         {cat(0.72, 0.3, 0.26), bubble(0.32, 0.64, 0.42), pair(Wait, 0.32, G, 0.34), veg(13, 0.72, G, 0.3)}},
        {8,
         1,
         14,
         {bubble(0.28, 0.55, 0.3), bubble(0.72, 0.55, 0.3), pal(21, 0.28, 0.62, 0.2),
          pal(22, 0.72, 0.62, 0.2), pair(Cheer, 0.5, G, 0.3)}},
        {8,
         2,
         15,
         {veg(15, 0.16, G, 0.3), veg(21, 0.38, G, 0.42), pal(23, 0.62, G, 0.24, Walk),
          pair(Wait, 0.84, G, 0.28)}},
        {8,
         3,
         15,
         {veg(21, 0.3, 0.5, 0.34, Knocked), pair(Cheer, 0.6, 0.5, 0.26), bubble(0.5, 0.4, 0.8),
          stars(6, 0.5, 0.3, 0.4)}},
        {8, 4, 16, {pair(Wait, 0.4, G, 0.36), pal(21, 0.7, G, 0.2), pal(23, 0.84, G, 0.2)}},
        // ---- chapter 9: the stray cat and the capybara, the rainforest, the Mandrake, the squid, the vine
        {9, 0, 16, {pal(24, 0.24, G, 0.24, Walk), pal(25, 0.42, G, 0.24, Walk), pair(Walk, 0.7, G, 0.34)}},
        {9, 1, 16, {pair(Walk, 0.5, G, 0.34), veg(48, 0.14, G, 0.34), veg(48, 0.86, G, 0.34)}},
        {9, 2, 17, {veg(34, 0.3, G, 0.3, Sleepy), pair(Wait, 0.66, G, 0.34), icon(Question, 0.66, 0.3, 0.1)}},
        {9, 3, 17, pulling(34, 0.4)},
        {9, 4, 17, {veg(34, 0.26, G, 0.42), nuvo(Wait, 0.6, G, 0.36), icon(Question, 0.43, 0.4, 0.1)}},
        {9,
         5,
         17,
         {veg(24, 0.24, G, 0.95), pal(27, 0.5, G, 0.2), pair(Cheer, 0.72, G, 0.32),
          bubble(0.9, G - 0.06, 0.16)}},
        // ---- chapter 10: the Cloud Kingdom, the Sky, Nene, the Jeweled Branch, the great pull, home
        {10,
         0,
         18,
         {veg(24, 0.16, G, 0.5), veg(36, 0.4, G, 0.36), pal(28, 0.6, G, 0.2), pal(29, 0.72, G, 0.2),
          pair(Wait, 0.86, G, 0.26)}},
        {10,
         1,
         19,
         {veg(2, 0.2, 0.3, 0.2, Determined), veg(2, 0.5, 0.2, 0.16, Determined),
          pal(30, 0.8, 0.5, 0.22, Wait), pair(Cheer, 0.4, G, 0.34)}},
        {10, 2, 19, {veg(37, 0.5, 0.7, 0.62), stars(14, 0.5, 0.35, 0.45)}},
        {10,
         3,
         19,
         {veg(37, 0.2, G, 0.5), rope(0.26, 0.5, 0.95, G - 0.1), pair(Pull, 0.44, G, 0.3),
          pal(1, 0.62, G, 0.18, Pull), pal(2, 0.72, G, 0.18, Pull), pal(11, 0.82, G, 0.18, Pull),
          pal(30, 0.92, G, 0.18, Pull)}},
        {10,
         4,
         19,
         {veg(37, 0.18, G, 0.56, Determined), rope(0.24, 0.46, 0.98, G - 0.1), pair(Pull, 0.4, G, 0.28),
          pal(6, 0.55, G, 0.16, Pull), pal(8, 0.65, G, 0.16, Pull), pal(17, 0.76, G, 0.18, Pull),
          pal(20, 0.88, G, 0.16, Pull), icon(Tap, 0.85, 0.25, 0.14)}},
        {10,
         5,
         19,
         {veg(37, 0.26, 0.42, 0.44, Knocked), stars(12, 0.3, 0.4, 0.3), pair(Cheer, 0.6, G, 0.3),
          pal(2, 0.78, G, 0.18, Cheer), pal(3, 0.9, G, 0.18, Cheer)}},
        {10,
         6,
         0,
         {cat(0.74, 0.28, 0.26), stars(16, 0.5, 0.3, 0.5), acorns(5, 0.3, 0.5, 0.2),
          pair(Cheer, 0.36, G, 0.34), pal(1, 0.66, G, 0.18), pal(2, 0.8, G, 0.18)}},
        {10,
         7,
         0,
         {veg(37, 0.16, G, 0.36), veg(0, 0.38, G, 0.3), veg(22, 0.58, G, 0.3), pair(Cheer, 0.8, G, 0.3),
          stars(6, 0.16, 0.4, 0.15)}},
    };
    // The static table lives until the program ends, which is why paintStory may keep a pointer
    // into it.
    return table;
}

// Turns the number in a vegetable's `v` into the painters' type. An unknown number falls back to
// Happy.
Mood moodOf(int v) {
    switch (v) {
        case Knocked:
            return Mood::Knocked;
        case Sleepy:
            return Mood::Sleepy;
        case Determined:
            return Mood::Determined;
        default:
            return Mood::Happy;
    }
}

// Numbers without a case, Cheer among them, become Wait. Callers that want a cheering figure to
// move must test for Cheer first.
Pose poseOfIndex(int v) {
    switch (v) {
        case Pull:
            return Pose::Pull;
        case Walk:
            return Pose::Walk;
        default:
            return Pose::Wait;
    }
}

// Paints one bit over what is already there. `seed` is a reference, so the scatter of one bit
// carries on from the last; adding stars early in a list moves the stars and acorns that follow.
void drawBit(cairo_t* cr, const Bit& b, double w, double h, unsigned& seed) {
    // For pair(Wait, 0.5, 0.9, 0.42) at 800 by 600 this gives x = 400, y = 540 and s = 252. The
    // sign of `size` is dropped here and tested again for Nuvo.
    const double x = b.x * w, y = b.y * h, s = std::abs(b.size) * h;
    switch (b.kind) {
        case K::Pair:
            // Cheering uses the detailed portrait, with a slightly larger lift than the other
            // poses: 0.5 of the size in place of 0.46.
            if (b.id == Cheer)
                drawPair(cr, 0, x, y - s * 0.5, s, Pose::Detail, 0, "b");
            else
                drawPair(cr, 0, x, y - s * 0.46, s, poseOfIndex(b.id), 0);
            break;
        case K::Tivvy:
            // Cheer is shown as walking, since poseOfIndex would turn it into Wait. Unlike the
            // pair, Tivvy and Nuvo are given `y` as it stands, without a lift.
            drawTivvy(cr, 0, x, y, s, b.id == Cheer ? Pose::Walk : poseOfIndex(b.id), 1);
            break;
        case K::Nuvo:
            // The sign is read from the bit because `s` has already lost it.
            if (b.size < 0) {
                // sat down hard: tipped over backwards
                cairo_save(cr);
                // Moving the origin to Nuvo's spot before turning makes the figure tip about that
                // point. Turning first would swing it round the picture's corner.
                cairo_translate(cr, x, y);
                // The angle is in radians, about 52 degrees, and clockwise on screen because y
                // grows downwards.
                cairo_rotate(cr, 0.9);
                drawNuvo(cr, 0, 0, 0, s, Pose::Wait, 0);
                // Without this the bits that follow would be moved and tilted too.
                cairo_restore(cr);
            } else {
                drawNuvo(cr, 0, x, y, s, poseOfIndex(b.id), 0);
            }
            break;
        case K::Veg:
            // `y` is the ground, so the drawing point goes up by half the size: a vegetable of 300
            // pixels standing at 540 is placed at 390.
            drawVegetable(cr, b.id, x, y - s / 2, s, moodOf(b.v));
            break;
        case K::Friend:
            // Cheer is passed on twice: as the walking pose and as the flag in the last argument.
            drawFriend(cr, b.id, x, y - s * 0.45, s, b.v == Cheer ? Pose::Walk : poseOfIndex(b.v), 0, "a",
                       false, b.v == Cheer);
            break;
        case K::Cat:
            drawCat(cr, x, y, s);
            break;
        case K::Icon: {
            // The index is used unchecked, so `id` must be one of the icon names declared beside
            // kIcons.
            const IconLook& i = kIcons[b.id];
            drawIcon(cr, i.shape, x, y, s, hex(i.color));
            break;
        }
        case K::Rope:
            cairo_move_to(cr, x, y);
            // The control points lie 40 and 70 percent of the way along, and lower than the ends
            // by 16 and 10 pixels, so the rope sags. These are pixels and not fractions: the sag
            // doesn't grow with the picture.
            cairo_curve_to(cr, x + (b.x2 * w - x) * 0.4, y + 16, x + (b.x2 * w - x) * 0.7, b.y2 * h + 10,
                           b.x2 * w, b.y2 * h);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            casedStroke(cr, hex("#7a5a30"), 10, hex("#d8b070"), 6);
            break;
        case K::Stars:
        case K::Acorns:
            // `id` is the count, so zero draws nothing. A star takes three numbers from the seed
            // and an acorn two, which matters for the bits that come after.
            for (int i = 0; i < b.id; ++i) {
                // `s` was scaled by the height, so w / h turns the sideways spread into a fraction
                // of the width. With a spread of 0.12 at 800 by 600, random values from 0 to 1
                // reach 96 pixels sideways and 72 up or down.
                double px = x + (unit(seed) - 0.5) * 2 * s * w / h, py = y + (unit(seed) - 0.5) * 2 * s;
                double size = h * (b.kind == K::Stars ? 0.03 + 0.03 * unit(seed) : 0.07);
                drawIcon(cr, b.kind == K::Stars ? "star" : "acorn", px, py, size,
                         b.kind == K::Stars ? hex("#ffe060") : hex("#b8742c"));
            }
            break;
        case K::Streak: {
            double fx = b.x2 * w, fy = b.y2 * h;
            // The gradient runs along the line itself: fully transparent where the light came
            // from, almost solid at its head.
            cairo_pattern_t* p = cairo_pattern_create_linear(fx, fy, x, y);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.8, 0);
            cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.6, 0.95);
            cairo_move_to(cr, fx, fy);
            cairo_line_to(cr, x, y);
            cairo_set_source(cr, p);
            cairo_set_line_width(cr, h * 0.03);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            // The context holds its own reference to the pattern while it is the source, so this
            // gives up just the one taken here.
            cairo_pattern_destroy(p);
            glow(cr, x, y, h * 0.02, h * 0.09, Rgb{1, 0.97, 0.7}, 0.95);
            break;
        }
        case K::Bubble:
            // `size` is a diameter, hence the halves. The fill is faint, so figures listed before
            // the bubble show through it, while those listed after stand in front.
            ellipse(cr, x, y, s / 2, s / 2);
            setColor(cr, Rgb{0.8, 0.92, 1}, 0.25);
            // Keeps the outline for the white rim; a plain fill would clear it.
            cairo_fill_preserve(cr);
            strokeWith(cr, Rgb{1, 1, 1}, 3, 0.8);
            ellipse(cr, x - s * 0.18, y - s * 0.2, s * 0.08, s * 0.05);
            fillWith(cr, Rgb{1, 1, 1}, 0.8);
            break;
        case K::Dark:
            // Stops at 0.75 of the height, a little above the ground line at 0.8, so the field
            // keeps its colours.
            cairo_rectangle(cr, 0, 0, w, h * 0.75);
            // Dividing by 100.0 keeps the fraction: 70 becomes 0.7, where whole-number division
            // would give 0.
            fillWith(cr, Rgb{0.06, 0.05, 0.2}, b.v / 100.0);
            break;
    }
}

}  // namespace

// Lets a caller test a key beforehand, because paintStory reports nothing for an unknown one and
// paints an empty field.
bool storyPictureKnown(int chapter, int picture) {
    for (const Picture& p : pictures())
        if (p.chapter == chapter && p.picture == picture) return true;
    return false;
}

// Finds the scene, paints background and bits inside a rounded clip, then puts the frame on top.
void paintStory(cairo_t* cr, const AssetEntry& e, double w, double h) {
    int chapter = e.intParam("chapter"), number = e.intParam("picture");
    // Stays null for an unknown key; the scene is then field 0 with no bits.
    const Picture* picture = nullptr;
    for (const Picture& p : pictures())
        if (p.chapter == chapter && p.picture == number) picture = &p;
    roundRect(cr, 4, 4, w - 8, h - 8, 24);
    // Saved before clipping, since restoring the state is what lifts the clip again for the frame.
    cairo_save(cr);
    cairo_clip(cr);
    drawFieldScene(cr, picture ? picture->field : 0, w, h);
    // The scatter starts from the entry's path, so the same path gives the same stars on the next
    // run, and renaming a picture rearranges them.
    unsigned seed = hashOf(e.path);
    if (picture)
        for (const Bit& b : picture->bits)
            drawBit(cr, b, w, h, seed);
    cairo_restore(cr);
    roundRect(cr, 4, 4, w - 8, h - 8, 24);
    setColor(cr, hex("#a8703c"));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
}

}  // namespace assetgen
