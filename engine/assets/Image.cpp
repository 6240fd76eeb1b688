#include "engine/assets/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"

namespace engine {

Image::Image(Image&& o) noexcept : surface_(o.surface_) {
    o.surface_ = nullptr;
}

Image& Image::operator=(Image&& o) noexcept {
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

bool Image::initWithSurface(SDL_Surface* surface) {
    if (!surface) return false;
    SDL_Surface* rgba = surface;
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

bool Image::initWithFile(const std::string& fullPath) {
    SDL_Surface* s = IMG_Load(fullPath.c_str());
    if (!s) {
        logOnce("bad-image:" + fullPath, "cannot decode image " + fullPath + ": " + IMG_GetError());
        return false;
    }
    return initWithSurface(s);
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        logWarn("cannot decode image data: %s", IMG_GetError());
        return false;
    }
    return initWithSurface(s);
}

bool Image::initWithRGBA(const uint8_t* rgba, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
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

uint32_t Image::pixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(surface_->pixels) +
                       static_cast<size_t>(y) * surface_->pitch + static_cast<size_t>(x) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

SDL_Surface* Image::releaseSurface() {
    SDL_Surface* s = surface_;
    surface_ = nullptr;
    return s;
}

namespace {

bool saveSurface(SDL_Surface* s, const std::string& fullPath, Image::Format format) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(fullPath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    static std::atomic<unsigned> counter{0};
    std::string tmp = fullPath + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int rc = format == Image::Format::PNG ? IMG_SavePNG(s, tmp.c_str()) : IMG_SaveJPG(s, tmp.c_str(), 90);
    if (rc != 0) {
        logError("cannot save image %s: %s", fullPath.c_str(), IMG_GetError());
        std::remove(tmp.c_str());
        return false;
    }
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
