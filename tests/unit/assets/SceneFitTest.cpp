// Generated pictures placed where the harvest scene puts them (screen points, banner of 100 included):
// the ropes reach from the pair's and the rows' ropes to the vegetable, faces stay clear of the rope
// and friends stand just below the rope they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "tools/assetgen/AssetList.h"
#include "tools/assetgen/Painters.h"

namespace {

using engine::Image;

const std::string kPack = std::string(GLIMMORA_ASSET_DIR) + "/morvel/";

Image load(const std::string& path) {
    Image image;
    EXPECT_TRUE(image.initWithFile(kPack + path)) << path;
    return image;
}

uint8_t alphaOf(uint32_t px) {
    return px & 255u;
}
int redOf(uint32_t px) {
    return int(px >> 24);
}
int greenOf(uint32_t px) {
    return int((px >> 16) & 255u);
}
int blueOf(uint32_t px) {
    return int((px >> 8) & 255u);
}

// An ordinary vegetable: the player at (100, 630) at scale 0.5; its waiting body is a 240 × 300
// picture anchored at (0.5, 20/300) 30 animation units below the player's origin.
struct VegetableOnScreen {
    Image body;
    uint32_t at(double x, double y) const {
        int px = int((x - 100) / 0.5 + 120), py = int(250 - (y - 630) / 0.5);
        if (px < 0 || py < 0 || px >= body.getWidth() || py >= body.getHeight()) return 0;
        return body.pixelAt(px, py);
    }
};

// Each row's tie ("chara/rope/new/NN.png"): placed at x 103 by its bottom-left corner (rows 0-2, the
// pair's being row 2) or its top-left corner (rows 3-5), at the y below; its rope must start under
// the row's rope (x 230, or the pair's wedge at 194) and end on the vegetable.
struct Tie {
    int row;
    double cornerY;
    bool fromBottom;
    double ropeX, ropeY;
    bool inLeaves;     // the rows above the vegetable's root tie onto its leaves
    int besideAtMost;  // vegetables too squat (above) or too thin at the root (below) to hide the knot
};
const Tie kTies[] = {
    {0, 642, true, 230, 750, true, 7},    {1, 641, true, 230, 704, true, 7},
    {2, 642, true, 194, 710, true, 7},    {3, 648, false, 230, 588, false, 11},
    {4, 649, false, 230, 522, false, 11}, {5, 646, false, 230, 456, false, 11},
};

TEST(SceneFit, EveryTieRunsFromItsRopeOntoTheVegetable) {
    VegetableOnScreen daikon{load("anim/enemy/00/body.png")};
    ASSERT_TRUE(daikon.body.isValid());
    for (const Tie& t : kTies) {
        char path[64];
        std::snprintf(path, sizeof path, "chara/rope/new/%02d.png", t.row);
        Image tie = load(path);
        ASSERT_TRUE(tie.isValid()) << path;
        auto screenY = [&](int py) {
            return t.fromBottom ? t.cornerY + (tie.getHeight() - py) : t.cornerY - py;
        };
        // the leftmost and rightmost columns holding rope, and the middle of the rope there
        int left = -1, right = -1;
        for (int x = 0; x < tie.getWidth(); ++x)
            for (int y = 0; y < tie.getHeight(); ++y)
                if (alphaOf(tie.pixelAt(x, y)) > 200) {
                    if (left < 0) left = x;
                    right = x;
                }
        ASSERT_GE(left, 0) << path << " is empty";
        auto middleOf = [&](int x) {
            int sum = 0, n = 0;
            for (int y = 0; y < tie.getHeight(); ++y)
                if (alphaOf(tie.pixelAt(x, y)) > 200) sum += y, ++n;
            return screenY(sum / n);
        };
        double endX = 103 + right, endY = middleOf(right);
        EXPECT_GE(endX, t.ropeX) << path << ": the tie stops short of the rope's wedge";
        EXPECT_LE(endX, t.ropeX + 30) << path;
        EXPECT_NEAR(endY, t.ropeY, 8) << path << ": the tie meets the rope at another height";
        // The vegetable is drawn over the tie: its end must lie under the vegetable, not beside it.
        // It does under the daikon and under all but the few squat or thin ones.
        double tieX = 103 + left + 4, tieY = middleOf(left + 4);
        EXPECT_GT(alphaOf(daikon.at(tieX, tieY)), 200)
            << path << ": the rope ends in the air at (" << tieX << ", " << tieY << ")";
        std::string uncovered;
        for (int id = 0; id < 55; ++id) {
            char body[64];
            std::snprintf(body, sizeof body, "anim/enemy/%02d/body.png", id);
            VegetableOnScreen vegetable{load(body)};
            if (alphaOf(vegetable.at(tieX, tieY)) <= 200) uncovered += " " + std::to_string(id);
        }
        EXPECT_LE(std::count(uncovered.begin(), uncovered.end(), ' '), t.besideAtMost)
            << path << ": the rope ends beside vegetables" << uncovered << " at (" << tieX << ", " << tieY
            << ")";
        if (t.inLeaves) {
            // the knot (about 8 points round its centre) holds the daikon's leaves
            int leaf = 0;
            for (double dy = -8; dy <= 8; dy += 1)
                for (double dx = -4; dx <= 12; dx += 1) {
                    uint32_t p = daikon.at(tieX + dx, tieY + dy);
                    leaf += alphaOf(p) > 200 && greenOf(p) > redOf(p) + 30 && greenOf(p) > blueOf(p) + 30;
                }
            EXPECT_GT(leaf, 10) << path << ": the rope should be tied round the leaves at (" << tieX << ", "
                                << tieY << ")";
        }
    }
}

// The pair's rope lies at the middle height of the pair's 200 × 200 pictures (both at y 710 on the
// screen, the rope drawn over the pair): no eye or mouth of either may lie in its band, and in the
// pulling frames their hands are on it.
TEST(SceneFit, ThePairsRopeCrossesTheirHandsNotTheirFaces) {
    for (const char* pose : {"wait", "attack", "walk"})
        for (int style = 0; style < 5; ++style)
            for (int frame = 0; frame < 2; ++frame) {
                char path[64];
                std::snprintf(path, sizeof path, "chara/%s/00_%d_%02d.png", pose, style, frame);
                Image pair = load(path);
                ASSERT_TRUE(pair.isValid()) << path;
                int ink = 0, skin = 0;
                for (int y = 100 - 8; y <= 100 + 8; ++y)
                    for (int x = 0; x < pair.getWidth(); ++x) {
                        uint32_t p = pair.pixelAt(x, y);
                        if (alphaOf(p) < 200) continue;
                        // the faces' ink (64, 28, 26)
                        if (std::abs(redOf(p) - 64) < 12 && std::abs(greenOf(p) - 28) < 12 &&
                            std::abs(blueOf(p) - 26) < 12)
                            ++ink;
                        // Tivvy's hands (248, 220, 192)
                        if (std::abs(redOf(p) - 248) < 6 && std::abs(greenOf(p) - 220) < 6 &&
                            std::abs(blueOf(p) - 192) < 6)
                            ++skin;
                    }
                EXPECT_EQ(ink, 0) << path << ": the rope runs across a face";
                if (std::string(pose) == "attack") {
                    EXPECT_GT(skin, 20) << path << ": no hand on the rope";
                }
            }
}

// A friend's picture is centred at its position, 81 points above its row's rope: its feet (the
// lowest drawn row) must be on the ground just below that rope, not above it.
TEST(SceneFit, FriendsStandJustBelowTheRopeTheyHold) {
    const int standing[] = {1, 2, 6, 7, 8, 11, 12, 17, 19, 24, 30};
    for (int id : standing)
        for (const char* pose : {"attack", "walk"})
            for (const char* cheer : {"", "cheer/"}) {
                char path[64];
                std::snprintf(path, sizeof path, "chara/%s/%s%02d_00.png", pose, cheer, id);
                Image friendPic = load(path);
                ASSERT_TRUE(friendPic.isValid()) << path;
                int bottom = -1;
                for (int y = friendPic.getHeight() - 1; y >= 0 && bottom < 0; --y)
                    for (int x = 0; x < friendPic.getWidth(); ++x)
                        if (alphaOf(friendPic.pixelAt(x, y)) > 200) {
                            bottom = y;
                            break;
                        }
                ASSERT_GE(bottom, 0) << path;
                // points above the picture's centre (the rope is 81 below it)
                double feet = friendPic.getHeight() / 2.0 - bottom;
                EXPECT_LT(feet, -81 - 4) << path << ": the feet float above the rope";
                EXPECT_GT(feet, -81 - 40) << path << ": the feet are far below the rope";
            }
}

// The tutorial lights the first friend (the ghost, centred at (290, 831)) through a hole from y 748
// to 888: most of the ghost must show in it.
TEST(SceneFit, TheFirstFriendShowsInItsTutorialHole) {
    for (const char* path : {"chara/attack/01_00.png", "chara/attack/01_01.png"}) {
        Image ghost = load(path);
        ASSERT_TRUE(ghost.isValid()) << path;
        int drawn = 0, inside = 0;
        for (int y = 0; y < ghost.getHeight(); ++y)
            for (int x = 0; x < ghost.getWidth(); ++x)
                if (alphaOf(ghost.pixelAt(x, y)) > 200) {
                    ++drawn;
                    double screenY = 831 + ghost.getHeight() / 2.0 - y;
                    inside += screenY >= 748 && screenY <= 888;
                }
        ASSERT_GT(drawn, 0) << path;
        EXPECT_GT(double(inside) / drawn, 0.85)
            << path << ": the ghost is mostly outside the tutorial's hole";
    }
}

// The daily draw's sprouting animation: its frames (300 × 300, middle-top at (320, 1136 - 300), in
// front) over the pair's picture (200 × 200, centred at (320, 1136 / 2 - 20), rising by 50 during the
// draw). Nothing of a frame may cover the pair.
TEST(SceneFit, TheDrawsSproutLeavesThePairInSight) {
    Image pair = load("lot/animation/01/01_nuv.png");
    ASSERT_TRUE(pair.isValid());
    for (int frame = 0; frame < 8; ++frame) {
        char path[64];
        std::snprintf(path, sizeof path, "lot/animation/01/01_%02d.png", frame);
        Image pic = load(path);
        ASSERT_TRUE(pic.isValid()) << path;
        for (int rise : {0, 25, 50}) {
            int covered = 0;
            for (int fy = 0; fy < pic.getHeight(); ++fy)
                for (int fx = 0; fx < pic.getWidth(); ++fx) {
                    if (alphaOf(pic.pixelAt(fx, fy)) < 128) continue;
                    double x = 320 - pic.getWidth() / 2.0 + fx, y = 1136 - 300 - fy;
                    int px = int(x - (320 - pair.getWidth() / 2.0));
                    int py = int((568 - 20 + rise + pair.getHeight() / 2.0) - y);
                    if (px < 0 || py < 0 || px >= pair.getWidth() || py >= pair.getHeight()) continue;
                    if (alphaOf(pair.pixelAt(px, py)) > 128) ++covered;
                }
            EXPECT_LT(covered, 10) << path << " covers " << covered << " pixels of the pair, risen by "
                                   << rise;
        }
    }
}

// Every picture of the story has a scene of its own (the pages it illustrates tell what it shows),
// never the bare field, and no two are the same picture.
TEST(SceneFit, EveryStoryPictureHasItsOwnScene) {
    std::vector<assetgen::AssetEntry> entries;
    std::string error;
    ASSERT_TRUE(assetgen::loadAssetList(GLIMMORA_ASSET_LIST, entries, error)) << error;
    std::map<uint64_t, std::string> seen;
    int count = 0;
    for (const auto& e : entries) {
        if (e.kind != "story") continue;
        ++count;
        EXPECT_TRUE(assetgen::storyPictureKnown(e.intParam("chapter"), e.intParam("picture"))) << e.path;
        Image pic = load(e.path);
        ASSERT_TRUE(pic.isValid()) << e.path;
        uint64_t sum = 1469598103934665603ull;
        for (int y = 0; y < pic.getHeight(); y += 3)
            for (int x = 0; x < pic.getWidth(); x += 3)
                sum = (sum ^ pic.pixelAt(x, y)) * 1099511628211ull;
        auto [it, fresh] = seen.emplace(sum, e.path);
        EXPECT_TRUE(fresh) << e.path << " is the same picture as " << it->second;
    }
    EXPECT_EQ(count, 69) << "chapter 0 has 21 pictures, chapters 1-10 48 between them";
}

}  // namespace
