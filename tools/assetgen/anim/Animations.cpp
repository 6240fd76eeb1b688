// The animation files of the pack: every effect, vegetable and story animation the game plays,
// with the pictures of their parts under "anim/". Timings are at 30 frames a second.
#include "tools/assetgen/anim/Animations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/assetgen/Painters.h"
#include "tools/assetgen/anim/AnimArt.h"
#include "tools/assetgen/anim/AnimBuilder.h"

namespace assetgen {

namespace {

using anim::Animation;
using anim::Colour;
using anim::File;
using anim::K;
using anim::Part;
using anim::PictureWriter;
using anim::rgb;

constexpr double kPi = 3.14159265358979323846;
// Ids run from 0 to 54. Each one gets its own picture folder under "anim/enemy/" and two animation
// files, so raising this number adds output for the new ids without another change here.
constexpr int kVegetables = 55;
// Sizes the builder table in skills(). An extra builder without a change here fails to compile,
// while too large a number leaves null entries that the loop would call.
constexpr int kSkills = 6;

const Colour kWhite{1, 1, 1};
const Colour kGold = rgb(0xffd23c);
const Colour kOrange = rgb(0xff8a2a);
const Colour kRed = rgb(0xe8323c);
const Colour kPurple = rgb(0xa055e8);
const Colour kPink = rgb(0xff6ec8);
const Colour kSky = rgb(0x5ab4ff);
const Colour kGreen = rgb(0x48c868);

// A value that travels from fn(0) to fn(1) once per loop, starting `phase` of the way along, so that
// many copies with different phases stream without a gap and the loop joins seamlessly.
void cycle(Part& p, const std::string& channel, int frames, double phase,
           const std::function<double(double)>& fn) {
    // `phase` has to lie in [0, 1): at 1 or more, `wrap` is zero or negative and the jump below is
    // never inserted. `frames` must be positive, because the last key is read after the loop.
    std::vector<K> keys;
    auto u = [&](double f) { return std::fmod(phase + f / frames, 1.0); };
    // With 30 frames and phase 0.37, u starts at 0.37 and reaches 1 at frame 18.9, between two
    // sampled frames.
    double wrap = (1.0 - phase) * frames;  // frame where u returns to 0
    // Curves such as sines are sampled at every third frame with linear keys between, which keeps
    // the files small and the curve close to its true shape.
    const int step = 3;
    for (int f = 0; f < frames; f += step) {
        double next = std::min<double>(f + step, frames - 1);
        keys.push_back({double(f), fn(u(f))});
        // Two keys on the same frame make the value jump from the end of the travel to its start.
        // Without them the part would glide backwards between two samples, for example from frame
        // 18 to 21 when the wrap is at 18.9. With phase 0 the wrap equals `frames`, outside the
        // animation, and the loop's own restart does the jump.
        if (wrap > f && wrap <= next && wrap < frames - 1) {
            keys.push_back({wrap, fn(1.0)});
            keys.push_back({wrap, fn(0.0)});
        }
    }
    // The sampling stops at the last multiple of three, 27 for 30 frames, so the final frame needs
    // a key of its own. When the last frame is itself a multiple of three, as 39 is for 40 frames,
    // the key is already there.
    if (keys.back().frame < frames - 1) keys.push_back({double(frames - 1), fn(u(frames - 1))});
    p.track(channel, std::move(keys));
}

// Opacity that fades in over the first part of a travel and out over the last.
std::function<double(double)> fadeInOut(double peak = 255, double in = 0.15, double out = 0.25) {
    // Opacity is 0 at both u = 0 and u = 1, which hides the jump in position that cycle() makes
    // there. With the defaults, u = 0.075 gives 127.5 on the way in and u = 0.875 gives 127.5 on
    // the way out. The lambda copies its settings because it outlives this call.
    return [=](double u) {
        if (u < in) return peak * u / in;
        if (u > 1 - out) return peak * (1 - u) / out;
        return peak;
    };
}

std::function<double(double)> lerp(double a, double b) {
    // Not clamped, but cycle() passes u between 0 and 1. `a` may be greater than `b`, which is how
    // falling drops and confetti are described.
    return [=](double u) { return a + (b - a) * u; };
}

// Collects the output of one run: pic() paints the pictures and hands back their asset paths, the
// effect functions build a File from those paths, and write() stores it as text in the pack.
// Failures latch, so the effect functions ignore the result of write() and the caller asks ok()
// once at the end.
class Writer {
  public:
    explicit Writer(const std::string& packDir) : packDir_(packDir), pics_(packDir) {}

    PictureWriter& pics() { return pics_; }
    // Asking for the same path again paints nothing, so the first size and painter given for a
    // path are the ones that count. Pictures shared between effects must therefore be requested
    // with the same arguments everywhere.
    const std::string& pic(const std::string& path, int w, int h, const anim::Paint& paint) {
        return pics_.picture(path, w, h, paint);
    }

    bool write(const std::string& path, const File& file) {
        // After any earlier failure, of a picture or of a file, nothing more is written and the
        // first message in `error_` stays as it was.
        if (!ok()) return false;
        std::filesystem::path full = std::filesystem::path(packDir_) / path;
        std::error_code ec;
        // The error code is not looked at here: if the folder could not be made, opening the file
        // fails and the check after close() reports it.
        std::filesystem::create_directories(full.parent_path(), ec);
        std::string text = file.toJson();
        // Binary mode keeps line ends as they are on each platform, so the same input gives the
        // same bytes. An existing file is replaced.
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so the stream is tested afterwards; a full disk may show up
        // only at this point.
        out.close();
        if (!out) {
            error_ = "cannot write " + full.string();
            std::fprintf(stderr, "assetgen: %s\n", error_.c_str());
            return false;
        }
        return true;
    }
    // Joins the two places an error can be kept: this class for animation files, the picture
    // writer for pictures.
    bool ok() const { return error_.empty() && pics_.ok(); }

  private:
    std::string packDir_;
    PictureWriter pics_;
    std::string error_;
};

// ------------------------------------------------------------------------------------ tap effects

struct TapLook {
    // Names the picture folder under "anim/" and also selects the shape of the small thrown part:
    // "tap" gets a pointed star, another name gets a sparkle.
    std::string folder;
    Colour main, accent;
};

// Builds three variants, _01 to _03, into one file. `dataName` names both the file and the
// animations in it, while the pictures go to the folder in `look`, so the two names can differ.
void tapEffects(Writer& w, const std::string& dataName, const TapLook& look) {
    const std::string d = "anim/" + look.folder + "/";
    std::string ring = w.pic(d + "ring.png", 120, 120, anim::ring(look.main));
    std::string flash = w.pic(d + "flash.png", 96, 96, anim::glow(look.main));
    std::string starPic = w.pic(d + "star.png", 36, 36,
                                look.folder == "tap" ? anim::star(look.accent) : anim::sparkle(look.accent));
    std::string burstPic = w.pic(d + "burst.png", 100, 100, anim::burst(look.main, 10));
    std::string dot = w.pic(d + "dot.png", 16, 16, anim::disc(look.accent));

    File f;
    // Frames count from 0, so the last one is 8 and the fades end there. A change of `n` has to
    // move those keys too.
    const int n = 9;  // 0.3 s
    // 01: a ring that opens and fades around a short flash
    {
        Animation& a = f.animation(dataName + "_01", n);
        a.part("flash", flash)
            .track("scale", {{0, 0.5}, {5, 1.1, "easeOut"}})
            .track("opacity", {{0, 255}, {5, 0}});
        a.part("ring", ring)
            .track("scale", {{0, 0.25}, {8, 1.2, "easeOut"}})
            .track("opacity", {{0, 255}, {4, 230}, {8, 0}});
    }
    // 02: little stars thrown outwards
    {
        Animation& a = f.animation(dataName + "_02", n);
        a.part("flash", flash)
            .track("scale", {{0, 0.4}, {4, 0.8, "easeOut"}})
            .track("opacity", {{0, 220}, {4, 0}});
        for (int i = 0; i < 6; ++i) {
            // Six directions 60 degrees apart, tilted by 0.3 radians (about 17 degrees) so that
            // none lies flat. Star 0 ends at about (66.9, 20.7), 70 points from the middle.
            double ang = i * kPi / 3 + 0.3;
            a.part("star" + std::to_string(i), starPic)
                .track("x", {{0, 0}, {8, 70 * std::cos(ang), "easeOut"}})
                .track("y", {{0, 0}, {8, 70 * std::sin(ang), "easeOut"}})
                .track("rotation", {{0, 0}, {8, 120}})
                .track("scale", {{0, 1.2}, {8, 0.5}})
                .track("opacity", {{0, 255}, {5, 255}, {8, 0}});
        }
    }
    // 03: a spiky burst that pops and turns, with sparks
    {
        Animation& a = f.animation(dataName + "_03", n);
        a.part("burst", burstPic)
            .track("scale", {{0, 0.3}, {3, 1.1, "easeOut"}, {8, 0.9}})
            .track("rotation", {{0, -20}, {8, 25}})
            .track("opacity", {{0, 255}, {4, 255}, {8, 0}});
        for (int i = 0; i < 4; ++i) {
            // The four diagonals. Sparks start 20 points out, so they come from the rim of the
            // burst and not from its centre: the first goes from about (14, 14) to (57, 57).
            double ang = i * kPi / 2 + kPi / 4;
            a.part("spark" + std::to_string(i), dot)
                .track("x", {{0, 20 * std::cos(ang)}, {8, 80 * std::cos(ang), "easeOut"}})
                .track("y", {{0, 20 * std::sin(ang)}, {8, 80 * std::sin(ang), "easeOut"}})
                .track("opacity", {{0, 255}, {8, 0}});
        }
    }
    w.write("effect/tap/" + dataName + ".ssbp", f);
}

// ------------------------------------------------------------------------------------ vegetables

// The vegetable is the pack's own figure (the one on its harvest and picture-book pictures), drawn
// into the same 240 × 300 box as the flying harvest picture, which the game centres 100 points above
// the player: so the hand-over from animation to picture does not jump. The feet stand 30 points
// below the player's origin, 20 points above the bottom of the picture.
constexpr int kBodyW = 240, kBodyH = 300;
// The anchor puts the point 20 up from the picture's bottom at y = -30. The box then reaches from
// -50 to 250 and its middle is at 100, the height where the harvest picture is centred. These
// numbers and the box size have to change together.
constexpr double kFeetY = -30;
constexpr double kFeetAnchor = 20.0 / kBodyH;

anim::Paint vegetableFigure(int id, Mood mood) {
    return [id, mood](cairo_t* cr, double w, double h) {
        // For the 240 × 300 box, w and h * 0.8 are both 240, so the size passed is 235.2 and the
        // point is (120, 162). Cairo's y axis points down, so the 0.04 shifts the figure 12 units
        // lower. Each mood uses the same placement, which lets the pictures be swapped without a
        // shift.
        drawVegetable(cr, id, w / 2, h / 2 + h * 0.04, std::min(w, h * 0.8) * 0.98, mood);
    };
}

// Writes two files for one id: the everyday one with "wait" and "damage", and a separate one with
// "ko". The three body pictures differ only in mood, and the "anim/common/" ones are shared by
// each vegetable and painted on the first call.
void vegetable(Writer& w, int id) {
    char num[16];  // room for any int: optimised builds check the bound
    std::snprintf(num, sizeof num, "%02d", id);
    const std::string d = std::string("anim/enemy/") + num + "/";
    std::string body = w.pic(d + "body.png", kBodyW, kBodyH, vegetableFigure(id, Mood::Happy));
    std::string hurt = w.pic(d + "body_hurt.png", kBodyW, kBodyH, vegetableFigure(id, Mood::Determined));
    std::string knocked = w.pic(d + "body_ko.png", kBodyW, kBodyH, vegetableFigure(id, Mood::Knocked));
    std::string hit = w.pic("anim/common/hit.png", 140, 140, anim::burst(rgb(0xfff4a0), 12));
    std::string dizzy = w.pic("anim/common/dizzy.png", 36, 36, anim::star(kGold));
    std::string dust = w.pic("anim/common/dust.png", 120, 80, anim::puff(rgb(0xd8c8a8)));
    std::string flash = w.pic("anim/common/flash.png", 128, 128, anim::glow(kWhite));

    {
        File f;
        // Waiting (1.33 s, looped): breathing in and out, swaying a little on its feet.
        const int n = 40;
        // The File keeps its animations in a vector, so adding one may move the earlier ones.
        // `wait` must be finished before "damage" is added and not touched after that; the same
        // goes for a Part reference once another part is added.
        Animation& wait = f.animation("wait", n);
        // Scaling and turning happen around the feet because the anchor sits there, so the body
        // breathes without leaving the ground. The values at frame 39 are just short of those at
        // frame 0, since frame 0 follows it in the loop and equal values would hold the pose for
        // two frames.
        wait.part("body", body)
            .anchor(0.5, kFeetAnchor)
            .track("y", {{0, kFeetY}})
            .track("scaleY", {{0, 1, "easeInOut"}, {20, 1.04, "easeInOut"}, {39, 1.002}})
            .track("scaleX", {{0, 1, "easeInOut"}, {20, 0.98, "easeInOut"}, {39, 0.999}})
            .track("rotation",
                   {{0, 0, "easeInOut"}, {10, 2.5, "easeInOut"}, {30, -2.5, "easeInOut"}, {39, -0.1}});

        // A flinch (0.4 s): squashed and shaken with gritted teeth, a flash where the rope pulls.
        const int m = 12;
        Animation& dmg = f.animation("damage", m);
        // The swings shrink from 12 to 3 points and settle at 0 on the last frame, in the pose
        // where "wait" begins. The face returns to the normal picture at frame 9, while the body
        // is still settling.
        dmg.part("body", body)
            .anchor(0.5, kFeetAnchor)
            .images({{0, hurt}, {9, body}})
            .track("x", {{0, 0}, {2, -12}, {4, 10}, {6, -6}, {8, 3}, {11, 0}})
            .track("y", {{0, kFeetY}})
            .track("rotation", {{0, 0}, {2, -6}, {4, 5}, {6, -3}, {8, 1}, {11, 0}})
            .track("scaleX", {{0, 1.14}, {6, 0.97, "easeOut"}, {11, 1}})
            .track("scaleY", {{0, 0.86}, {6, 1.04, "easeOut"}, {11, 1}});
        dmg.part("hit", hit)
            .at(40, 110)
            .track("scale", {{0, 0.4}, {5, 1.1, "easeOut"}})
            .track("rotation", {{0, 0}, {6, 30}})
            .track("opacity", {{0, 255}, {6, 0}});
        char path[64];
        std::snprintf(path, sizeof path, "enemy/%02d/enemy_%02d.ssbp", id, id);
        w.write(path, f);
    }
    // Knocked out (1 s): a hard shake and a flash, then it pops up out of the ground, dizzy, ending
    // 100 points higher, where the game's flying picture of a boss harvest starts.
    {
        File f;
        const int n = 30;
        Animation& ko = f.animation("ko", n);
        // One pass for each side: `side` is -1 or 1 and mirrors the x values, so the dust spreads
        // from 40 to 130 points on either side. It stays invisible through frame 8, when the body
        // leaves the ground.
        for (int side = -1; side <= 1; side += 2) {
            ko.part(side < 0 ? "dust_left" : "dust_right", dust)
                .track("x", {{0, side * 40.0}, {8, side * 40.0}, {22, side * 130.0, "easeOut"}})
                .track("y", {{0, -20}, {8, -20}, {22, 0, "easeOut"}})
                .track("scale", {{0, 0.3}, {8, 0.5}, {22, 1.3, "easeOut"}})
                .track("opacity", {{0, 0}, {8, 0, "step"}, {9, 230}, {29, 0}});
        }
        // The feet go from -30 down to -50 at frame 8, up to 80 at frame 18, and settle at 70 on
        // frame 29. The squash at 8 and the stretch at 12 go with the crouch and the leap; both
        // scales are back at 1 for the hand-over.
        ko.part("body", knocked)
            .anchor(0.5, kFeetAnchor)
            .track("x", {{0, 0}, {2, -15}, {4, 15}, {6, -10}, {8, 0}})
            .track("y", {{0, kFeetY}, {8, kFeetY - 20}, {18, kFeetY + 110, "easeOut"}, {29, kFeetY + 100}})
            .track("scaleX", {{0, 1}, {8, 1.18, "easeIn"}, {12, 0.9}, {18, 1.02}, {29, 1}})
            .track("scaleY", {{0, 1}, {8, 0.82, "easeIn"}, {12, 1.12}, {18, 0.98}, {29, 1}})
            .track("rotation", {{0, 0}, {18, -8}, {24, 6}, {29, 0}});
        ko.part("flash", flash)
            .at(0, 100)
            .track("scale", {{0, 1}, {6, 3.2, "easeOut"}})
            .track("opacity", {{0, 255}, {6, 0}});
        // The dizzy stars circle just above the head, wherever the figure's head is.
        const double headTop = kFeetY + 100 + (kBodyH * (1 - kFeetAnchor) - w.pics().opaqueTop(knocked));
        for (int i = 0; i < 3; ++i) {
            Part& s = ko.part("dizzy" + std::to_string(i), dizzy);
            // Phases 0, 1/3 and 2/3 set the stars 120 degrees apart. The path is 70 wide and 18
            // high to each side, a flat ellipse that reads as a circle seen from the side. Sine
            // and cosine agree at u = 0 and 1, so the wrap in cycle() shows no jump.
            double phase = i / 3.0;
            cycle(s, "x", n, phase, [](double u) { return 70 * std::cos(u * 2 * kPi); });
            cycle(s, "y", n, phase,
                  [headTop](double u) { return headTop + 12 + 18 * std::sin(u * 2 * kPi); });
            // Hidden until the body is well off the ground, because the stars circle at the final
            // head height from frame 0 on.
            s.track("opacity", {{0, 0}, {12, 0, "step"}, {14, 255}});
            s.track("rotation", {{0, 0}, {29, 360}});
        }
        char path[64];
        std::snprintf(path, sizeof path, "enemy/%02d/enemy_%02d_ko.ssbp", id, id);
        w.write(path, f);
    }
}

// ------------------------------------------------------------------------------------ level up

void levelUp(Writer& w) {
    std::string ringPic = w.pic("anim/lvup/ring.png", 240, 80, anim::ring(kGold, 0.08));
    std::string arrow = w.pic("anim/lvup/arrow.png", 40, 52, anim::arrowUp(kGreen));
    std::string text = w.pic("anim/lvup/text.png", 280, 72, anim::banner("LEVEL UP!", rgb(0xff9a1e), kWhite));
    std::string spark = w.pic("anim/lvup/sparkle.png", 40, 40, anim::sparkle(kGold));
    File f;
    const int n = 36;  // 1.2 s
    Animation& a = f.animation("main", n);
    a.part("ring", ringPic)
        .at(0, -70)
        .track("scaleX", {{0, 0.3}, {12, 1.2, "easeOut"}, {35, 1.3}})
        .track("scaleY", {{0, 0.3}, {12, 1.2, "easeOut"}, {35, 1.3}})
        .track("opacity", {{0, 0}, {3, 255}, {24, 200}, {35, 0}});
    for (int i = 0; i < 4; ++i) {
        // Arrows stand at -90, -30, 30 and 90 and start three frames apart. The last one starts at
        // frame 9 and is gone at 29, within the 36 frames. For the first, the delay is 0 and two
        // keys fall on frame 0 with equal values.
        double x = -90 + i * 60, delay = i * 3;
        a.part("arrow" + std::to_string(i), arrow)
            .track("x", {{0, x}})
            .track("y", {{0, -80}, {delay, -80}, {delay + 20, 90, "easeOut"}})
            .track("opacity",
                   {{0, 0}, {delay, 0, "step"}, {delay + 1, 255}, {delay + 14, 255}, {delay + 20, 0}});
    }
    a.part("text", text)
        .track("x", {{0, 0}})
        .track("y", {{0, 70}, {26, 100}, {35, 130, "easeIn"}})
        .track("scale", {{0, 0.1}, {6, 1.2, "easeOut"}, {10, 1}})
        .track("opacity", {{0, 255}, {26, 255}, {35, 0}});
    for (int i = 0; i < 3; ++i) {
        // The angles are 0.6, 1.6 and 2.6 radians and the sign flips for the odd one. The sparkles
        // end at about (85, 105), (-150, 140) and (77, 101), so two fly right and one left, each
        // upwards from y = 60.
        double ang = 0.6 + i * 1.0;
        a.part("sparkle" + std::to_string(i), spark)
            .track("x", {{0, 0}, {16, 150 * std::cos(ang + kPi / 2) * (i % 2 ? 1 : -1), "easeOut"}})
            .track("y", {{0, 60}, {16, 60 + 80 * std::sin(ang), "easeOut"}})
            .track("rotation", {{0, 0}, {35, 180}})
            .track("opacity", {{0, 0}, {4, 0, "step"}, {5, 255}, {20, 0}});
    }
    w.write("effect/lvup/levelup.ssbp", f);
}

// ------------------------------------------------------------------------------------ skills

// Entry, loop and exit of one layered effect: `build(a, phase)` adds the parts where phase is
// "in" (0 → 1 over the entry), "main" (steady, looping) or "out" (1 → 0).
using SkillBuilder = std::function<void(Animation& a, const std::string& phase)>;

// Each animation is filled completely before the next is added, so the reference given to `build`
// stays valid while it runs. Builders run at once, which is why they may capture local variables
// by reference.
void inMainOut(File& f, const std::string& suffix, const SkillBuilder& build) {
    build(f.animation("in" + suffix, 15), "in");
    build(f.animation("main" + suffix, 30), "main");
    build(f.animation("out" + suffix, 15), "out");
}

// Opacity and scale of a whole layer for the three phases.
Part& layerFade(Part& p, const std::string& phase, double opacity, double scale = 1.0) {
    // Keys end at 14, the last frame of the 15-frame entry and exit. The exit starts at the
    // opacity and scale where the entry stops: with 210 and 1.6, the scale goes from 0.32 to 1.6
    // on entry and from 1.6 to 2.08 on exit. The loop gets just a scale, so the caller supplies
    // its opacity. The part is returned for chaining.
    if (phase == "in") {
        p.track("opacity", {{0, 0}, {14, opacity, "easeOut"}})
            .track("scale", {{0, scale * 0.2}, {14, scale, "easeOut"}});
    } else if (phase == "out") {
        p.track("opacity", {{0, opacity}, {14, 0, "easeIn"}}).track("scale", {{0, scale}, {14, scale * 1.3}});
    } else {
        p.track("scale", {{0, scale}});
    }
    return p;
}

// 00: awakening, a golden aura rising around the pair.
void skillAwakening(Writer& w, File& f) {
    std::string aura = w.pic("anim/skill/00/aura.png", 200, 240, anim::glow(kGold, 0.8));
    std::string spark = w.pic("anim/skill/00/spark.png", 36, 36, anim::sparkle(rgb(0xfff080)));
    std::string ringPic = w.pic("anim/skill/00/ring.png", 240, 80, anim::ring(kOrange, 0.08));
    inMainOut(f, "", [&](Animation& a, const std::string& phase) {
        Part& au = a.part("aura", aura).at(0, 150);
        layerFade(au, phase, 210, 1.6);
        // layerFade() has already given the loop a scale, and this gives the same channel again,
        // so the pulse depends on how track() treats a repeated channel. The pulse ends at 172 and
        // 1.605, one small step before its starting values.
        if (phase == "main")
            au.track("opacity", {{0, 170, "easeInOut"}, {15, 230, "easeInOut"}, {29, 172}})
                .track("scale", {{0, 1.6, "easeInOut"}, {15, 1.7, "easeInOut"}, {29, 1.605}});
        // `au` is not used from here on, because adding the ring may move the parts already in the
        // list. In the loop the ring grows while it fades to 0, so its return to the small size is
        // not seen.
        Part& rg = a.part("ring", ringPic).at(0, 20);
        if (phase == "main")
            rg.track("scale", {{0, 0.9}, {29, 1.4}}).track("opacity", {{0, 220}, {29, 0}});
        else
            layerFade(rg, phase, 220, 1.2);
        for (int i = 0; i < 5; ++i) {
            Part& s = a.part("spark" + std::to_string(i), spark).track("x", {{0, -100.0 + i * 50}});
            if (phase == "main") {
                // Subtracting the floor keeps the phase in the range cycle() needs: spark 3 gets
                // 1.11 - 1 = 0.11. Height and opacity must share one phase, or the fade would not
                // cover the jump from 320 back to 0.
                cycle(s, "y", 30, i * 0.37 - std::floor(i * 0.37), lerp(0, 320));
                cycle(s, "opacity", 30, i * 0.37 - std::floor(i * 0.37), fadeInOut());
            } else {
                s.track("y", {{0, 40.0 + i * 30}, {14, 160.0 + i * 30}});
                layerFade(s, phase, 255);
            }
        }
    });
}

// 01: rain, clouds over the field and falling drops.
void skillRain(Writer& w, File& f) {
    std::string cloudPic = w.pic("anim/skill/01/cloud.png", 320, 170, anim::cloud(rgb(0xb8c4d8)));
    std::string drop = w.pic("anim/skill/01/drop.png", 20, 34, anim::raindrop(kSky));
    inMainOut(f, "", [&](Animation& a, const std::string& phase) {
        const double cloudX[] = {-170, 60, 220}, cloudY[] = {420, 470, 400};
        for (int c = 0; c < 3; ++c) {
            // Clouds enter from y = 760 and leave to it. The entry ends and the exit begins at the
            // resting height, which is also where the loop's 10-point bob starts, so the three
            // animations join without a jump.
            Part& p = a.part("cloud" + std::to_string(c), cloudPic).track("x", {{0, cloudX[c]}});
            if (phase == "in")
                p.track("y", {{0, 760}, {14, cloudY[c], "easeOut"}});
            else if (phase == "out")
                p.track("y", {{0, cloudY[c]}, {14, 760, "easeIn"}});
            else
                p.track(
                    "y",
                    {{0, cloudY[c], "easeInOut"}, {15, cloudY[c] - 10, "easeInOut"}, {29, cloudY[c] - 0.1}});
        }
        for (int i = 0; i < 12; ++i) {
            double x = -290 + i * 53 + (i % 3) * 9;
            // Steps of 0.618, close to the golden ratio, spread the phases evenly with no visible
            // pattern, however many drops there are.
            double phaseOf = std::fmod(i * 0.618, 1.0);
            Part& p =
                a.part("drop" + std::to_string(i), drop).track("x", {{0, x}}).track("rotation", {{0, 12}});
            if (phase == "main") {
                cycle(p, "y", 30, phaseOf, lerp(360, -480));
                cycle(p, "opacity", 30, phaseOf, fadeInOut(230, 0.1, 0.15));
            } else {
                // The same height as lerp(360, -480) gives at this phase, so each drop begins the
                // entry or exit where the loop has it on frame 0. For drop 1, 360 - 840 * 0.618 is
                // about -159. Falling 400 in 14 frames is about 28.6 a frame, close to the loop's
                // 28. A change to the range in the loop has to be made here too.
                double y0 = 360 - 840 * phaseOf;
                p.track("y", {{0, y0}, {14, y0 - 400}});
                layerFade(p, phase, 230);
            }
        }
    });
}

// 02: cheer, hearts and notes bobbing up from both sides.
void skillCheer(Writer& w, File& f) {
    std::string heartPic = w.pic("anim/skill/02/heart.png", 48, 44, anim::heart(kPink));
    std::string notePic = w.pic("anim/skill/02/note.png", 40, 52, anim::note(rgb(0xffe14a)));
    std::string spark = w.pic("anim/skill/02/sparkle.png", 32, 32, anim::sparkle(kPink));
    inMainOut(f, "", [&](Animation& a, const std::string& phase) {
        for (int i = 0; i < 10; ++i) {
            bool left = i % 2 == 0;
            // Even numbers go left, odd ones right, which gives -200 and -250 on one side and 225
            // and 275 on the other; the middle stays free.
            double x = (left ? -1 : 1) * (200 + (i % 4) * 25);
            double phaseOf = std::fmod(i * 0.29, 1.0);
            const std::string& pic = i % 3 == 2 ? spark : (i % 3 == 0 ? heartPic : notePic);
            Part& p = a.part("float" + std::to_string(i), pic);
            if (phase == "main") {
                cycle(p, "y", 30, phaseOf, lerp(-420, 120));
                // Two full swings for each climb. The sine is 0 at both ends, so x is the same
                // before and after the wrap. The entry and exit use the bare x.
                cycle(p, "x", 30, phaseOf, [x](double u) { return x + 22 * std::sin(u * 4 * kPi); });
                cycle(p, "opacity", 30, phaseOf, fadeInOut());
                cycle(p, "rotation", 30, phaseOf, [](double u) { return 15 * std::sin(u * 2 * kPi); });
            } else {
                // 540 is the length of the loop's climb from -420 to 120, so the entry starts from
                // the loop's first height for this phase.
                double y0 = -420 + 540 * phaseOf;
                p.track("x", {{0, x}}).track("y", {{0, y0}, {14, y0 + 120}});
                layerFade(p, phase, 255);
            }
        }
    });
}

// 03: bubbles rising across the screen.
void skillBubble(Writer& w, File& f) {
    std::string big = w.pic("anim/skill/03/bubble.png", 90, 90, anim::bubble(rgb(0x7ad8ff)));
    std::string small = w.pic("anim/skill/03/bubble_small.png", 40, 40, anim::bubble(rgb(0xa8f0ff)));
    inMainOut(f, "", [&](Animation& a, const std::string& phase) {
        for (int i = 0; i < 12; ++i) {
            // The remainder scatters the bubbles over -280 to 280 without random numbers, so the
            // output repeats exactly: the first four stand at -280, -69, 142 and -207.
            double x = -280 + std::fmod(i * 211.0, 560.0);
            double phaseOf = std::fmod(i * 0.41, 1.0);
            Part& p = a.part("bubble" + std::to_string(i), i % 3 == 0 ? big : small);
            if (phase == "main") {
                cycle(p, "y", 30, phaseOf, lerp(-520, 520));
                cycle(p, "x", 30, phaseOf, [x](double u) { return x + 30 * std::sin(u * 2 * kPi); });
                cycle(p, "opacity", 30, phaseOf, fadeInOut(230, 0.1, 0.1));
            } else {
                // Follows the loop's range of -520 to 520, as in the cheer effect: bubble 1 with
                // phase 0.41 starts at -93.6.
                double y0 = -520 + 1040 * phaseOf;
                p.track("x", {{0, x}}).track("y", {{0, y0}, {14, y0 + 200}});
                layerFade(p, phase, 230);
            }
        }
    });
}

// 04: alter egos, shadow copies of the pair behind it and a puff of smoke in front.
void skillAlterEgo(Writer& w, File& f) {
    std::string clone = w.pic("anim/skill/04/clone.png", 200, 220, anim::pairSilhouette(rgb(0x7a5ad0)));
    std::string smoke = w.pic("anim/skill/04/smoke.png", 120, 80, anim::puff(rgb(0xe8e0ff)));
    std::string spark = w.pic("anim/skill/04/sparkle.png", 32, 32, anim::sparkle(kPurple));
    // Relative to the player, the pair stands about 50 points left and 100 up.
    auto back = [&](Animation& a, const std::string& phase) {
        const double xs[] = {-170, 60};
        for (int c = 0; c < 2; ++c) {
            Part& p = a.part("clone" + std::to_string(c), clone).anchor(0.5, 0);
            if (phase == "in") {
                p.track("x", {{0, -50}, {14, xs[c], "easeOut"}})
                    .track("y", {{0, -10}})
                    .track("opacity", {{0, 0}, {10, 170}});
            } else {
                // Taken from the animation's length because the bob also serves the shorter exit:
                // 30 frames give 15 and 29, and 15 frames give 7 and 14.
                double mid = a.frames / 2, last = a.frames - 1;
                p.track("x", {{0, xs[c]}})
                    .track("y", {{0, -10.0 - c * 6, "easeInOut"},
                                 {mid, 4.0 - c * 6, "easeInOut"},
                                 {last, -9.9 - c * 6}})
                    .track("opacity", {{0, 150, "easeInOut"}, {mid, 190, "easeInOut"}, {last, 151}});
            }
        }
    };
    auto front = [&](Animation& a, const std::string& phase) {
        const double xs[] = {-170, 60};
        for (int c = 0; c < 2; ++c) {
            Part& p =
                a.part("smoke" + std::to_string(c), smoke).track("x", {{0, xs[c]}}).track("y", {{0, 10}});
            if (phase == "in")
                p.track("scale", {{0, 0.3}, {8, 1.4, "easeOut"}, {14, 1.6}})
                    .track("opacity", {{0, 255}, {8, 220}, {14, 0}});
            else
                p.track("opacity", {{0, 0}});
        }
        for (int i = 0; i < 4; ++i) {
            Part& s = a.part("sparkle" + std::to_string(i), spark);
            // Even sparkles circle one clone and odd ones the other. The two sharing a centre have
            // phases half a turn apart, 0 and 0.5 or 0.25 and 0.75, so they stay opposite each
            // other.
            double ph = i / 4.0;
            double cx = i % 2 ? 60 : -170;
            cycle(s, "x", a.frames, ph, [cx](double u) { return cx + 60 * std::cos(u * 2 * kPi); });
            cycle(s, "y", a.frames, ph, [](double u) { return 120 + 40 * std::sin(u * 2 * kPi); });
            if (phase == "in")
                s.track("opacity", {{0, 0}, {14, 255}});
            else
                s.track("opacity",
                        {{0, 220, "easeInOut"}, {a.frames / 2.0, 120, "easeInOut"}, {a.frames - 1.0, 219}});
        }
    };
    // The split layers have an entry and a loop but no exit; "out" exists just in the combined set
    // below. The back and front of a phase have equal length so that they can run in step.
    back(f.animation("in_back", 15), "in");
    front(f.animation("in_front", 15), "in");
    back(f.animation("main_back", 30), "main");
    front(f.animation("main_front", 30), "main");
    // Both layers at once, for a single player.
    auto both = [&](Animation& a, const std::string& phase) {
        back(a, phase == "out" ? "main" : phase);
        front(a, phase == "out" ? "main" : phase);
        if (phase == "out")
            for (auto& p : a.parts)
                p.track("opacity", {{0, 180}, {14, 0}});
    };
    both(f.animation("in", 15), "in");
    both(f.animation("main", 30), "main");
    both(f.animation("out", 15), "out");
}

// 05: critical, flames and a turning target behind the pair.
void skillCritical(Writer& w, File& f) {
    std::string flamePic = w.pic("anim/skill/05/flame.png", 160, 220, anim::flame(kRed, rgb(0xffd040)));
    std::string targetPic = w.pic("anim/skill/05/target.png", 220, 220, anim::target(rgb(0xff4a3a)));
    inMainOut(f, "", [&](Animation& a, const std::string& phase) {
        const double xs[] = {-80, 0, 80};
        for (int i = 0; i < 3; ++i) {
            Part& p = a.part("flame" + std::to_string(i), flamePic)
                          .anchor(0.5, 0)
                          .track("x", {{0, xs[i]}})
                          .track("y", {{0, 0}});
            if (phase == "main") {
                double s = i == 1 ? 1.2 : 0.9;
                // Shifts the flicker by 5 frames per flame, so they peak at frames 5, 10 and 15
                // and not together. The latest shifted key is at 25, still before the closing key
                // at 29; a larger shift would break the order of the keys.
                double o = i * 5;
                p.track("scaleY",
                        {{0, s}, {o + 5, s * 1.12, "easeInOut"}, {o + 15, s * 0.95, "easeInOut"}, {29, s}})
                    .track("scaleX", {{0, s}})
                    .track("opacity", {{0, 220}, {10, 180}, {20, 235}, {29, 220}});
            } else {
                layerFade(p, phase, 220, i == 1 ? 1.2 : 0.9);
            }
        }
        Part& t = a.part("target", targetPic).at(0, 140);
        if (phase == "main")
            t.track("rotation", {{0, 0}, {29, 348}}).track("opacity", {{0, 200}});
        else
            layerFade(t, phase, 200).track("rotation", {{0, 0}, {14, phase == "in" ? 180.0 : -90.0}});
    });
}

void skills(Writer& w) {
    using Fn = void (*)(Writer&, File&);
    // The position in this table is the number in the file name: index 4 gives
    // "effect/skill/04/magical_04.ssbp". The builders name their picture folders themselves, so
    // reordering the table would separate the two.
    const Fn builders[kSkills] = {skillAwakening, skillRain,     skillCheer,
                                  skillBubble,    skillAlterEgo, skillCritical};
    for (int i = 0; i < kSkills; ++i) {
        File f;
        builders[i](w, f);
        char path[64];
        std::snprintf(path, sizeof path, "effect/skill/%02d/magical_%02d.ssbp", i, i);
        w.write(path, f);
    }
}

// ------------------------------------------------------------------------------------ boss and wins

void bossEffects(Writer& w) {
    std::string red = w.pic("anim/boss/red.png", 16, 16, anim::solid(kRed));
    std::string stripes =
        w.pic("anim/boss/stripes.png", 640, 56, anim::hazardStripes(rgb(0xffd21e), rgb(0x2a1a1a)));
    std::string edge = w.pic("anim/boss/edge.png", 64, 32, anim::edgeGlow(kRed));
    std::string warn = w.pic("anim/boss/warning.png", 300, 80, anim::banner("WARNING", kRed, kWhite));
    // The intro (1.5 s, centred on the screen): the screen flashes red twice while warning stripes
    // slide in; it holds its last frame while the game blinks the boss banner over it.
    {
        File f;
        const int n = 45;
        Animation& a = f.animation("main", n);
        // A 16-point square scaled by 42 and 74 covers 672 × 1184, a little more than the 640 ×
        // 1136 framed by the edge glows of the fight, so no border shows. The opacity peaks at
        // frames 5 and 15 and ends at 50, which remains on the held last frame.
        a.part("tint", red)
            .track("scaleX", {{0, 42}})
            .track("scaleY", {{0, 74}})
            .track("opacity", {{0, 0}, {5, 120}, {10, 30}, {15, 120}, {22, 40}, {44, 50}});
        for (int row = 0; row < 2; ++row) {
            double y = row == 0 ? 330 : -330;
            // The stripes are 640 wide and centred 700 points off, so their near end starts at
            // 380, outside a half width of 320. The two rows come from opposite sides.
            double from = row == 0 ? -700 : 700;
            a.part("stripes" + std::to_string(row), stripes)
                .track("x", {{0, from}, {12, 0, "easeOut"}})
                .track("y", {{0, y}})
                .track("opacity", {{0, 255}});
        }
        // Stays at scale 0 until frame 14, after the stripes have stopped at 12, and has faded out
        // by 44, so the held frame leaves the middle free.
        a.part("warning", warn)
            .track("y", {{0, 0}})
            .track("scale", {{0, 0}, {14, 0, "step"}, {20, 1.3, "easeOut"}, {24, 1}})
            .track("opacity", {{0, 255}, {34, 255}, {44, 0}});
        w.write("effect/boss/boss.ssbp", f);
    }
    // The fight (1 s, looped for the whole fight): a red glow pulsing along the screen's edges, out
    // of the way of the vegetable.
    {
        File f;
        const int n = 30;
        Animation& a = f.animation("main", n);
        // Position, turn and stretch of one strip. The scales are along the picture's own axes:
        // the top strip is 32 * 20 = 640 long and 64 thick, centred at 536, so it spans 504 to
        // 568.
        struct Edge {
            const char* name;
            double x, y, rotation, sx, sy;
        };
        const Edge edges[] = {
            {"left", -288, 0, 0, 1, 36},
            {"right", 288, 0, 180, 1, 36},
            {"top", 0, 536, 90, 1, 20},
            {"bottom", 0, -536, 270, 1, 20},
        };
        // One picture serves the four sides: its strong edge is on the left, and the rotation
        // turns that edge outwards. The opacity ends at 92, just short of the starting 90, to keep
        // the pulse even across the loop.
        for (const auto& e : edges) {
            a.part(e.name, edge)
                .at(e.x, e.y)
                .track("rotation", {{0, e.rotation}})
                .track("scaleX", {{0, e.sx}})
                .track("scaleY", {{0, e.sy}})
                .track("opacity", {{0, 90, "easeInOut"}, {15, 220, "easeInOut"}, {29, 92}});
        }
        w.write("effect/boss/fight.ssbp", f);
    }
}

// The win: fireworks over the whole sky above the pair (the player sits at (320, game height - 200))
// and confetti, with the field boss's star or a middle boss's crown in the middle. The middle win
// plays behind the ground layers, over a darkened sky, so everything stays above the hills.
void winEffect(Writer& w, bool big) {
    // Both variants ask for the same picture paths, so the second call reuses what the first one
    // painted; only the timelines and positions differ.
    const Colour colours[] = {kRed, kGold, kSky, kPink, kGreen};
    std::vector<std::string> works;
    for (int i = 0; i < 5; ++i)
        works.push_back(
            w.pic("anim/win/firework" + std::to_string(i) + ".png", 200, 200, anim::firework(colours[i])));
    std::string trail = w.pic("anim/win/trail.png", 14, 14, anim::glow(kWhite));
    std::string confetti[3] = {
        w.pic("anim/win/confetti0.png", 14, 22, anim::solid(kRed)),
        w.pic("anim/win/confetti1.png", 14, 22, anim::solid(kGold)),
        w.pic("anim/win/confetti2.png", 14, 22, anim::solid(kSky)),
    };
    std::string starPic = w.pic("anim/win/star.png", 160, 160, anim::star(kGold, 5, 0.5));
    std::string crownPic = w.pic("anim/win/crown.png", 150, 120, [](cairo_t* cr, double pw, double ph) {
        drawIcon(cr, "crown", pw / 2, ph / 2, std::min(pw, ph), hex("#ffc820"));
    });
    std::string rays = w.pic("anim/win/rays.png", 260, 260, anim::burst(rgb(0xfff0a0), 16));
    File f;
    const int n = 45;  // 1.5 s, played three times
    Animation& a = f.animation("main", n);
    a.part("rays", rays)
        .at(0, big ? -40 : 40)
        .track("rotation", {{0, 0}, {44, 30}})
        .track("scale", {{0, 0.5}, {8, 0.9, "easeOut"}, {44, 1.0}})
        .track("opacity", {{0, 0}, {4, 150}, {36, 150}, {44, 0}});
    // A five-pointed star looks the same after 72 degrees, so the repeat starts from a matching
    // pose. The crown has no such symmetry and swings between -8 and 8 instead. The vectors are
    // spelled out because a bare brace list cannot stand in a conditional expression.
    a.part(big ? "star" : "crown", big ? starPic : crownPic)
        .at(0, big ? -40 : 40)
        .track("rotation",
               big ? std::vector<K>{{0, 0}, {44, 72}} : std::vector<K>{{0, -8}, {22, 8}, {44, -8}})
        .track("scale", {{0, 0.3}, {8, 1.2, "easeOut"}, {36, 1.0}, {44, 0.3}})
        .track("opacity", {{0, 0}, {4, 255}, {36, 255}, {44, 0}});
    const int bursts = 5;
    for (int b = 0; b < bursts; ++b) {
        double x = -220 + b * 110;
        // The 20 is added to either case of the big win, giving heights 0 and 60 in turn; the
        // middle win uses 0 and 130.
        double y = big ? (b % 2 ? 40 : -20) + 20 : (b % 2 ? 130 : 0);
        // Rockets start 6 frames apart and climb 260 points in 10 frames. The trail goes out just
        // as its burst appears at `top`, at the same spot.
        double t0 = b * 6;
        double top = t0 + 10;
        a.part("trail" + std::to_string(b), trail)
            .track("x", {{0, x}})
            .track("y", {{0, y - 260}, {t0, y - 260}, {top, y, "easeOut"}})
            .track("opacity", {{0, 0}, {t0, 0, "step"}, {t0 + 1, 255}, {top, 255, "step"}, {top + 1, 0}});
        a.part("burst" + std::to_string(b), works[b % works.size()])
            .at(x, y)
            .track("scale", {{0, 0.1}, {top, 0.1}, {std::min(top + 14, 44.0), 1.4, "easeOut"}})
            .track("opacity", {{0, 0}, {top, 0, "step"}, {top + 1, 255}, {std::min(top + 22, 44.0), 0}});
    }
    for (int i = 0; i < 12; ++i) {
        double x = -300 + i * 52;
        Part& p = a.part("confetti" + std::to_string(i), confetti[i % 3]).track("x", {{0, x}});
        double ph = std::fmod(i * 0.37, 1.0);
        // the middle win's confetti falls through the sky only, down to the hills
        cycle(p, "y", n, ph, big ? lerp(200, -400) : lerp(200, -120));
        // 720 degrees are two whole turns, so the angle looks the same on both sides of the wrap.
        // The height does jump there, and the fade with the same phase hides it.
        cycle(p, "rotation", n, ph, lerp(0, 720));
        cycle(p, "opacity", n, ph, fadeInOut(255, 0.05, 0.2));
    }
    w.write(big ? "effect/win/big/win_big.ssbp" : "effect/win/middle/win_middle.ssbp", f);
}

// ------------------------------------------------------------------------------------ story

// The story intro (2 s, centred): the screen dims, a book flies in and opens, and a white glow
// fills the screen as the story scene takes over.
void storyIntro(Writer& w) {
    std::string dark = w.pic("anim/story/dark.png", 16, 16, anim::solid(rgb(0x100818)));
    std::string closedBook = w.pic("anim/story/book.png", 300, 220, anim::book(false, rgb(0x8a3a2a)));
    std::string openBook = w.pic("anim/story/book_open.png", 360, 240, anim::book(true, rgb(0x8a3a2a)));
    std::string spark = w.pic("anim/story/sparkle.png", 40, 40, anim::sparkle(kGold));
    std::string light = w.pic("anim/story/light.png", 128, 128, anim::glow(rgb(0xfff6e0)));
    File f;
    const int n = 60;
    Animation& a = f.animation("in", n);
    a.part("dark", dark)
        .track("scaleX", {{0, 42}})
        .track("scaleY", {{0, 74}})
        .track("opacity", {{0, 0}, {10, 170}});
    // One part shows both books, so the motion carries on through the swap at frame 30. The open
    // picture is larger, 360 × 240 against 300 × 220, and the centred anchor keeps its middle in
    // place.
    a.part("book", closedBook)
        .images({{0, closedBook}, {30, openBook}})
        .track("y", {{0, -600}, {18, 0, "easeOut"}})
        .track("rotation", {{0, -25}, {18, 0, "easeOut"}})
        .track("scale", {{0, 0.4}, {18, 1}, {30, 1.1}, {50, 1.5, "easeIn"}})
        .track("opacity", {{0, 255}, {50, 255}, {59, 0}});
    for (int i = 0; i < 6; ++i) {
        double ang = i * kPi / 3;
        // The sparkles wait unseen behind frame 30, when the book opens, then fly 220 points out
        // in six directions 60 degrees apart.
        a.part("sparkle" + std::to_string(i), spark)
            .track("x", {{0, 0}, {30, 0}, {48, 220 * std::cos(ang), "easeOut"}})
            .track("y", {{0, 0}, {30, 0}, {48, 220 * std::sin(ang), "easeOut"}})
            .track("rotation", {{0, 0}, {59, 270}})
            .track("opacity", {{0, 0}, {30, 0, "step"}, {31, 255}, {52, 0}});
    }
    // Starts at frame 36, once the book is open, and grows to 128 * 14 = 1792 points, far beyond
    // the screen. It reaches full opacity on the last frame, when the book has faded to 0.
    a.part("light", light)
        .track("scale", {{0, 0}, {36, 0}, {59, 14, "easeIn"}})
        .track("opacity", {{0, 0}, {36, 0, "step"}, {37, 200}, {59, 255}});
    w.write("story/story.ssbp", f);
}

}  // namespace

// One Writer serves the whole run, so shared pictures are painted once and the first failure is
// remembered across the effects. Returns true when no picture or file failed.
bool writeAnimationFiles(const std::string& packDir) {
    Writer w(packDir);
    tapEffects(w, "tap", TapLook{"tap", rgb(0xfff0a0), kGold});
    tapEffects(w, "tap_magical", TapLook{"tap_magical", rgb(0xd8a0ff), kPink});
    // Checks between vegetables because this is the longest stretch of painting. The calls after
    // it have no such check; following a failure they still build their animations, but write()
    // stores nothing.
    for (int id = 0; id < kVegetables && w.ok(); ++id)
        vegetable(w, id);
    levelUp(w);
    skills(w);
    bossEffects(w);
    winEffect(w, false);
    winEffect(w, true);
    storyIntro(w);
    return w.ok();
}

}  // namespace assetgen
