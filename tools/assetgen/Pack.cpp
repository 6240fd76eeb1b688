/*
 * Turns a list of asset entries into files under one folder: single pictures, sprite sheets with a
 * plist, and sounds. writePack sorts the entries into jobs and lets several threads take them from
 * one shared queue. A picture job makes a cairo surface, has the painter for the entry's kind draw
 * on it through paintEntry, and hands it to savePicture, which picks JPEG or writePng by the
 * extension. Sheet jobs follow the same path but draw many entries on one surface. Failures travel
 * up as false plus a text in `error`, and writePack gathers them, so one failed job does not stop
 * the rest.
 */
#include "tools/assetgen/Pack.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/assetgen/Painters.h"
#include "tools/assetgen/Sound.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// Success is read from `ec`, not from the return value of create_directories, which is also false
// when the folder already exists.
bool ensureParent(const std::string& file, std::string& error) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    if (ec) error = "cannot create the folder of " + file + ": " + ec.message();
    return !ec;
}

// Shifting, rather than copying memory, gives the same order on any machine: 300 becomes 00 00 01
// 2C.
void putBigEndian32(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// The length field counts the data alone, while the CRC covers type and data, so `start` is taken
// after the length is written. An empty chunk such as IEND still gets a length of 0 and a CRC over
// its four type letters.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    // Take this pointer only after both appends, since growing the string can move its bytes.
    const auto* crcFrom = reinterpret_cast<const Bytef*>(out.data() + start);
    putBigEndian32(out, uint32_t(crc32(0L, crcFrom, uInt(out.size() - start))));
}

}  // namespace

bool writePng(cairo_surface_t* surface, const std::string& file, std::string& error) {
    // The pixels are read straight from memory below, so drawing that cairo still holds back must
    // reach them first.
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        if (cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS) return true;
        error = "cannot write " + file;
        return false;
    }
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool alpha = format == CAIRO_FORMAT_ARGB32;
    const size_t channels = alpha ? 4 : 3;
    // Rows as PNG holds them, each with filter byte 0: flat generated art compresses as well
    // unfiltered and decodes more than twice as fast (no per-byte prediction to undo).
    std::string raw;
    // Exact size of the loop's output: a 100 × 50 picture with alpha needs 50 * (1 + 400) = 20050
    // bytes.
    raw.reserve(size_t(h) * (1 + size_t(w) * channels));
    for (int y = 0; y < h; ++y) {
        raw.push_back('\0');
        // Rows are found by the stride, in bytes, because cairo may pad them. Reading whole 32-bit
        // words keeps alpha in the top byte whatever the machine's byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            uint32_t a = alpha ? p >> 24 : 255u, r = (p >> 16) & 255u, g = (p >> 8) & 255u, b = p & 255u;
            if (alpha) {
                // Straight colour from cairo's premultiplied pixels, rounded as cairo's own writer.
                if (a == 0) {
                    // A fully clear pixel has no colour to recover, and the division below would
                    // be by zero.
                    r = g = b = 0;
                } else {
                    // Adding a / 2 rounds to nearest: a stored red of 64 at alpha 128 gives (16320
                    // + 64) / 128 = 128. Premultiplied channels do not exceed alpha, so the result
                    // stays within 255.
                    r = (r * 255u + a / 2u) / a, g = (g * 255u + a / 2u) / a, b = (b * 255u + a / 2u) / a;
                }
            }
            raw.push_back(char(r));
            raw.push_back(char(g));
            raw.push_back(char(b));
            if (alpha) raw.push_back(char(a));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    // packedSize goes in as the room available, the worst case from compressBound, and comes back
    // as the bytes used; the resize afterwards cuts off the unused tail.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        error = "cannot compress " + file;
        return false;
    }
    packed.resize(packedSize);
    std::string header;
    putBigEndian32(header, uint32_t(w));
    putBigEndian32(header, uint32_t(h));
    // 8 bits per channel, colour type 6 (RGBA) or 2 (RGB), then the standard compression and
    // filter methods and no interlacing.
    header += std::string{char(8), char(alpha ? 6 : 2), char(0), char(0), char(0)};
    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", std::string());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    // One test covers opening, writing and flushing, since a stream that failed earlier stays
    // failed.
    if (!out.flush()) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

namespace {

bool savePicture(cairo_surface_t* surface, const std::string& file, std::string& error) {
    if (!ensureParent(file, error)) return false;
    cairo_surface_flush(surface);
    // Only the exact extension ".jpg" selects JPEG; any other name gets PNG data.
    if (fs::path(file).extension() == ".jpg") {
        // cairo writes only PNG; SDL_image encodes the JPEG from the same pixels.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), 32, cairo_image_surface_get_stride(surface),
            SDL_PIXELFORMAT_ARGB8888);
        // The SDL surface borrows cairo's pixels, so freeing it leaves them alone, and the cairo
        // surface must live until the save is done.
        bool ok = s && IMG_SaveJPG(s, file.c_str(), 90) == 0;
        if (s) SDL_FreeSurface(s);
        if (!ok) error = "cannot write " + file + ": " + SDL_GetError();
        return ok;
    }
    return writePng(surface, file, error);
}

bool paintEntry(cairo_t* cr, const AssetEntry& e, double w, double h, std::string& error) {
    Painter p = findPainter(e.kind);
    if (!p) {
        error = "line " + std::to_string(e.line) + ": no painter for kind '" + e.kind + "'";
        return false;
    }
    // Save and restore keep a painter's clip, transform or line style from leaking into the next
    // frame of a sheet.
    cairo_save(cr);
    p(cr, e, w, h);
    cairo_restore(cr);
    // A cairo context keeps its first error and ignores later drawing, so this single check also
    // catches a surface that could not be created, which the callers do not test.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = e.path + ": " + cairo_status_to_string(cairo_status(cr));
        return false;
    }
    return true;
}

bool writePicture(const AssetEntry& e, const std::string& packDir, std::string& error) {
    if (e.width <= 0 || e.height <= 0) {
        error = "line " + std::to_string(e.line) + ": " + e.path + " has no size";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width, e.height);
    cairo_t* cr = cairo_create(surface);
    bool ok = paintEntry(cr, e, e.width, e.height, error);
    cairo_destroy(cr);
    if (ok && fs::path(e.path).extension() == ".jpg") {
        // a JPEG has no transparency: lay the picture on white
        cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, e.width, e.height);
        cairo_t* fc = cairo_create(flat);
        cairo_set_source_rgb(fc, 1, 1, 1);
        cairo_paint(fc);
        cairo_set_source_surface(fc, surface, 0, 0);
        cairo_paint(fc);
        cairo_destroy(fc);
        ok = savePicture(flat, packDir + "/" + e.path, error);
        cairo_surface_destroy(flat);
    } else if (ok) {
        ok = savePicture(surface, packDir + "/" + e.path, error);
    }
    cairo_surface_destroy(surface);
    return ok;
}

// The frames point into the vector given to writePack, which must stay unchanged until the threads
// have been joined.
struct Sheet {
    std::string plist;
    std::vector<const AssetEntry*> frames;
};

// Frames are packed into a grid of equal cells, 2 points apart so filtering never bleeds.
bool writeSheet(const Sheet& sheet, const std::string& packDir, std::string& error) {
    const int gap = 2;
    int cellW = 0, cellH = 0;
    for (const AssetEntry* f : sheet.frames) {
        cellW = std::max(cellW, f->width);
        cellH = std::max(cellH, f->height);
    }
    int n = static_cast<int>(sheet.frames.size());
    // Starts as wide as 4096 pixels allow, with at least one column even for a wider cell, then
    // drops columns until the height is at least half the width. Ten 100 × 100 frames start at 10
    // columns and end at 4 columns by 3 rows, a 408 × 306 picture.
    int columns = std::max(1, std::min(n, 4096 / (cellW + gap)));
    while (columns > 1 && ((n + columns - 1) / columns) * (cellH + gap) < columns * (cellW + gap) / 2)
        --columns;
    int rows = (n + columns - 1) / columns;
    int width = columns * (cellW + gap), height = rows * (cellH + gap);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    std::string pngName = fs::path(sheet.plist).replace_extension(".png").filename().string();
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const AssetEntry& f = *sheet.frames[i];
        int x = (i % columns) * (cellW + gap), y = (i / columns) * (cellH + gap);
        cairo_save(cr);
        cairo_rectangle(cr, x, y, f.width, f.height);
        // The clip stops a painter from drawing into neighbouring cells, and the translate lets it
        // draw from (0, 0) as it does for a single picture.
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        ok = paintEntry(cr, f, f.width, f.height, error);
        cairo_restore(cr);
        // Frames are stored whole and upright, so the offset is zero and the source size equals
        // the frame size.
        plist << "    <key>" << f.frameName() << "</key>\n    <dict>\n"
              << "      <key>frame</key><string>{{" << x << "," << y << "},{" << f.width << "," << f.height
              << "}}</string>\n"
              << "      <key>offset</key><string>{0,0}</string>\n"
              << "      <key>rotated</key><false/>\n"
              << "      <key>sourceColorRect</key><string>{{0,0},{" << f.width << "," << f.height
              << "}}</string>\n"
              << "      <key>sourceSize</key><string>{" << f.width << "," << f.height << "}</string>\n"
              << "    </dict>\n";
    }
    plist << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
          << "    <key>format</key><integer>2</integer>\n"
          << "    <key>size</key><string>{" << width << "," << height << "}</string>\n"
          << "    <key>textureFileName</key><string>" << pngName << "</string>\n"
          << "  </dict>\n</dict>\n</plist>\n";
    cairo_destroy(cr);
    std::string base = packDir + "/" + sheet.plist;
    // The picture goes first: savePicture creates the folder that the plist needs too, and a
    // failed picture leaves no newly written plist naming it.
    if (ok) ok = savePicture(surface, fs::path(base).replace_extension(".png").string(), error);
    cairo_surface_destroy(surface);
    if (ok) {
        std::ofstream out(base, std::ios::binary);
        out << plist.str();
        // Closing before the test brings out write errors that were still buffered.
        out.close();
        if (!out) {
            error = "cannot write " + base;
            ok = false;
        }
    }
    return ok;
}

}  // namespace

PackResult writePack(const std::vector<AssetEntry>& entries, const std::string& packDir, int jobs) {
    PackResult result;
    std::map<std::string, Sheet> sheets;
    std::vector<std::function<bool(std::string&)>> work;
    for (const AssetEntry& e : entries) {
        if (e.kind == "external" || e.kind == "sheet") continue;
        if (!e.sheet().empty()) {
            // A sheet comes into being with its first frame, so writeSheet never gets an empty
            // one.
            Sheet& s = sheets[e.sheet()];
            s.plist = e.sheet();
            s.frames.push_back(&e);
        }
    }
    // The sheets are the biggest pictures: start them first so the threads finish together.
    for (auto& [name, sheet] : sheets) {
        // The counts tell what was queued; a job that fails later is still counted.
        ++result.sheets;
        // The pointer stays good because the map gets no more entries and outlives the threads.
        const Sheet* s = &sheet;
        work.push_back([s, &packDir](std::string& err) { return writeSheet(*s, packDir, err); });
    }
    for (const AssetEntry& e : entries) {
        if (e.kind == "external" || e.kind == "sheet" || !e.sheet().empty()) continue;
        const AssetEntry* p = &e;
        if (e.kind == "se" || e.kind == "bgm") {
            ++result.sounds;
            work.push_back([p, &packDir](std::string& err) {
                std::string file = packDir + "/" + p->path;
                return ensureParent(file, err) && writeSound(*p, file, err);
            });
        } else {
            ++result.pictures;
            work.push_back([p, &packDir](std::string& err) { return writePicture(*p, packDir, err); });
        }
    }
    // Prime fontconfig and cairo's font cache once before the threads share them.
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_t* cr = cairo_create(s);
        for (const char* lang : {"", "_en", "_zh"})
            words(cr, "あ A 中", 4, 4, 4, Rgb{}, lang);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    std::atomic<size_t> next{0};
    std::mutex lock;
    auto worker = [&]() {
        // The atomic increment gives each index to exactly one worker, and `work` itself is no
        // longer changed, so only the error list needs the lock.
        for (size_t i = next++; i < work.size(); i = next++) {
            std::string err;
            if (!work[i](err)) {
                std::lock_guard<std::mutex> g(lock);
                result.errors.push_back(err);
            }
        }
    };
    std::vector<std::thread> threads;
    // Counting starts at 1 because the calling thread works too: jobs = 4 starts three threads,
    // and zero or less leaves the caller alone.
    for (int t = 1; t < std::max(1, jobs); ++t)
        threads.emplace_back(worker);
    worker();
    // The workers use locals of this function, so all must end before the errors are read and the
    // function returns.
    for (auto& t : threads)
        t.join();
    std::sort(result.errors.begin(), result.errors.end());
    return result;
}

}  // namespace assetgen
