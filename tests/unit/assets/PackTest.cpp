// The built pack against the path list and against the paths the game's code asks for; the
// generator's output is the same on every run.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/DataDir.h"
#include "tools/assetgen/AssetList.h"
#include "tools/assetgen/Pack.h"

namespace {

namespace fs = std::filesystem;
using assetgen::AssetEntry;

// Root of the built pack; paths from the asset list are relative to it, so tests join them with a
// slash before touching the disk.
const std::string kPack = std::string(GLIMMORA_ASSET_DIR) + "/morvel";

// Parses the list afresh on each call. A gtest ASSERT cannot be used in a function that returns a
// value, so a load failure is recorded and the caller carries on with whatever entries were read.
std::vector<AssetEntry> realList() {
    std::vector<AssetEntry> entries;
    std::string error;
    EXPECT_TRUE(assetgen::loadAssetList(GLIMMORA_ASSET_LIST, entries, error)) << error;
    return entries;
}

// Binary mode keeps the bytes exact for the comparisons below. A file that cannot be opened gives
// an empty string, not an error, so callers notice it through their own checks on the content.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pack pictures are stored unfiltered (they decode faster) and hold the very pixels cairo's own
// writer gives, premultiplied edges included, for pictures with and without alpha.
TEST(AssetPack, PicturesAreWrittenUnfilteredWithCairosPixels) {
    const std::string dir = engine::dataDirectory();
    for (cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) {
        cairo_surface_t* surface = cairo_image_surface_create(format, 5, 3);
        auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        // Cairo gives the stride in bytes and may pad rows. Both formats keep 32-bit pixels, so
        // dividing by 4 turns it into an index step for px.
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        // Opaque, half-covered, nearly clear and clear pixels, premultiplied as cairo keeps them.
        const uint32_t values[] = {0xFF336699u, 0x80402010u, 0x01010000u, 0x00000000u, 0xC0C0A000u};
        // The values shift by one on each row, so the rows differ: row 0 starts with the opaque
        // pixel, row 1 with the half-covered one.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                px[y * stride + x] = values[(x + y) % 5];
        // Cairo must be told that the pixels were written behind its back before it reads the
        // surface again.
        cairo_surface_mark_dirty(surface);
        const std::string ours = dir + "/ours.png", theirs = dir + "/theirs.png";
        std::string error;
        ASSERT_TRUE(assetgen::writePng(surface, ours, error)) << error;
        ASSERT_EQ(cairo_surface_write_to_png(surface, theirs.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);

        // The two files may differ in bytes because their row filters may differ, so they are
        // compared as decoded pixels.
        engine::Image a, b;
        ASSERT_TRUE(a.initWithFile(ours));
        ASSERT_TRUE(b.initWithFile(theirs));
        ASSERT_EQ(a.getWidth(), 5);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(a.pixelAt(x, y), b.pixelAt(x, y)) << "at " << x << "," << y;

        // Every row starts with filter 0.
        const std::string png = readFile(ours);
        // A PNG chunk is a four-byte big-endian length, a four-byte type and then the data. The
        // found position is the type, so the length lies in the four bytes before it and the data
        // starts four bytes after. Only the first IDAT chunk is read, so the whole compressed
        // stream has to fit in it.
        const size_t idat = png.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        // Each char goes through uint8_t first; where char is signed, a byte of 0x80 or more would
        // otherwise spread ones into the higher bits.
        const uint32_t length = (uint32_t(uint8_t(png[idat - 4])) << 24) |
                                (uint32_t(uint8_t(png[idat - 3])) << 16) |
                                (uint32_t(uint8_t(png[idat - 2])) << 8) | uint8_t(png[idat - 1]);
        // One filter byte and five pixels: 21 bytes a row with alpha, 16 without, so three rows
        // unpack to 63 or 48 bytes.
        const size_t rowBytes = 1 + 5 * (format == CAIRO_FORMAT_ARGB32 ? 4 : 3);
        std::vector<unsigned char> raw(rowBytes * 3);
        uLongf rawSize = raw.size();
        ASSERT_EQ(
            uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(png.data() + idat + 4), length),
            Z_OK);
        // uncompress takes the buffer's capacity in rawSize and leaves the unpacked size there. A
        // longer stream already fails the call above; this catches a shorter one.
        ASSERT_EQ(rawSize, raw.size());
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(raw[size_t(y) * rowBytes], 0) << "row " << y;
    }
}

TEST(AssetPack, HoldsEveryListedFileAndEverySheetFrame) {
    std::map<std::string, std::set<std::string>> framesOf;
    int missing = 0;
    for (const auto& e : realList()) {
        // A frame has no file of its own: it is gathered under its sheet here and looked up in the
        // property list afterwards.
        if (!e.sheet().empty()) {
            framesOf[e.sheet()].insert(e.frameName());
            continue;
        }
        // With an error code, file_size reports a missing file instead of throwing, so the loop
        // can go on to name other missing files.
        std::error_code ec;
        auto size = fs::file_size(kPack + "/" + e.path, ec);
        if (ec || size == 0) {
            ADD_FAILURE() << "the pack lacks " << e.path << " (line " << e.line << ", " << e.kind << ")";
            // Stops at the 21st missing file to keep the output readable; framesOf then holds only
            // the sheets met so far.
            if (++missing > 20) break;
        }
    }
    ASSERT_FALSE(framesOf.empty());
    for (const auto& [plist, frames] : framesOf) {
        std::string text = readFile(kPack + "/" + plist);
        // The search includes the key tags, so a frame name that is merely the tail of a longer
        // one does not count.
        for (const auto& frame : frames)
            EXPECT_NE(text.find("<key>" + frame + "</key>"), std::string::npos)
                << plist << " lacks frame " << frame;
    }
}

// printf-style file names in the game's code ("enemy/%02d/enemy_%02d.ssbp") as patterns.
std::regex patternOf(const std::string& format) {
    std::string re;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '%') {
            size_t j = i + 1;
            // Skips flags, width and length up to the conversion letter: for "%02d" j passes 0 and
            // 2 and stops at d. "enemy/%02d/a.png" becomes "enemy/-?[0-9]+/a\.png". A percent sign
            // with no letter after it falls through and is kept as a plain character.
            while (j < format.size() && std::string("0123456789$l").find(format[j]) != std::string::npos)
                ++j;
            if (j < format.size()) {
                re += format[j] == 's' ? "[A-Za-z0-9_/]*" : "-?[0-9]+";
                // The loop's own increment then steps past the conversion letter.
                i = j;
                continue;
            }
        }
        // Without the escape, the dot in ".png" would match any character.
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return std::regex(re);
}

// Every asset path written as a literal in the game's code must be one the pack provides.
TEST(AssetPack, ProvidesThePathsTheGameCodeNames) {
    const char* source = std::getenv("GLIMMORA_TEST_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "GLIMMORA_TEST_SOURCE_DIR is not set";
    std::vector<std::string> listed;
    for (const auto& e : realList())
        listed.push_back(e.sheet().empty() ? e.path : e.frameName());
    // Matches a whole quoted literal whose first folder is lower case; group 1 is the path without
    // quotes. The raw string needs its "re" delimiter because the pattern itself contains a
    // parenthesis followed by a quote.
    const std::regex literal(R"re("([a-z_]+/[A-Za-z0-9_%$/.-]*\.(png|jpg|plist|mp3|ssbp))")re");
    int checked = 0;
    for (const auto& file : fs::recursive_directory_iterator(fs::path(source) / "Classes")) {
        std::string ext = file.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = readFile(file.path().string());
        for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
            std::string path = (*m)[1];
            ++checked;
            // A plain path is settled by a file on disk. A format string, or a plain path with no
            // such file, is then matched against the list, where sheet entries stand under their
            // frame names.
            bool found = path.find('%') == std::string::npos && fs::exists(kPack + "/" + path);
            std::regex re = patternOf(path);
            for (size_t i = 0; i < listed.size() && !found; ++i)
                found = std::regex_match(listed[i], re);
            EXPECT_TRUE(found) << file.path().filename().string() << " asks for \"" << path
                               << "\", which the pack does not provide";
        }
    }
    // Without this, a wrong folder or a pattern that matches nothing would pass unnoticed.
    EXPECT_GT(checked, 0) << "no asset paths found in the game's code";
}

TEST(AssetPack, LanguageVariantsAndSoundsAreEachTheirOwn) {
    std::map<std::string, std::vector<std::string>> variants;  // base path → files
    std::set<std::string> sounds;
    for (const auto& e : realList()) {
        if (e.params.count("lang")) {
            std::string base = e.path;
            std::string suffix = e.param("lang");
            // Cutting the language suffix out of the path gives the variants of one picture the
            // same key. A suffix that does not occur in the path makes erase throw.
            if (!suffix.empty()) base.erase(base.find(suffix), suffix.size());
            variants[base].push_back(e.path);
        }
        if (e.kind == "se" || e.kind == "bgm") {
            std::string bytes = readFile(kPack + "/" + e.path);
            ASSERT_GE(bytes.size(), 2u) << e.path;
            // An MPEG audio frame opens with eleven set bits: all of the first byte and the top
            // three of the second. The file must therefore begin with sound data, not a tag.
            EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF)
                << e.path << " does not start with an MP3 frame";
            EXPECT_EQ(static_cast<unsigned char>(bytes[1]) & 0xE0, 0xE0) << e.path;
            // 64 kbit/s: an effect stays under two seconds, a loop under half a minute
            EXPECT_LT(bytes.size(), e.kind == "se" ? 16000u : 240000u) << e.path << " is too long";
            // Effects and loops share one set, so an effect may not repeat a loop's bytes either.
            EXPECT_TRUE(sounds.insert(bytes).second) << e.path << " sounds the same as another file";
        }
    }
    EXPECT_GE(sounds.size(), 21u);
    ASSERT_FALSE(variants.empty());
    for (const auto& [base, files] : variants) {
        ASSERT_EQ(files.size(), 3u) << base;
        std::set<std::string> contents;
        for (const auto& f : files)
            contents.insert(readFile(kPack + "/" + f));
        EXPECT_EQ(contents.size(), 3u) << base << ": the three languages should show different words";
    }
}

#ifdef GLIMMORA_PACK_PAINTED_ELSEWHERE
// Turns off only the comparison with kPack; the two fresh runs are compared in either case.
constexpr bool kPackPaintedElsewhere = true;
#else
constexpr bool kPackPaintedElsewhere = false;
#endif

TEST(AssetPack, TheGeneratorWritesTheSameBytesEveryRun) {
    // A slice of the list with every sort of output: pictures with words, figures, a sheet, sounds.
    std::vector<AssetEntry> slice;
    for (const auto& e : realList()) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // prefixes take in the several failed-popup pictures and two frames of the map sheet; the
        // other names pick one entry each.
        bool take = e.path.rfind("ui/popup/failed", 0) == 0 || e.path == "enemy/07/enemy_07_ko_.png" ||
                    e.path == "chara/attack/12_01.png" || e.path == "bg/05/floor.png" ||
                    e.path == "common/bg.jpg" || e.path.rfind("map/bg/bg.plist:03", 0) == 0 ||
                    e.path == "sound/se/coin.mp3" || e.path == "sound/bgm/boss.mp3";
        if (take) slice.push_back(e);
    }
    ASSERT_EQ(slice.size(), 11u);
    std::string a = engine::dataDirectory() + "/a", b = engine::dataDirectory() + "/b";
    auto ra = assetgen::writePack(slice, a, 1);
    // The last argument differs from the first run's on purpose: the output must not depend on it.
    auto rb = assetgen::writePack(slice, b, 3);
    EXPECT_TRUE(ra.errors.empty() && rb.errors.empty());
    EXPECT_EQ(ra.sheets, 1);
    int compared = 0;
    for (const auto& file : fs::recursive_directory_iterator(a)) {
        if (!file.is_regular_file()) continue;
        std::string rel = fs::relative(file.path(), a).string();
        // A file absent from the second run reads as empty and so shows up as a difference.
        EXPECT_EQ(readFile(file.path().string()), readFile(b + "/" + rel)) << rel << " differs between runs";
        // A cross build's pack was painted by the build machine's generator with its own cairo, LAME and
        // libm, whose last bits differ by architecture: there only the two runs above are compared.
        if (!kPackPaintedElsewhere && rel.rfind("map/bg/", 0) != 0) {  // this sheet holds two frames
            EXPECT_EQ(readFile(file.path().string()), readFile(kPack + "/" + rel))
                << rel << " differs from the build's pack";
        }
        ++compared;
    }
    // It equals the number of entries only because the two sheet frames turn into two files, the
    // picture and its list.
    EXPECT_EQ(compared, 11) << "seven pictures, two sounds, a sheet's picture and its property list";
}

TEST(AssetPack, ReportsKindsItCannotPaintAndKeepsGoing) {
    std::vector<AssetEntry> entries;
    std::string error;
    // All three lines must parse, so the errors counted below come from writePack alone.
    ASSERT_TRUE(assetgen::expandAssetLine("x/odd.png nosuchkind 8x8", 4, entries, error));
    ASSERT_TRUE(assetgen::expandAssetLine("x/unsized.png icon", 5, entries, error));
    ASSERT_TRUE(assetgen::expandAssetLine("x/good.png icon 8x8 shape=star", 6, entries, error));
    std::string dir = engine::dataDirectory() + "/odd";
    auto result = assetgen::writePack(entries, dir, 2);
    // An ASSERT, because the next lines index both errors. They are expected in list order.
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_NE(result.errors[0].find("nosuchkind"), std::string::npos) << result.errors[0];
    EXPECT_NE(result.errors[1].find("no size"), std::string::npos) << result.errors[1];
    EXPECT_TRUE(fs::exists(dir + "/x/good.png")) << "one bad line does not stop the rest";
    EXPECT_FALSE(fs::exists(dir + "/x/odd.png"));
}

}  // namespace
