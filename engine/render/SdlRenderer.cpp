// The two SDL backends: one drawing into a platform window (hardware renderer when available) and
// an offscreen software renderer drawing into a memory surface. Both draw every batch with
// SDL_RenderGeometryRaw. Each keeps the device copies of the textures it drew, by texture.
#include <SDL.h>

#include <cstddef>
#include <unordered_map>

#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

class SdlRenderer final : public Renderer, public TextureObserver {
  public:
    // `window` (not owned) is the window drawn into, or nullptr for the offscreen `surface`.
    SdlRenderer(SDL_Window* window, SDL_Renderer* sdl, SDL_Surface* surface)
        : window_(window), sdl_(sdl), surface_(surface) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        setPixelSize(Size(float(w), float(h)));
        if (window_) createFrameTexture();
        Texture2D::addObserver(this);
    }

    ~SdlRenderer() override {
        Texture2D::removeObserver(this);
        for (auto& [tex, copy] : copies_)
            SDL_DestroyTexture(copy.handle);
        copies_.clear();
        if (frame_) SDL_DestroyTexture(frame_);
        SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    Kind kind() const override { return window_ ? Kind::Window : Kind::Offscreen; }

    void forgetTexture(const Texture2D* tex) override {
        auto it = copies_.find(tex);
        if (it == copies_.end()) return;
        deviceBytes_ -= it->second.bytes;
        SDL_DestroyTexture(it->second.handle);
        copies_.erase(it);
    }
    size_t getDeviceBytes() const override { return deviceBytes_; }
    void preload(const Texture2D* tex) override {
        if (tex && !tex->isRenderTarget()) device(tex);
    }
    void deviceLost() override {
        // Render targets are made again empty; pictures are read from their files again.
        for (auto& [tex, copy] : copies_)
            if (copy.handle) SDL_DestroyTexture(copy.handle);
        copies_.clear();
        deviceBytes_ = 0;
        if (window_) createFrameTexture();
        Renderer::deviceLost();
    }
    void textureDestroyed(const Texture2D* tex) override { forgetTexture(tex); }

    void beginFrame(const Color4B& clear) override {
        // The window may have been resized since the last frame: draw at its new size.
        if (window_) {
            int pw = 0, ph = 0;
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            if (pw > 0 && ph > 0 && (float(pw) != pixelSize_.width || float(ph) != pixelSize_.height)) {
                setPixelSize(Size(float(pw), float(ph)));
                createFrameTexture();
            }
        }
        Renderer::beginFrame(clear);
    }

    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override {
        if (frameCount_ == 0) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_SetRenderTarget(sdl_, frame_);  // nullptr for the offscreen surface
        bool ok = readCurrent(rgba, w, h);
        SDL_SetRenderTarget(sdl_, previous);
        return ok;
    }

    bool readTargetPixels(const Texture2D* target, std::vector<uint8_t>& rgba, int& w, int& h) override {
        if (!target || !target->isRenderTarget()) return false;
        SDL_Texture* tex = device(target);
        if (!tex) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_SetRenderTarget(sdl_, tex);
        bool ok = readCurrent(rgba, w, h);
        SDL_SetRenderTarget(sdl_, previous);
        return ok;
    }

  protected:
    void submit(const Command* cmds, size_t count, const Vertex* vertices) override {
        size_t i = 0;
        while (i < count) {
            const Texture2D* tex = cmds[i].texture;
            uint32_t first = cmds[i].firstVertex;
            uint32_t n = cmds[i].vertexCount;
            size_t j = i + 1;
            // Commands reordered by z may still sit back to back in the vertex buffer.
            while (j < count && cmds[j].texture == tex && cmds[j].firstVertex == first + n) {
                n += cmds[j].vertexCount;
                ++j;
            }
            SDL_Texture* sdlTex = tex ? device(tex) : nullptr;
            if (!tex || sdlTex) {
                const Vertex* v = vertices + first;
                SDL_RenderGeometryRaw(sdl_, sdlTex, &v->x, sizeof(Vertex),
                                      reinterpret_cast<const SDL_Color*>(&v->color), sizeof(Vertex), &v->u,
                                      sizeof(Vertex), int(n), nullptr, 0, 0);
                ++lastDrawCalls_;
            }
            i = j;
        }
    }

    void bindTarget(Texture2D* target, const Color4B* clear) override {
        SDL_Texture* tex = target ? device(target) : frame_;
        if (target && !tex) return;
        SDL_SetRenderTarget(sdl_, tex);
        if (target) {
            SDL_RenderSetClipRect(sdl_, nullptr);
            if (clear) {
                SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(sdl_, clear->r, clear->g, clear->b, clear->a);
                SDL_RenderClear(sdl_);
            }
        } else {
            clipToViewport();
        }
    }

    void clearFrame(const Color4B& clear) override {
        SDL_SetRenderTarget(sdl_, frame_);
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        // Letterbox bars stay black; the design area takes the clear colour.
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
        SDL_FRect area{viewport_.origin.x, viewport_.origin.y, viewport_.size.width, viewport_.size.height};
        SDL_RenderFillRectF(sdl_, &area);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        clipToViewport();
    }

    void present() override {
        if (!window_) {
            // The frame is complete in memory once the queued SDL commands have run.
            SDL_RenderFlush(sdl_);
            return;
        }
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_RenderCopy(sdl_, frame_, nullptr, nullptr);
        SDL_RenderPresent(sdl_);
    }

  private:
    SDL_Texture* device(const Texture2D* tex) {
        DeviceCopy& copy = copies_[tex];
        if (copy.handle && (tex->isRenderTarget() || copy.version == tex->getContentVersion()))
            return copy.handle;
        SDL_Texture* sdlTex = nullptr;
        if (tex->isRenderTarget()) {
            sdlTex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       tex->getPixelsWide(), tex->getPixelsHigh());
            if (sdlTex) {
                // A new target starts transparent.
                SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
                SDL_SetRenderTarget(sdl_, sdlTex);
                SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
                SDL_RenderClear(sdl_);
                SDL_SetRenderTarget(sdl_, previous);
                if (!previous) clipToViewport();
            }
        } else if (SDL_Surface* s = tex->getImage().getSurface()) {
            if (copy.handle) {
                int w = 0, h = 0;
                SDL_QueryTexture(copy.handle, nullptr, nullptr, &w, &h);
                // Same size: refresh in place (labels re-render their text often).
                if (w == s->w && h == s->h &&
                    SDL_UpdateTexture(copy.handle, nullptr, s->pixels, s->pitch) == 0) {
                    copy.version = tex->getContentVersion();
                    return copy.handle;
                }
            }
            sdlTex = SDL_CreateTextureFromSurface(sdl_, s);
        }
        if (copy.handle) SDL_DestroyTexture(copy.handle);
        copy.handle = nullptr;
        deviceBytes_ -= copy.bytes;
        copy.bytes = 0;
        if (!sdlTex) {
            copies_.erase(tex);
            logOnce("texture-upload:" + tex->getPath(),
                    std::string("cannot upload texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sdlTex, tex->isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        copy.handle = sdlTex;
        copy.version = tex->getContentVersion();
        copy.bytes = size_t(tex->getPixelsWide()) * size_t(tex->getPixelsHigh()) * 4u;
        deviceBytes_ += copy.bytes;
        // The device copy is what is drawn from now on; the file gives the pixels again if needed.
        tex->releaseImageToDevice();
        return sdlTex;
    }

    bool readCurrent(std::vector<uint8_t>& rgba, int& w, int& h) {
        SDL_Texture* target = SDL_GetRenderTarget(sdl_);
        if (target) {
            SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        } else {
            SDL_GetRendererOutputSize(sdl_, &w, &h);
        }
        if (w <= 0 || h <= 0) return false;
        rgba.resize(size_t(w) * size_t(h) * 4);
        SDL_RenderSetClipRect(sdl_, nullptr);
        return SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    }

    void clipToViewport() {
        SDL_Rect clip{int(viewport_.origin.x + 0.5f), int(viewport_.origin.y + 0.5f),
                      int(viewport_.size.width + 0.5f), int(viewport_.size.height + 0.5f)};
        SDL_RenderSetClipRect(sdl_, &clip);
    }

    void createFrameTexture() {
        if (frame_) SDL_DestroyTexture(frame_);
        frame_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   int(pixelSize_.width), int(pixelSize_.height));
        if (!frame_) logError("cannot create the frame texture: %s", SDL_GetError());
    }

    struct DeviceCopy {
        SDL_Texture* handle = nullptr;
        uint64_t version = 0;  // the texture's content version it holds
        size_t bytes = 0;
    };
    size_t deviceBytes_ = 0;

    SDL_Window* window_ = nullptr;  // not owned
    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the offscreen frame
    SDL_Texture* frame_ = nullptr;    // the window's frame, kept so it can be read back
    std::unordered_map<const Texture2D*, DeviceCopy> copies_;
};

}  // namespace

std::unique_ptr<Renderer> createWindowRenderer(Window& window, bool vsync) {
    SDL_Window* sdlWindow = window.getSdlWindow();
    if (!sdlWindow) {
        logError("cannot draw into a window that has no SDL window");
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* sdl = SDL_CreateRenderer(sdlWindow, -1, flags);
    if (!sdl) sdl = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) {
        logError("cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new SdlRenderer(sdlWindow, sdl, nullptr));
}

std::unique_ptr<Renderer> createOffscreenRenderer(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > 16384 || pixelHeight > 16384) {
        logError("offscreen renderer of %dx%d refused", pixelWidth, pixelHeight);
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        logError("cannot create the offscreen surface: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        logError("cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new SdlRenderer(nullptr, sdl, surface));
}

}  // namespace engine
