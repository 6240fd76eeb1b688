// Decoding pictures from files and memory: good PNG and JPEG load; damaged or foreign data is refused
// with one log line and never hangs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/Log.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector rather than an error, so callers that depend
// on the content check the size first. Without the variable, the path is taken from the current
// directory.
std::vector<uint8_t> corpusFile(const std::string& name) {
    const char* source = std::getenv("GLIMMORA_TEST_SOURCE_DIR");
    std::ifstream in(fs::path(source ? source : ".") / "tests/fuzz/corpus/image" / name, std::ios::binary);
    // The stream buffer iterator copies raw bytes; a formatted istream_iterator would drop those
    // that look like whitespace.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ImageTest : public testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the bodies can rely on the corpus
        // location being known.
        if (!std::getenv("GLIMMORA_TEST_SOURCE_DIR")) GTEST_SKIP() << "GLIMMORA_TEST_SOURCE_DIR is not set";
        // The sink captures this fixture, so TearDown must detach it before the object is
        // destroyed. Lines below Warn are dropped, which lets the tests demand an exact number of
        // complaints.
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warn) logLines_.push_back(line);
        });
    }
    void TearDown() override { engine::setLogSink(nullptr); }
    std::vector<std::string> logLines_;
};

TEST_F(ImageTest, GoodPngAndJpegDecode) {
    struct {
        const char* file;
        // A width of 0 means the size is not checked for that picture, only that it decodes.
        int w, h;
    } const cases[] = {{"arrow.png", 0, 0}, {"noise-16x16-bad-text-crc.png", 16, 16}, {"small.jpg", 6, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = corpusFile(c.file);
        ASSERT_FALSE(bytes.empty());
        engine::Image image;
        ASSERT_TRUE(image.initWithEncodedData(bytes.data(), bytes.size()));
        if (c.w > 0) {
            EXPECT_EQ(image.getWidth(), c.w);
            EXPECT_EQ(image.getHeight(), c.h);
        }
    }
}

// Works on its own copy. The vector must hold at least n bytes, because the unsigned subtraction
// would wrap around otherwise.
std::vector<uint8_t> withoutLast(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
}

TEST_F(ImageTest, DamagedOrForeignDataIsRefused) {
    std::vector<uint8_t> bmp = {'B', 'M', 0x3a, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0};
    bmp.resize(0x3a, 0);
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } const cases[] = {
        {"truncated before the end chunk", withoutLast(corpusFile("arrow.png"), 5)},
        {"truncated inside a damaged text chunk", corpusFile("truncated-bad-crc-text-167.png")},
        {"dimensions beyond any screen", corpusFile("huge-dimensions.png")},
        {"jpeg cut before its frame header", std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J'}},
        {"bitmap", bmp},
        {"signature only", std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
        {"empty", std::vector<uint8_t>{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of one below belongs to this picture alone.
        logLines_.clear();
        engine::Image image;
        EXPECT_FALSE(image.initWithEncodedData(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(image.isValid());
        EXPECT_EQ(logLines_.size(), 1u);
    }
}

// The truncated picture once made the decoder loop for ever; a watchdog turns a hang into a failure.
TEST_F(ImageTest, TruncatedFileWithDamagedChunkIsRefusedAndLoggedOnce) {
    fs::path file = fs::path(std::getenv("GLIMMORA_DATA_DIR")) / "replaced.png";
    std::vector<uint8_t> bytes = corpusFile("truncated-bad-crc-text-167.png");
    // Stops the test if the corpus file is missing or changed, before the fixed count of 167 is
    // used to read from the buffer.
    ASSERT_EQ(bytes.size(), 167u);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 167);
    // The block runs in a child process. If decoding hangs, the alarm kills the child by signal
    // after 30 seconds, which is not an exit with code 0 and so fails the test; a picture that
    // loads by mistake exits with 1. Log lines collected in the child do not reach logLines_ here.
    EXPECT_EXIT(
        {
            alarm(30);
            engine::Image image;
            bool loaded = image.initWithFile(file.string());
            _exit(loaded ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    // Two separate images load the same path, so the single log line expected below cannot come
    // from state kept in one Image object.
    engine::Image first, second;
    EXPECT_FALSE(first.initWithFile(file.string()));
    EXPECT_FALSE(second.initWithFile(file.string()));
    EXPECT_EQ(logLines_.size(), 1u) << "a bad picture is logged once";
}

}  // namespace
