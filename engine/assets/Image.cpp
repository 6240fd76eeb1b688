/*
 * Loads PNG and JPEG pictures into one SDL surface that the image owns, reports picture sizes
 * without decoding, and saves surfaces as PNG or JPEG. Encoded input from a file or from memory
 * goes through `check` before SDL_image sees it, and the decoded surface then goes to
 * `initWithSurface`, which gives it the one pixel layout the rest of the code relies on.
 * `readSize` first tries the header alone and reads the whole file only when that settles nothing.
 * The file readers add to one shared atomic byte count. Saving writes a temporary file and renames
 * it into place.
 */
#include "engine/assets/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

// The source is left empty, so its destructor frees nothing and the surface keeps a single owner.
Image::Image(Image&& o) noexcept : surface_(o.surface_) {
    o.surface_ = nullptr;
}

Image& Image::operator=(Image&& o) noexcept {
    // Without this test, moving an image onto itself would free its surface and then clear the
    // pointer, losing the picture.
    if (this != &o) {
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = o.surface_;
        o.surface_ = nullptr;
    }
    return *this;
}

Image::~Image() {
    if (surface_) SDL_FreeSurface(surface_);
}

// Owns `surface` from the call on, even when it fails: a surface in another format is freed
// whether or not its conversion worked. The picture held before is released only once the new one
// is ready, so a failure leaves it in place.
bool Image::initWithSurface(SDL_Surface* surface) {
    if (!surface) return false;
    SDL_Surface* rgba = surface;
    // RGBA32 means the bytes R, G, B, A in memory order on any byte order of the machine;
    // `pixelAt` and `initWithRGBA` index bytes on that basis.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) {
            logError("cannot convert image: %s", SDL_GetError());
            return false;
        }
    }
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = rgba;
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    return true;
}

namespace {

// Larger pictures than any screen or sheet of the game are refused before decoding: their pixels
// alone would take hundreds of megabytes.
constexpr uint32_t kMaxSide = 8192;
// 33,554,432 pixels, or 128 MiB at four bytes each. This is tighter than the side limit alone:
// 8192x4096 just passes, 8192x8192 does not.
constexpr uint64_t kMaxPixels = 32u * 1024u * 1024u;
constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;

// Each byte is widened before its shift, because a plain `uint8_t` promotes to int and a top byte
// of 0x80 or more would not fit after shifting by 24.
uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool sizeAllowed(uint64_t w, uint64_t h, std::string* why) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
        *why = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " out of bounds";
        return false;
    }
    return true;
}

// Walks the chunks of a PNG: each must lie whole inside the data, up to IEND. SDL_image's reader
// ignores a short read, so a truncated file makes libpng parse stale bytes for ever (a damaged
// ancillary chunk is skipped with a warning and read again and again); a complete chain of chunks
// never reaches the end of the data.
bool checkPng(const uint8_t* data, size_t size, std::string* why, int* width = nullptr,
              int* height = nullptr) {
    // Steps over the signature that `check` has already matched, so `size` is at least 8 here and
    // the subtraction below cannot wrap.
    size_t at = 8;
    bool sawHeader = false;
    while (true) {
        // 12 bytes is the smallest chunk: length, type and checksum, four each, with no payload.
        if (size - at < 12) {
            *why = "PNG truncated";
            return false;
        }
        uint32_t length = readBigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        // The length is compared with what remains instead of being added to `at`. With 50 bytes
        // of data and `at` at 33, 17 remain, so a payload of at most 5 bytes fits.
        if (length > 0x7fffffffu || size - at - 12 < length) {
            *why = "PNG truncated or chunk too long";
            return false;
        }
        if (!sawHeader) {
            // The header must be the first chunk, and its payload must hold at least the width and
            // height read next.
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 8) {
                *why = "PNG without a header";
                return false;
            }
            const uint32_t w = readBigEndian32(data + at + 8), h = readBigEndian32(data + at + 12);
            if (!sizeAllowed(w, h, why)) return false;
            if (width) *width = int(w);
            if (height) *height = int(h);
            sawHeader = true;
        }
        // `at` never passes `size`, since the whole chunk was just found to fit. A 13-byte header
        // at offset 8 puts the next chunk at 33.
        at += 12 + static_cast<size_t>(length);
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
}

// Finds the frame header of a JPEG for its size.
bool checkJpeg(const uint8_t* data, size_t size, std::string* why, int* width = nullptr,
               int* height = nullptr) {
    size_t at = 2;
    while (size - at >= 4) {
        if (data[at] != 0xFF) {
            *why = "JPEG marker expected";
            return false;
        }
        uint8_t marker = data[at + 1];
        // The second 0xFF may itself begin the marker, so only one byte is skipped.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, with no length field after them; reading one would take the
        // following bytes for a size.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's two, so 2 is the least valid
        // value. A segment at offset 2 with length 16 ends at 20.
        size_t length = (size_t(data[at + 2]) << 8) | data[at + 3];
        if (length < 2 || size - at - 2 < length) break;
        // 0xC0 to 0xCF are frame headers except for three: 0xC4 (Huffman tables), 0xC8 (reserved)
        // and 0xCC (arithmetic coding settings).
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Seven bytes from the length field on reach the end of the width. Height comes before
            // width, after one byte of sample precision.
            if (length < 7) break;
            uint32_t h = (uint32_t(data[at + 5]) << 8) | data[at + 6];
            uint32_t w = (uint32_t(data[at + 7]) << 8) | data[at + 8];
            if (width) *width = int(w);
            if (height) *height = int(h);
            return sizeAllowed(w, h, why);
        }
        at += 2 + length;
    }
    *why = "JPEG without a frame header";
    return false;
}

// Checks that the data is a whole PNG or JPEG of an allowed size; false with the reason in `why`.
bool check(const uint8_t* data, size_t size, std::string* why, bool* isPng, int* width, int* height) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data == nullptr || size == 0) {
        *why = "no data";
        return false;
    }
    if (size > kMaxFileBytes) {
        *why = "file too large";
        return false;
    }
    // The size tests come first so that short data is not read past its end.
    bool png = size >= 8 && std::memcmp(data, kPng, 8) == 0;
    bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    if (!png && !jpeg) {
        *why = "neither PNG nor JPEG";
        return false;
    }
    *isPng = png;
    return png ? checkPng(data, size, why, width, height) : checkJpeg(data, size, why, width, height);
}

// Decodes PNG or JPEG data; nullptr with the reason in `why`. Other formats SDL_image knows are not
// pictures of this game and are not handed to their decoders.
SDL_Surface* decode(const uint8_t* data, size_t size, std::string* why) {
    bool png = false;
    int w = 0, h = 0;
    if (!check(data, size, why, &png, &w, &h)) return nullptr;
    // SDL reads the caller's memory in place, so `data` must stay alive until the close below. The
    // cast to int fits because `check` has capped the size at 64 MiB.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) {
        *why = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* s = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    // The format-specific loaders leave the stream open, so it is closed here whether or not
    // decoding worked.
    SDL_RWclose(rw);
    if (s == nullptr) *why = IMG_GetError();
    return s;
}

}  // namespace

namespace {

std::atomic<uint64_t> fileBytesRead{0};

bool readFile(const std::string& fullPath, std::vector<uint8_t>& bytes, std::string* why) {
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (f == nullptr) {
        *why = std::strerror(errno);
        return false;
    }
    uint8_t buffer[65536];
    size_t n;
    // Stops soon after the limit is passed, at most one buffer beyond it; `check` then refuses the
    // data as too large without the rest having been read.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= kMaxFileBytes)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    fileBytesRead.fetch_add(bytes.size(), std::memory_order_relaxed);
    return true;
}

}  // namespace

uint64_t Image::getFileBytesRead() {
    return fileBytesRead.load(std::memory_order_relaxed);
}

namespace {

// Reads `n` bytes at `offset`; false when the file has fewer.
bool readAt(std::FILE* f, long offset, uint8_t* out, size_t n) {
    if (std::fseek(f, offset, SEEK_SET) != 0) return false;
    const size_t got = std::fread(out, 1, n, f);
    fileBytesRead.fetch_add(got, std::memory_order_relaxed);
    return got == n;
}

// The size of a picture from its header alone, without reading the rest: a PNG's first chunk
// (and its end chunk, last in the file, so a file cut short is refused here already), a JPEG's
// segments skipped up to its frame header. What lies between is checked when the pixels are
// decoded, from the one whole read. 0: not known this way (an unusual layout), read it whole.
int headerSize(const std::string& fullPath, int& width, int& height, std::string* why) {
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (f == nullptr) {
        *why = std::strerror(errno);
        return -1;
    }
    // 1 means the size was found and allowed, -1 refused with the reason in `why`, 0 undecided.
    int result = 0;
    // Room for the PNG signature (8 bytes) and a whole header chunk (4 + 4 + 13 + 4).
    uint8_t head[33];
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // When the length cannot be found, `size` stays -1 and `first` becomes 0, so neither format is
    // tried and the result stays 0.
    const size_t first = size > 0 ? size_t(std::min<long>(size, long(sizeof head))) : 0;
    if (size > long(kMaxFileBytes)) {
        *why = "file too large";
        result = -1;
    } else if (first >= 3 && readAt(f, 0, head, first)) {
        static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        static const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        uint8_t tail[12];
        // A PNG with extra bytes after its end chunk fails the tail comparison and yields 0; the
        // full read then accepts it, because `checkPng` stops at IEND.
        if (first == sizeof head && std::memcmp(head, kPng, 8) == 0 &&
            std::memcmp(head + 12, "IHDR", 4) == 0 && readBigEndian32(head + 8) == 13 &&
            readAt(f, size - 12, tail, 12) && std::memcmp(tail, kEnd, 12) == 0) {
            const uint32_t w = readBigEndian32(head + 16), h = readBigEndian32(head + 20);
            result = sizeAllowed(w, h, why) ? 1 : -1;
            width = int(w);
            height = int(h);
        } else if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
            long at = 2;
            uint8_t seg[9];
            // Follows the same steps as `checkJpeg`, but seeks from segment to segment. Each
            // `break` leaves the result at 0, handing the decision to the full read.
            while (result == 0 && at + 4 <= size && readAt(f, at, seg, 4)) {
                const uint8_t marker = seg[1];
                if (seg[0] != 0xFF) break;
                if (marker == 0xFF) {
                    ++at;
                } else if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                    at += 2;
                } else {
                    const long length = (long(seg[2]) << 8) | seg[3];
                    if (length < 2 || size - at - 2 < length) break;
                    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                                       marker != 0xCC;
                    if (frame) {
                        // Only four bytes of the segment were loaded so far; it is read again from
                        // its start to reach the height and width.
                        if (length < 7 || !readAt(f, at, seg, 9)) break;
                        const uint32_t h = (uint32_t(seg[5]) << 8) | seg[6];
                        const uint32_t w = (uint32_t(seg[7]) << 8) | seg[8];
                        result = sizeAllowed(w, h, why) ? 1 : -1;
                        width = int(w);
                        height = int(h);
                    }
                    at += 2 + length;
                }
            }
        }
    }
    std::fclose(f);
    return result;
}

}  // namespace

bool Image::readSize(const std::string& fullPath, int& width, int& height) {
    std::string why;
    const int header = headerSize(fullPath, width, height, &why);
    if (header > 0) return true;
    if (header == 0) {
        // Not a plain layout (or damaged): the whole file says which, as its decode would.
        std::vector<uint8_t> bytes;
        bool png = false;
        if (readFile(fullPath, bytes, &why) && check(bytes.data(), bytes.size(), &why, &png, &width, &height))
            return true;
    }
    // Uses the same key as `initWithFile`, so a bad file is reported under one key whichever of
    // the two meets it first.
    logOnce("bad-image:" + fullPath, "cannot decode image " + fullPath + ": " + why);
    return false;
}

bool Image::initWithFile(const std::string& fullPath) {
    std::vector<uint8_t> bytes;
    std::string why;
    SDL_Surface* s = readFile(fullPath, bytes, &why) ? decode(bytes.data(), bytes.size(), &why) : nullptr;
    if (!s) {
        logOnce("bad-image:" + fullPath, "cannot decode image " + fullPath + ": " + why);
        return false;
    }
    return initWithSurface(s);
}

// `width`, `height` and `why` may each be null. The sizes can be filled in even when the result is
// false, for example for a PNG cut off after its header.
bool Image::readEncodedSize(const uint8_t* data, size_t size, int* width, int* height, std::string* why) {
    std::string reason;
    bool png = false;
    if (!check(data, size, &reason, &png, width, height)) {
        if (why != nullptr) *why = reason;
        return false;
    }
    return true;
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size) {
    std::string why;
    SDL_Surface* s = decode(data, size, &why);
    if (!s) {
        logWarn("cannot decode image data: %s", why.c_str());
        return false;
    }
    return initWithSurface(s);
}

// `rgba` holds rows of `w * 4` bytes with no gaps; null gives a fully transparent picture.
bool Image::initWithRGBA(const uint8_t* rgba, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        // Rows are copied one by one because the surface's pitch may be wider than `w * 4`.
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        if (rgba)
            std::memcpy(row, rgba + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
        else
            std::memset(row, 0, static_cast<size_t>(w) * 4);
    }
    return initWithSurface(s);
}

int Image::getWidth() const {
    return surface_ ? surface_->w : 0;
}
int Image::getHeight() const {
    return surface_ ? surface_->h : 0;
}

// Packs the pixel as 0xRRGGBBAA, so opaque red is 0xFF0000FF. Outside the picture, or with no
// picture, the answer is 0, the same as a transparent black pixel.
uint32_t Image::pixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(surface_->pixels) +
                       static_cast<size_t>(y) * surface_->pitch + static_cast<size_t>(x) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The caller now owns the surface and must free it; the image is empty afterwards and reports a
// size of 0x0.
SDL_Surface* Image::releaseSurface() {
    SDL_Surface* s = surface_;
    surface_ = nullptr;
    return s;
}

namespace {

bool saveSurface(SDL_Surface* s, const std::string& fullPath, Image::Format format) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(fullPath).parent_path();
    // The error code is not looked at: if the folder could not be made, writing the temporary file
    // fails and is logged below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    static std::atomic<unsigned> counter{0};
    // Process id and counter give every save its own temporary name, so two saves to one path do
    // not write into each other's file. It sits beside the target, which keeps the rename within
    // one folder.
    std::string tmp = fullPath + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int rc = format == Image::Format::PNG ? IMG_SavePNG(s, tmp.c_str()) : IMG_SaveJPG(s, tmp.c_str(), 90);
    if (rc != 0) {
        logError("cannot save image %s: %s", fullPath.c_str(), IMG_GetError());
        std::remove(tmp.c_str());
        return false;
    }
    // The rename replaces an existing file in one step, so a reader finds either the old picture
    // or the complete new one.
    if (std::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        logError("cannot save image %s: rename failed", fullPath.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool Image::saveToFile(const std::string& fullPath, Format format) const {
    if (!surface_) {
        logError("cannot save an empty image to %s", fullPath.c_str());
        return false;
    }
    return saveSurface(surface_, fullPath, format);
}

bool Image::saveRGBA(const std::string& fullPath, const uint8_t* rgba, int w, int h, Format format) {
    Image img;
    if (!img.initWithRGBA(rgba, w, h)) {
        logError("cannot save image %s: bad size %dx%d", fullPath.c_str(), w, h);
        return false;
    }
    return img.saveToFile(fullPath, format);
}

}  // namespace engine
