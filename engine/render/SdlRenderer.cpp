// The two SDL backends: a window (hardware renderer when available) and an offscreen software
// renderer drawing into a memory surface. Both draw every batch with SDL_RenderGeometryRaw.
#include <SDL.h>

#include <cstddef>
#include <unordered_set>

#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

class SdlRenderer final : public Renderer {
  public:
    SdlRenderer(SDL_Window* window, SDL_Renderer* sdl, SDL_Surface* surface)
        : window_(window), sdl_(sdl), surface_(surface) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        setPixelSize(Size(float(w), float(h)));
        if (window_) createFrameTexture();
    }

    ~SdlRenderer() override {
        for (const Texture2D* t : uploaded_) {
            Texture2D::DeviceCopy& copy = t->deviceCopy();
            copy.handle = nullptr;
            copy.owner = nullptr;
        }
        uploaded_.clear();
        if (frame_) SDL_DestroyTexture(frame_);
        SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        if (window_) SDL_DestroyWindow(window_);
    }

    Kind kind() const override { return window_ ? Kind::Window : Kind::Offscreen; }

    void forgetTexture(const Texture2D* tex) override {
        Texture2D::DeviceCopy& copy = tex->deviceCopy();
        if (copy.owner != this) return;
        if (copy.handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(copy.handle));
        copy.handle = nullptr;
        copy.owner = nullptr;
        uploaded_.erase(tex);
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

    void pollEvents(std::vector<InputEvent>& out) override {
        if (!window_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    out.push_back({InputEvent::Type::Quit, 0, {}});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown_ = true;
                        out.push_back(
                            {InputEvent::Type::TouchBegan, 0, mouseToDesign(e.button.x, e.button.y)});
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown_)
                        out.push_back(
                            {InputEvent::Type::TouchMoved, 0, mouseToDesign(e.motion.x, e.motion.y)});
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                        mouseDown_ = false;
                        out.push_back(
                            {InputEvent::Type::TouchEnded, 0, mouseToDesign(e.button.x, e.button.y)});
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    pushBackground(out);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    pushForeground(out);
                    break;
                case SDL_WINDOWEVENT:
                    handleWindowEvent(e.window, out);
                    break;
                default:
                    break;
            }
        }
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
        Texture2D::DeviceCopy& copy = tex->deviceCopy();
        if (copy.owner == this && copy.handle &&
            (tex->isRenderTarget() || copy.version == tex->getContentVersion()))
            return static_cast<SDL_Texture*>(copy.handle);
        if (copy.owner && copy.owner != this) copy.owner->forgetTexture(tex);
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
            if (copy.owner == this && copy.handle) {
                SDL_Texture* old = static_cast<SDL_Texture*>(copy.handle);
                int w = 0, h = 0;
                SDL_QueryTexture(old, nullptr, nullptr, &w, &h);
                // Same size: refresh in place (labels re-render their text often).
                if (w == s->w && h == s->h && SDL_UpdateTexture(old, nullptr, s->pixels, s->pitch) == 0) {
                    copy.version = tex->getContentVersion();
                    return old;
                }
            }
            sdlTex = SDL_CreateTextureFromSurface(sdl_, s);
        }
        if (copy.owner == this && copy.handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(copy.handle));
        copy.handle = nullptr;
        copy.owner = nullptr;
        uploaded_.erase(tex);
        if (!sdlTex) {
            logOnce("texture-upload:" + tex->getPath(),
                    std::string("cannot upload texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(sdlTex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sdlTex, tex->isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        copy.handle = sdlTex;
        copy.owner = this;
        copy.version = tex->getContentVersion();
        uploaded_.insert(tex);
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

    Vec2 mouseToDesign(int x, int y) const {
        // Window coordinates may differ from output pixels on high-density displays.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        float kx = ww > 0 ? pixelSize_.width / float(ww) : 1.f;
        float ky = wh > 0 ? pixelSize_.height / float(wh) : 1.f;
        return pixelToDesign(Vec2(float(x) * kx, float(y) * ky));
    }

    void pushBackground(std::vector<InputEvent>& out) {
        if (background_) return;
        background_ = true;
        if (mouseDown_) {
            mouseDown_ = false;
            out.push_back({InputEvent::Type::TouchCancelled, 0, {}});
        }
        out.push_back({InputEvent::Type::EnterBackground, 0, {}});
    }

    void pushForeground(std::vector<InputEvent>& out) {
        if (!background_) return;
        background_ = false;
        out.push_back({InputEvent::Type::EnterForeground, 0, {}});
    }

    void handleWindowEvent(const SDL_WindowEvent& w, std::vector<InputEvent>& out) {
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                pushBackground(out);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                pushForeground(out);
                break;
            // X11 maps, unmaps and maps a new window again before its first frame; only a hide or
            // show after that is the player's doing.
            case SDL_WINDOWEVENT_HIDDEN:
                if (frameCount_ > 0) pushBackground(out);
                break;
            case SDL_WINDOWEVENT_SHOWN:
                if (frameCount_ > 0) pushForeground(out);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (mouseDown_) {
                    mouseDown_ = false;
                    out.push_back({InputEvent::Type::TouchCancelled, 0, {}});
                }
                out.push_back({InputEvent::Type::FocusLost, 0, {}});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.push_back({InputEvent::Type::FocusGained, 0, {}});
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int pw = 0, ph = 0;
                SDL_GetRendererOutputSize(sdl_, &pw, &ph);
                if (pw > 0 && ph > 0 && (float(pw) != pixelSize_.width || float(ph) != pixelSize_.height)) {
                    setPixelSize(Size(float(pw), float(ph)));
                    createFrameTexture();
                }
                break;
            }
            default:
                break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the offscreen frame
    SDL_Texture* frame_ = nullptr;    // the window's frame, kept so it can be read back
    std::unordered_set<const Texture2D*> uploaded_;
    bool mouseDown_ = false;
    bool background_ = false;
};

}  // namespace

std::unique_ptr<Renderer> createWindowRenderer(const WindowOptions& options) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("cannot open a window (no display?): %s", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to its invisible drivers; a window nobody can see or close
    // is no window. Asked for by name (SDL_VIDEODRIVER), they are fine.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !SDL_getenv("SDL_VIDEODRIVER") &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        logError("cannot open a window: no display (SDL could only start its \"%s\" driver)", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    float scale = options.scale > 0.f ? options.scale : 1.f;
    int w = options.width > 0 ? options.width : int(options.designSize.width * scale + 0.5f);
    int h = options.height > 0 ? options.height : int(options.designSize.height * scale + 0.5f);
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        logError("cannot create the window: %s", SDL_GetError());
        return nullptr;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, rflags);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) {
        logError("cannot create a renderer for the window: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto r = std::unique_ptr<Renderer>(new SdlRenderer(window, sdl, nullptr));
    r->setDesignResolution(options.designSize, ResolutionPolicy::ShowAll);
    return r;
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
    auto r = std::unique_ptr<Renderer>(new SdlRenderer(nullptr, sdl, surface));
    r->setDesignResolution(Size(640.f, 1136.f), ResolutionPolicy::ShowAll);
    return r;
}

}  // namespace engine
