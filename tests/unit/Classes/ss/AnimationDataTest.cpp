// Reading animation files: interpolation between keys, damaged files refused with a reason, and the
// registry's names, repeated adds, missing or damaged files, and a new run reading files afresh.
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "Classes/ss/AnimationData.h"
#include "engine/base/ProcessReset.h"
#include "tests/unit/Classes/ss/SsTestSupport.h"

namespace {

using ss::Ease;
using ss::Key;
using ss::Track;

// Exercises the three ways a frame can meet a track: outside the keys, exactly on a key, and
// between two keys, where the ease of the earlier key shapes the path to the later one.
TEST(AnimationTrack, ValuesBetweenAndAroundKeys) {
    // Each key is a frame, a value and the ease that holds from that key to the next. The value 50
    // never shows: the step before it holds 30 up to frame 8, and at frame 8 the second key there
    // gives 70 at once.
    const Track track = {{2, 10, Ease::Linear},
                         {6, 30, Ease::Step},
                         {8, 50, Ease::EaseIn},
                         {8, 70, Ease::Linear},
                         {12, 90, Ease::Linear}};
    struct Case {
        float frame;
        float value;
    };
    // Frame 5.5 is 3.5 of the 4 frames from key 2 to key 6, so the value is 10 + 20 × 0.875 =
    // 27.5. Frame 10 is halfway from 70 to 90, which gives 80.
    const Case cases[] = {
        {0, 10},                                                 // before the first key: the first value
        {2, 10},  {4, 20},  {5.5f, 27.5f}, {6, 30}, {7.9f, 30},  // step: held until the next key
        {8, 70},                       // two keys on one frame: the later one wins from there on
        {10, 80}, {12, 90}, {40, 90},  // after the last key: the last value
    };
    // The fallback of -1 lies outside the values of the track, so it would stand out if it were
    // returned although there are keys.
    for (const auto& c : cases)
        EXPECT_NEAR(ss::evaluateTrack(track, c.frame, -1), c.value, 1e-4) << c.frame;
    // With no keys there is nothing to clamp to or blend, so the fallback must come back
    // unchanged.
    EXPECT_EQ(ss::evaluateTrack({}, 3, 7.5f), 7.5f);
    // Frames that are not numbers stay on the keys, never past the last one.
    EXPECT_EQ(ss::evaluateTrack(track, std::nanf(""), -1), 10.f);
    // An infinite frame must clamp before any blending, because a distance of infinity in the
    // arithmetic would end in an infinite value or NaN.
    EXPECT_EQ(ss::evaluateTrack(track, HUGE_VALF, -1), 90.f);
    EXPECT_EQ(ss::evaluateTrack(track, -HUGE_VALF, -1), 10.f);
}

TEST(AnimationTrack, EasesStartAndEndOnTheKeysAndBendBetween) {
    // Ease::Step is left out of this list; the track test above covers it through its held value.
    for (Ease e : {Ease::Linear, Ease::EaseIn, Ease::EaseOut, Ease::EaseInOut}) {
        EXPECT_FLOAT_EQ(ss::applyEase(e, 0.f), 0.f);
        EXPECT_FLOAT_EQ(ss::applyEase(e, 1.f), 1.f);
    }
    // A slow start lies below the straight line at half time and a slow end lies above it. The
    // ease with both crosses the line exactly at 0.5, as Linear would, so only the check at 0.25
    // tells those two apart.
    EXPECT_LT(ss::applyEase(Ease::EaseIn, 0.5f), 0.5f);
    EXPECT_GT(ss::applyEase(Ease::EaseOut, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ss::applyEase(Ease::EaseInOut, 0.5f), 0.5f);
    EXPECT_LT(ss::applyEase(Ease::EaseInOut, 0.25f), 0.25f);
}

// Both arguments go into the text unchecked. That lets a caller join several animations with a
// comma, or pass an images value that is no list at all. The default has one picture, so 0 is the
// only index that names a picture.
std::string withAnimation(const std::string& animation, const std::string& images = R"(["a.png"])") {
    return R"({"format": "glimmora-animation", "version": 1, "images": )" + images + R"(, "animations": [)" +
           animation + "]}";
}

// With 10 frames the valid key frames are 0 to 9, so the keys at 9 sit on the last frame allowed.
// The "glow" track is there to be accepted; no check reads a value from it.
const std::string kGoodAnimation =
    R"({"pack": "main", "name": "anime_1", "fps": 30, "frames": 10,
        "parts": [{"name": "p", "image": 0, "anchor": [0.5, 0],
                   "tracks": {"x": [[0, 0], [9, 90, "easeOut"]], "scale": [[0, 1], [9, 2]],
                              "image": [[0, 0], [5, -1]], "glow": [[0, 1]]}}]})";

TEST(AnimationFile, GoodFileReadsEveryField) {
    std::string error;
    // A refused file gives null and puts the reason in error, which the assertion then prints.
    auto pack = ss::parseDataPack(withAnimation(kGoodAnimation), "x/good.ssbp", &error);
    ASSERT_NE(pack, nullptr) << error;
    ASSERT_EQ(pack->images.size(), 1u);
    // An animation is looked up by its pack and name joined with a slash. The near miss below must
    // give null, not the closest entry.
    const ss::AnimationData* a = pack->find("main/anime_1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pack->find("main/anime_2"), nullptr);
    EXPECT_EQ(a->frames, 10);
    // The length counts all 10 frames, not the 9 steps between them, so the last frame is shown
    // for its full time too.
    EXPECT_FLOAT_EQ(a->seconds(), 10.f / 30.f);
    ASSERT_EQ(a->parts.size(), 1u);
    EXPECT_FLOAT_EQ(a->parts[0].anchorY, 0.f);
    ss::PartState s = a->evaluate(0, 9);
    EXPECT_FLOAT_EQ(s.x, 90.f);
    EXPECT_FLOAT_EQ(s.scaleX, 2.f);  // "scale" sets both axes
    EXPECT_FLOAT_EQ(s.scaleY, 2.f);
    EXPECT_EQ(a->evaluate(0, 4.9f).image, 0);
    EXPECT_EQ(a->evaluate(0, 5).image, -1);  // pictures switch, they never blend
    // The file has no opacity track, so the part takes the default of fully opaque.
    EXPECT_FLOAT_EQ(a->evaluate(0, 0).opacity, 255.f);
}

TEST(AnimationFile, DamagedFilesAreRefusedWithAReason) {
    // This part list and the head below are sound, so a row can spoil one field and be refused for
    // that field alone.
    const std::string part = R"("parts": [{"name": "p", "image": 0}])";
    auto anim = [&](const std::string& fields) { return withAnimation("{" + fields + "}"); };
    const std::string head = R"("pack": "main", "name": "anime_1", )";
    // The reason is a piece of the expected message, not the whole of it, so the wording around it
    // may change freely.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The junk row gives its length of 10 because the text holds zero bytes, at which a plain C
    // string would end. The nested row has 100000 open brackets, enough to exhaust the stack of a
    // parser that recurses without a limit. A key at frame 4 of a 4-frame animation is already
    // outside, as the last frame is 3. The value 1e300 is a valid double but far beyond the range
    // of a float.
    const Case cases[] = {
        {"empty", "", "not a readable document"},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not a readable document"},
        {"cut short", withAnimation(kGoodAnimation).substr(0, 120), "not a readable document"},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), "not a readable document"},
        {"another format", R"({"format": "other", "version": 1})", "not an animation file"},
        {"newer version", R"({"format": "glimmora-animation", "version": 2, "images": [], "animations": []})",
         "version"},
        {"no animations", R"({"format": "glimmora-animation", "version": 1, "images": [], "animations": []})",
         "animations missing"},
        {"images not a list", withAnimation(kGoodAnimation, R"("a.png")"), "images missing"},
        {"image escaping the pack", withAnimation(kGoodAnimation, R"(["../../secret.png"])"),
         "inside the pack"},
        {"absolute image", withAnimation(kGoodAnimation, R"(["/etc/passwd"])"), "inside the pack"},
        {"image not a string", withAnimation(kGoodAnimation, R"([7])"), "inside the pack"},
        {"no pack name", anim(R"("name": "anime_1", "fps": 30, "frames": 4, )" + part), "pack or name"},
        {"slash in a name", anim(R"("pack": "a/b", "name": "anime_1", "fps": 30, "frames": 4, )" + part),
         "bad pack"},
        {"zero fps", anim(head + R"("fps": 0, "frames": 4, )" + part), "fps"},
        {"fps as text", anim(head + R"("fps": "30", "frames": 4, )" + part), "fps"},
        {"no frames", anim(head + R"("fps": 30, "frames": 0, )" + part), "frame count"},
        {"fractional frames", anim(head + R"("fps": 30, "frames": 4.5, )" + part), "frame count"},
        {"huge frames", anim(head + R"("fps": 30, "frames": 1e12, )" + part), "frame count"},
        {"parts not a list", anim(head + R"("fps": 30, "frames": 4, "parts": {})"), "parts"},
        {"part image out of range", anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 3}])"),
         "image index"},
        {"bad anchor", anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 0, "anchor": [1]}])"),
         "anchor"},
        {"key past the end",
         anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 0, "tracks": {"x": [[4, 1]]}}])"),
         "outside the animation"},
        {"keys backwards",
         anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 0, "tracks": {"x": [[2, 1], [1, 0]]}}])"),
         "backwards"},
        {"key without value",
         anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 0, "tracks": {"x": [[1]]}}])"),
         "not [frame"},
        {"empty track",
         anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 0, "tracks": {"y": []}}])"), "key count"},
        {"unknown ease",
         anim(head +
              R"("fps": 30, "frames": 4, "parts": [{"image": 0, "tracks": {"x": [[0, 1, "wobble"]]}}])"),
         "interpolation"},
        {"value out of bounds",
         anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 0, "tracks": {"x": [[0, 1e300]]}}])"),
         "not a number"},
        {"image key out of range",
         anim(head + R"("fps": 30, "frames": 4, "parts": [{"image": 0, "tracks": {"image": [[0, 1]]}}])"),
         "image index"},
        {"same animation twice", withAnimation(kGoodAnimation + "," + kGoodAnimation), "twice"},
    };
    for (const auto& c : cases) {
        // A fresh string for each row, so a reason left by an earlier row cannot satisfy this one.
        std::string error;
        EXPECT_EQ(ss::parseDataPack(c.text, "x.ssbp", &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

using RegistryTest = sstest::PlayerTest;
// Two steps make one animation frame, so six steps are three frames. Keep the number even if the
// check below is to land on a whole frame.
constexpr int kStepsPerFrameCheck = 6;

TEST_F(RegistryTest, DataIsKnownByTheFileBaseName) {
    EXPECT_EQ(ss::DataRegistry::dataNameForPath("effect/tap/tap.ssbp"), "tap");
    EXPECT_EQ(ss::DataRegistry::dataNameForPath("enemy/03/enemy_03_ko.ssbp"), "enemy_03_ko");
    EXPECT_EQ(ss::DataRegistry::dataNameForPath("story.ssbp"), "story");
    // The dot belongs to the folder, so the extension must be looked for only after the last
    // slash.
    EXPECT_EQ(ss::DataRegistry::dataNameForPath("a.b/noext"), "noext");

    auto& reg = ss::DataRegistry::getInstance();
    // addData returns the name to use from then on, or an empty string on failure. The path itself
    // is not a key.
    EXPECT_EQ(reg.addData("anim/simple.ssbp"), "simple");
    EXPECT_TRUE(reg.hasData("simple"));
    EXPECT_FALSE(reg.hasData("anim/simple.ssbp"));
}

TEST_F(RegistryTest, RepeatedAddKeepsTheSameDataAndRunningPlayers) {
    ss::Player* p = makePlayer();
    p->play("move/anime_1", 0);
    frames(5);
    // Kept to compare identity: a repeated add that parsed the file again would give another
    // object, even with equal contents.
    auto before = ss::DataRegistry::getInstance().getData("simple");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ss::DataRegistry::getInstance().addData("anim/simple.ssbp"), "simple");
    EXPECT_EQ(ss::DataRegistry::getInstance().getData("simple"), before);
    EXPECT_EQ(ss::DataRegistry::getInstance().size(), 1u);
    EXPECT_TRUE(p->isPlaying());
    // Five steps of half a frame give 2.5. A player restarted by the repeated adds would stand at
    // 0.
    EXPECT_NEAR(p->getFrame(), 2.5f, 0.01f);
}

TEST_F(RegistryTest, RemovedDataStaysAliveForPlayersUsingIt) {
    ss::Player* p = makePlayer();
    p->play("move/anime_1", 0);
    // The registry lets go in the middle of a play, so from here the player depends on its own
    // hold on the data.
    ss::DataRegistry::getInstance().removeAllData();
    frames(kStepsPerFrameCheck);
    EXPECT_TRUE(p->isPlaying());
    // The dot moves 10 points a frame, so three frames bring it to 30.
    EXPECT_NEAR(p->getPart(0)->getPositionX(), 10.f * kStepsPerFrameCheck / 2, 0.01f);
}

TEST_F(RegistryTest, AProcessResetReadsTheFilesAgainAsANewProcessWould) {
    auto& reg = ss::DataRegistry::getInstance();
    EXPECT_EQ(reg.addData("anim/simple.ssbp"), "simple");
    // The file is rewritten (another asset pack): within the run the data read stays...
    sstest::writeText("anim/simple.ssbp", "{\"format\": \"glimmora-animation\", \"version\": 1, \"ima");
    EXPECT_EQ(reg.addData("anim/simple.ssbp"), "simple");
    // ...and the next run (the runner's restart, the next test) reads the file as it is now.
    engine::runProcessResets();  // the game's own resets, as resetProcessState runs them
    EXPECT_FALSE(reg.hasData("simple"));
    // The rewritten text breaks off inside a key, so the empty result proves that the file was
    // read again and not answered from memory.
    EXPECT_EQ(reg.addData("anim/simple.ssbp"), "");
    engine::runProcessResets();  // twice in a row: nothing left to drop, nothing breaks
    EXPECT_EQ(reg.size(), 0u);
}

TEST_F(RegistryTest, MissingOrDamagedFilesLogOnceAndAddNothing) {
    sstest::writeText("anim/broken.ssbp", "{\"format\": \"glimmora-animation\", \"version\": 1, \"ima");
    // The recorder must exist before the first addData, since the one message allowed for each
    // file comes on the first try.
    sstest::LogRecorder log;
    auto& reg = ss::DataRegistry::getInstance();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reg.addData("effect/none/none.ssbp"), "");
        EXPECT_EQ(reg.addData("anim/broken.ssbp"), "");
    }
    EXPECT_FALSE(reg.hasData("none"));
    EXPECT_FALSE(reg.hasData("broken"));
    EXPECT_EQ(log.count("\"effect/none/none.ssbp\" not found"), 1);
    EXPECT_EQ(log.count("\"anim/broken.ssbp\" is damaged"), 1);

    // A player given the damaged data plays nothing and never calls back.
    ss::Player* p = ss::Player::create();
    scene->addChild(p);
    int calls = 0;
    p->setEndOfPlayCallback([&](ss::Player*) { ++calls; });
    p->setData("broken");
    // One loop of a working animation would end and call back well within the 60 steps below, so
    // zero calls means that nothing played, not that the play is still running.
    p->play("main/anime_1", 1);
    frames(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->getPartCount(), 0u);
}

}  // namespace
