// The animation files the asset generator writes: every file and animation the game plays is
// there, each one moves and lasts a sensible time, its pictures exist, the output is the same
// every run, and a frame drawn offscreen shows the picture where and as large as expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/render/Renderer.h"
#include "tests/support/Files.h"
#include "tests/unit/Classes/ss/SsTestSupport.h"
#include "tools/assetgen/anim/Animations.h"

namespace {

namespace fs = std::filesystem;

// The patterns may hold at most two integer fields. With a single field the second number is
// ignored, and text beyond 127 characters is cut. For example, "enemy/%02d/enemy_%02d.ssbp" with 7
// and 7 gives "enemy/07/enemy_07.ssbp".
std::string fmt(const char* pattern, int a, int b = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

// One expected file. The animations are written as pack and name joined by a slash, the form that
// find() takes.
struct Wanted {
    std::string path;
    std::string dataName;
    std::vector<std::string> animations;
};

// Every file the game registers, with the data name it uses and the animations it plays.
std::vector<Wanted> wantedByTheGame() {
    std::vector<Wanted> w;
    for (const char* tap : {"tap", "tap_magical"}) {
        Wanted t{std::string("effect/tap/") + tap + ".ssbp", tap, {}};
        for (int i = 1; i <= 3; ++i)
            t.animations.push_back(std::string(tap) + fmt("_%02d/anime_1", i));
        w.push_back(t);
    }
    // Both ends count, so this makes 55 numbers with two files each. The ko animation is in a file
    // and data name of its own, apart from wait and damage.
    for (int v = 0; v <= 54; ++v) {
        w.push_back({fmt("enemy/%02d/enemy_%02d.ssbp", v, v),
                     fmt("enemy_%02d", v),
                     {"wait/anime_1", "damage/anime_1"}});
        w.push_back({fmt("enemy/%02d/enemy_%02d_ko.ssbp", v, v), fmt("enemy_%02d_ko", v), {"ko/anime_1"}});
    }
    w.push_back({"effect/lvup/levelup.ssbp", "levelup", {"main/anime_1"}});
    for (int s = 0; s <= 5; ++s) {
        Wanted m{fmt("effect/skill/%02d/magical_%02d.ssbp", s, s),
                 fmt("magical_%02d", s),
                 {"in/anime_1", "main/anime_1", "out/anime_1"}};
        // Skill 4 is drawn in a back and a front layer and has no "out" animation, so its list
        // replaces the usual three.
        if (s == 4)
            m.animations = {"in_back/anime_1", "in_front/anime_1", "main_back/anime_1", "main_front/anime_1"};
        w.push_back(m);
    }
    w.push_back({"effect/boss/boss.ssbp", "boss", {"main/anime_1"}});
    w.push_back({"effect/boss/fight.ssbp", "fight", {"main/anime_1"}});
    w.push_back({"effect/win/big/win_big.ssbp", "win_big", {"main/anime_1"}});
    w.push_back({"effect/win/middle/win_middle.ssbp", "win_middle", {"main/anime_1"}});
    w.push_back({"story/story.ssbp", "story", {"in/anime_1"}});
    return w;
}

// Written once per test process.
const std::string& packDir() {
    // The static is filled on the first call, and later tests reuse the folder. The check is an
    // EXPECT because a fatal ASSERT returns without a value, which a lambda returning a string
    // does not allow.
    static const std::string dir = [] {
        std::string d = engine::dataDirectory() + "/pack";
        EXPECT_TRUE(assetgen::writeAnimationFiles(d));
        return d;
    }();
    return dir;
}

class GeneratedFilesTest : public sstest::PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The paths in wantedByTheGame() are relative to this folder, so addData can find the
        // generated files only once it is a search path.
        engine::FileUtils::getInstance().addSearchPath(packDir(), true);
    }
};

TEST_F(GeneratedFilesTest, EveryFileAndAnimationTheGamePlaysIsThere) {
    auto& reg = ss::DataRegistry::getInstance();
    for (const auto& w : wantedByTheGame()) {
        // Fatal on purpose: the next line fetches the pack by this name and the loop uses it
        // without a null check.
        ASSERT_EQ(reg.addData(w.path), w.dataName) << w.path;
        auto pack = reg.getData(w.dataName);
        for (const auto& a : w.animations)
            EXPECT_NE(pack->find(a), nullptr) << w.path << " lacks " << a;
    }
}

// Decides whether two states differ enough to be noticed; one property over its limit suffices.
// Moving x from 10 to 13 does not count, moving it to 14 does. Opacity runs to 255, so its limit
// of 20 is about 8 percent. Any change of picture counts.
bool visiblyDifferent(const ss::PartState& a, const ss::PartState& b) {
    return std::fabs(a.x - b.x) > 3 || std::fabs(a.y - b.y) > 3 || std::fabs(a.scaleX - b.scaleX) > 0.03f ||
           std::fabs(a.scaleY - b.scaleY) > 0.03f || std::fabs(a.rotation - b.rotation) > 3 ||
           std::fabs(a.opacity - b.opacity) > 20 || a.image != b.image;
}

TEST_F(GeneratedFilesTest, EveryAnimationMovesAndLastsASensibleTime) {
    auto& reg = ss::DataRegistry::getInstance();
    for (const auto& w : wantedByTheGame()) {
        ASSERT_EQ(reg.addData(w.path), w.dataName);
        // This goes through every animation in the pack, including ones missing from the wanted
        // list. The loop holds only a reference into the pack, so nothing inside it may clear the
        // registry.
        for (const auto& a : reg.getData(w.dataName)->animations) {
            std::string what = w.path + " " + a.fullName();
            ASSERT_FALSE(a.parts.empty()) << what;
            bool moves = false;
            for (size_t i = 0; i < a.parts.size() && !moves; ++i) {
                // Later frames are compared with frame 0 rather than with their neighbour, so a
                // slow drift adds up until it counts. A part that returns to its start is caught
                // on the way. One moving part is enough.
                ss::PartState first = a.evaluate(i, 0);
                for (int f = 1; f < a.frames && !moves; ++f)
                    moves = visiblyDifferent(first, a.evaluate(i, float(f)));
            }
            EXPECT_TRUE(moves) << what << " stands still";

            float s = a.seconds();
            // rfind with position 0 tests for a prefix, so this branch takes both "tap" and
            // "tap_magical" and allows 0.2 to 0.4 seconds.
            if (w.dataName.rfind("tap", 0) == 0) {
                EXPECT_NEAR(s, 0.3f, 0.1f) << what;
            } else if (a.pack == "ko") {
                EXPECT_NEAR(s, 1.0f, 0.3f) << what;
            } else if (a.pack == "damage") {
                EXPECT_LE(s, 0.6f) << what;  // a flinch, not a show: taps come several a second
            } else {
                EXPECT_GE(s, 0.3f) << what;
                EXPECT_LE(s, 3.0f) << what;
            }
        }
    }
}

// The game plays these again and again: the last frame must lead into the first without a visible
// jump (a part may only leap while it is faded out).
TEST_F(GeneratedFilesTest, RepeatedAnimationsJoinWithoutAJump) {
    // Pairs of file path and animation name. Only animations that repeat belong here; one that
    // plays once may end far from where it began.
    std::vector<std::pair<std::string, std::string>> looped = {
        {"effect/boss/fight.ssbp", "main/anime_1"},
        {"effect/win/big/win_big.ssbp", "main/anime_1"},
        {"effect/win/middle/win_middle.ssbp", "main/anime_1"},
        {"effect/skill/04/magical_04.ssbp", "main_back/anime_1"},
        {"effect/skill/04/magical_04.ssbp", "main_front/anime_1"},
    };
    // Number 4 is missing because its loop is split into the two layers listed above.
    for (int s : {0, 1, 2, 3, 5})
        looped.push_back({fmt("effect/skill/%02d/magical_%02d.ssbp", s, s), "main/anime_1"});
    for (int v = 0; v <= 54; ++v)
        looped.push_back({fmt("enemy/%02d/enemy_%02d.ssbp", v, v), "wait/anime_1"});

    auto& reg = ss::DataRegistry::getInstance();
    for (const auto& [path, name] : looped) {
        std::string data = reg.addData(path);
        ASSERT_NE(data, "") << path;
        const ss::AnimationData* a = reg.getData(data)->find(name);
        ASSERT_NE(a, nullptr) << path << " " << name;
        for (size_t i = 0; i < a->parts.size(); ++i) {
            std::string what = path + " " + name + " part " + a->parts[i].name;
            // The step from the second last frame to the last shows how fast the part is moving at
            // the end, and the join is measured against that speed.
            ss::PartState before = a->evaluate(i, float(a->frames - 2));
            ss::PartState last = a->evaluate(i, float(a->frames - 1));
            ss::PartState first = a->evaluate(i, 0);
            // A part that is nearly transparent at either end of the join, or has no picture on
            // the last frame, may jump unseen.
            if (last.opacity < 40 || first.opacity < 40 || last.image < 0) continue;
            // One frame's usual change, with a little slack for the join itself.
            auto allowed = [](float a, float b, float slack) { return std::fabs(a - b) * 1.5f + slack; };
            // Angles are compared around the circle: 350 and 10 degrees differ by 340, which
            // remainder() turns into -20, so the turn is 20. A plain difference would report a
            // jump for every part that spins past a full turn.
            auto turn = [](float a, float b) { return std::fabs(std::remainder(a - b, 360.f)); };
            EXPECT_EQ(last.image, first.image) << what;
            EXPECT_LE(std::fabs(last.x - first.x), allowed(before.x, last.x, 8)) << what;
            EXPECT_LE(std::fabs(last.y - first.y), allowed(before.y, last.y, 8)) << what;
            EXPECT_LE(std::fabs(last.scaleX - first.scaleX), allowed(before.scaleX, last.scaleX, 0.03f))
                << what;
            EXPECT_LE(std::fabs(last.scaleY - first.scaleY), allowed(before.scaleY, last.scaleY, 0.03f))
                << what;
            EXPECT_LE(turn(last.rotation, first.rotation), turn(before.rotation, last.rotation) * 1.5f + 3)
                << what;
            EXPECT_LE(std::fabs(last.opacity - first.opacity), allowed(before.opacity, last.opacity, 25))
                << what;
        }
    }
}

TEST_F(GeneratedFilesTest, EveryPictureThePartsNameIsAReadablePictureInThePack) {
    auto& reg = ss::DataRegistry::getInstance();
    // Remembers each picture by its path, so one shared by several files is decoded once, and the
    // size at the end counts distinct pictures.
    std::map<std::string, bool> checked;
    for (const auto& w : wantedByTheGame()) {
        ASSERT_EQ(reg.addData(w.path), w.dataName);
        for (const auto& img : reg.getData(w.dataName)->images) {
            if (checked.count(img)) continue;
            engine::Image image;
            checked[img] = image.initWithFile((fs::path(packDir()) / img).string());
            EXPECT_TRUE(checked[img]) << img << " used by " << w.path;
            if (checked[img]) {
                EXPECT_GT(image.getWidth(), 0);
                EXPECT_GT(image.getHeight(), 0);
            }
        }
    }
    // The limit is 55 vegetables times 3 pictures, so more than 165 different ones are needed.
    EXPECT_GT(checked.size(), 55u * 3);  // each vegetable has its own pictures
}

TEST_F(GeneratedFilesTest, OutputIsTheSameEveryRun) {
    // The second run writes into its own folder, so both outputs exist side by side for the
    // comparison of their contents.
    std::string again = engine::dataDirectory() + "/pack_again";
    ASSERT_TRUE(assetgen::writeAnimationFiles(again));
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(packDir())) {
        if (!e.is_regular_file()) continue;
        fs::path rel = fs::relative(e.path(), packDir());
        ASSERT_TRUE(fs::exists(fs::path(again) / rel)) << rel;
        EXPECT_EQ(testsupport::readWholeFile(e.path()), testsupport::readWholeFile(fs::path(again) / rel))
            << rel << " differs between runs";
        ++files;
    }
    // The loop above starts from the first folder and cannot notice a file that only the second
    // run wrote. Comparing the counts closes that gap.
    size_t againFiles = 0;
    for (const auto& e : fs::recursive_directory_iterator(again))
        if (e.is_regular_file()) ++againFiles;
    EXPECT_EQ(files, againFiles);
}

TEST(GeneratedFilesWrite, UnwritableFolderIsReportedAsFailure) {
    // A regular file in the place of the parent folder makes creating "pack" fail for every user,
    // while a folder without write permission would not stop an administrator.
    std::string blocker = engine::dataDirectory() + "/blocker";
    // The stream is a temporary, so the file is closed and on disk before the next statement runs.
    std::ofstream(blocker) << "a file where a folder should be";
    EXPECT_FALSE(assetgen::writeAnimationFiles(blocker + "/pack"));
}

// The lit pixels of a frame: how many, and their bounding box in pixels (y from the top).
struct Lit {
    int count = 0;
    // The minimums start huge and the maximums at -1, so the first lit pixel sets all four. With
    // no lit pixel the width and height are meaningless negative numbers, so check count first.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

Lit litPixels(const std::vector<uint8_t>& rgba, int w, int h) {
    Lit lit;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows follow one another from the top with four bytes a pixel. The cast to size_t
            // makes the index be computed in the wider type.
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // Only the colour sum matters and alpha is ignored: (7, 8, 8) adds up to 23 and is
            // dark, (8, 8, 8) reaches 24 and is lit.
            if (p[0] + p[1] + p[2] < 24) continue;  // the black clear colour
            ++lit.count;
            lit.minX = std::min(lit.minX, x), lit.maxX = std::max(lit.maxX, x);
            lit.minY = std::min(lit.minY, y), lit.maxY = std::max(lit.maxY, y);
        }
    return lit;
}

TEST_F(GeneratedFilesTest, FramesDrawnOffscreenShowThePartsAtTheirSize) {
    // The test owns the renderer and lends the director a plain pointer, so it has to outlive
    // every frame drawn below.
    std::unique_ptr<engine::Renderer> renderer = engine::createOffscreenRenderer(640, 1136);
    ASSERT_NE(renderer, nullptr);
    director->setRenderer(renderer.get());
    director->setClearColor(engine::Color4B::BLACK);

    auto& reg = ss::DataRegistry::getInstance();
    ASSERT_EQ(reg.addData("enemy/07/enemy_07.ssbp"), "enemy_07");
    ss::Player* veg = ss::Player::create();
    veg->setData("enemy_07");
    veg->setPosition(320, 400);
    scene->addChild(veg);
    veg->play("wait/anime_1");
    // The picture reaches the renderer only when a frame is stepped, so this must come before
    // readPixels.
    frames(1);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 1136);
    Lit lit = litPixels(rgba, w, h);
    // The body picture, centred 100 points above the origin like the game's harvest picture.
    engine::Image body;
    // The same picture is read straight from the pack, so the expected size and place come from
    // its real outline and not from numbers fixed in the test.
    ASSERT_TRUE(body.initWithFile(packDir() + "/anim/enemy/07/body.png"));
    std::vector<uint8_t> bodyPixels(size_t(body.getWidth()) * body.getHeight() * 4);
    for (int y = 0; y < body.getHeight(); ++y)
        for (int x = 0; x < body.getWidth(); ++x) {
            // The lowest byte of the packed pixel is its alpha. Above 127 all four bytes of the
            // mask become 255, otherwise 0, so litPixels can measure the outline as it measures a
            // frame.
            uint32_t px = body.pixelAt(x, y);
            // Opaque pixels of the picture count as lit, whatever their colour.
            std::fill_n(&bodyPixels[(size_t(y) * body.getWidth() + x) * 4], 4, (px & 0xffu) > 127 ? 255 : 0);
        }
    Lit shape = litPixels(bodyPixels, body.getWidth(), body.getHeight());
    ASSERT_GT(shape.count, 0);
    // The tenth of slack is needed because a very dark opaque pixel counts in the mask but not in
    // the drawn frame.
    EXPECT_GT(lit.count, shape.count * 9 / 10);
    EXPECT_NEAR(lit.width(), shape.width(), 6);
    EXPECT_NEAR(lit.height(), shape.height(), 6);
    // Node positions count up from the bottom, pixel rows down from the top. The picture's centre
    // is at 400 + 100 = 500 points, which is row 636; for a picture 200 high, the top would be row
    // 536.
    const int pictureTop = 1136 - 400 - 100 - body.getHeight() / 2;  // in frame pixels, y down
    EXPECT_NEAR(lit.minY, pictureTop + shape.minY, 4);
    EXPECT_NEAR(lit.maxY, pictureTop + shape.maxY, 4);
    // Compares the middles of the two outlines. The picture's left edge lies half its width left
    // of 320, and the outline's own middle is added because the shape need not be centred in its
    // picture.
    EXPECT_NEAR((lit.minX + lit.maxX) / 2.0, 320 - body.getWidth() / 2 + (shape.minX + shape.maxX) / 2.0, 4);

    // A tap effect a few frames in: a ring around the tap point, about 120 points across at full size.
    veg->removeFromParent();
    // The vegetable is off the scene by now, so whatever is lit from here on belongs to the tap
    // effect.
    ASSERT_EQ(reg.addData("effect/tap/tap.ssbp"), "tap");
    ss::Player* tap = ss::Player::create();
    tap->setData("tap");
    tap->setPosition(200, 700);
    scene->addChild(tap);
    tap->play("tap_01/anime_1", 1);
    frames(8);  // frame 4 of 9
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    Lit ring = litPixels(rgba, w, h);
    EXPECT_GT(ring.count, 500);
    EXPECT_NEAR((ring.minX + ring.maxX) / 2.0, 200, 6);
    // A height of 700 points from the bottom is row 436 from the top.
    EXPECT_NEAR((ring.minY + ring.maxY) / 2.0, 1136 - 700, 6);
    // The bounds are wide because the ring is caught partway through: clearly grown, yet not much
    // beyond its full size.
    EXPECT_GT(ring.width(), 50);
    EXPECT_LT(ring.width(), 130);
    // At its end the effect has faded away completely.
    frames(12);
    // Twenty steps in all reach frame 10, past the end. A finished player keeps showing its last
    // frame, so a dark picture means that this frame itself has faded out.
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    EXPECT_EQ(litPixels(rgba, w, h).count, 0);
    // The renderer is destroyed when the test returns, so the director must give up its pointer
    // first.
    director->setRenderer(nullptr);
}

}  // namespace
