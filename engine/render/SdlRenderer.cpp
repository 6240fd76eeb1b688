// The two SDL backends: one drawing into a platform window (hardware renderer when available) and
// an offscreen software renderer drawing into a memory surface. Both draw every batch with
// SDL_RenderGeometryRaw. Each keeps the device copies of the textures it drew, by texture: small
// pictures share pages (one device texture each), so a run of draws from one page is one call.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/AtlasPacker.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Pictures up to this size a side go on shared pages; backgrounds and render targets keep their own.
constexpr int kPageMaxSide = 512;
// Larger pictures go on a page only while one of their kind has room.
constexpr int kLargeOnPage = kPageMaxSide / 2;
// Pictures from files stay for a screen's life; texts (made in memory) come and go with their
// counters, on smaller pages of their own so the pictures' pages do not fill with holes. A page
// starts small and grows (twice as wide, then taller by up to 512 rows) as pictures come, up to
// its largest size.
constexpr int kFirstPageSize = 512;
constexpr int kPicturePageMax = 2048;
constexpr int kTextPageMax = 1024;
// Rows and columns of repeated edge pixels around each picture: filtering at its edge reads what
// a lone texture clamped at its edge would.
constexpr int kEdge = 2;

class SdlRenderer final : public Renderer, public TextureObserver {
  public:
    // `window` (not owned) is the window drawn into, or nullptr for the offscreen `surface`.
    SdlRenderer(SDL_Window* window, SDL_Renderer* sdl, SDL_Surface* surface)
        : window_(window), sdl_(sdl), surface_(surface) {
        // The size is asked of SDL rather than of the window, since a window's size in points can
        // differ from its output in pixels. It must be set before createFrameTexture, which reads
        // pixelSize_.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        setPixelSize(Size(float(w), float(h)));
        if (window_) createFrameTexture();
        Texture2D::addObserver(this);
    }

    ~SdlRenderer() override {
        Texture2D::removeObserver(this);
        for (auto& [tex, copy] : copies_)
            if (copy.handle) SDL_DestroyTexture(copy.handle);
        copies_.clear();
        for (auto& page : pages_)
            if (page->handle) SDL_DestroyTexture(page->handle);
        if (frame_) SDL_DestroyTexture(frame_);
        SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    Kind kind() const override { return window_ ? Kind::Window : Kind::Offscreen; }

    void forgetTexture(const Texture2D* tex) override {
        auto it = copies_.find(tex);
        if (it == copies_.end()) return;
        dropCopy(it->second);
        copies_.erase(it);
    }
    size_t getDeviceBytes() const override { return deviceBytes_; }
    size_t getDevicePictureBytes() const override { return pictureBytes_; }
    void preload(const Texture2D* tex) override {
        if (tex && !tex->isRenderTarget()) device(tex);
    }
    void deviceLost() override {
        // Render targets are made again empty; pictures are read from their files again.
        for (auto& [tex, copy] : copies_)
            if (copy.handle) SDL_DestroyTexture(copy.handle);
        copies_.clear();
        for (auto& page : pages_)
            if (page->handle) SDL_DestroyTexture(page->handle);
        pages_.clear();
        deviceBytes_ = 0;
        pictureBytes_ = 0;
        if (window_) createFrameTexture();
        Renderer::deviceLost();
    }
    size_t getSharedPageCount() const override { return pages_.size(); }
    bool findOnSharedPage(const Texture2D* tex, size_t& page, int& x, int& y) const override {
        auto it = copies_.find(tex);
        if (it == copies_.end() || !it->second.page) return false;
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].get() == it->second.page) {
                page = i;
                x = it->second.place.x + kEdge;
                y = it->second.place.y + kEdge;
                return true;
            }
        return false;
    }
    std::vector<DeviceCopyInfo> listDeviceCopies() const override {
        std::vector<DeviceCopyInfo> out;
        for (const auto& [tex, copy] : copies_) {
            DeviceCopyInfo info;
            info.texture = tex;
            info.bytes = copy.page ? size_t(copy.w) * size_t(copy.h) * 4u : copy.bytes;
            for (size_t i = 0; copy.page && i < pages_.size(); ++i)
                if (pages_[i].get() == copy.page) {
                    info.page = int(i);
                    info.pageWidth = copy.page->packer.getWidth();
                    info.pageHeight = copy.page->packer.getHeight();
                }
            out.push_back(info);
        }
        return out;
    }
    bool readSharedPage(size_t page, std::vector<uint8_t>& rgba, int& w, int& h) override {
        if (page >= pages_.size()) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_Rect clip{};
        const bool clipped = SDL_RenderIsClipEnabled(sdl_);
        SDL_RenderGetClipRect(sdl_, &clip);
        SDL_SetRenderTarget(sdl_, pages_[page]->handle);
        bool ok = readCurrent(rgba, w, h);
        SDL_SetRenderTarget(sdl_, previous);
        SDL_RenderSetClipRect(sdl_, clipped ? &clip : nullptr);
        return ok;
    }
    void textureDestroyed(const Texture2D* tex) override { forgetTexture(tex); }

    void beginFrame(const Color4B& clear) override {
        // The window may have been resized since the last frame: draw at its new size.
        if (window_) {
            int pw = 0, ph = 0;
            SDL_GetRendererOutputSize(sdl_, &pw, &ph);
            // A zero size keeps the previous size and frame texture, since no texture can be
            // created with an empty side.
            if (pw > 0 && ph > 0 && (float(pw) != pixelSize_.width || float(ph) != pixelSize_.height)) {
                setPixelSize(Size(float(pw), float(ph)));
                createFrameTexture();
            }
        }
        Renderer::beginFrame(clear);
    }

    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) override {
        // Before the first frame is counted there is no finished picture to return.
        if (frameCount_ == 0) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_SetRenderTarget(sdl_, frame_);  // nullptr for the offscreen surface
        bool ok = readCurrent(rgba, w, h);
        SDL_SetRenderTarget(sdl_, previous);
        return ok;
    }

    bool readTargetPixels(const Texture2D* target, std::vector<uint8_t>& rgba, int& w, int& h) override {
        if (!target || !target->isRenderTarget()) return false;
        const DeviceCopy* copy = device(target);
        SDL_Texture* tex = copy ? copy->handle : nullptr;
        if (!tex) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_SetRenderTarget(sdl_, tex);
        bool ok = readCurrent(rgba, w, h);
        SDL_SetRenderTarget(sdl_, previous);
        return ok;
    }

  protected:
    void submit(const Command* cmds, size_t count, const Vertex* vertices) override {
        // Uploads first: one may move its page to a larger device texture, which the batches
        // below must already draw from.
        for (size_t i = 0; i < count; ++i)
            if (cmds[i].texture) device(cmds[i].texture);
        size_t i = 0;
        while (i < count) {
            const DeviceCopy* copy = cmds[i].texture ? uploaded(cmds[i].texture) : nullptr;
            if (cmds[i].texture && !copy) {
                ++i;  // cannot upload: it draws nothing
                continue;
            }
            SDL_Texture* sdlTex = copy ? copy->drawn() : nullptr;
            // Commands drawing from one device texture (a page, or a picture after sorting by z)
            // go in one call whatever pictures of the page they show, in their order.
            batch_.clear();
            size_t j = i;
            for (; j < count; ++j) {
                const DeviceCopy* c = j == i ? copy : cmds[j].texture ? uploaded(cmds[j].texture) : nullptr;
                if (cmds[j].texture && !c) break;
                if ((c ? c->drawn() : nullptr) != sdlTex) break;
                const Vertex* v = vertices + cmds[j].firstVertex;
                const size_t at = batch_.size();
                batch_.insert(batch_.end(), v, v + cmds[j].vertexCount);
                if (c && c->page) {
                    const int pw = c->page->packer.getWidth(), ph = c->page->packer.getHeight();
                    const int ox = c->place.x + kEdge, oy = c->place.y + kEdge;
                    for (size_t k = at; k < batch_.size(); ++k) {
                        batch_[k].u = AtlasPacker::pageCoord(batch_[k].u, c->w, ox, pw);
                        batch_[k].v = AtlasPacker::pageCoord(batch_[k].v, c->h, oy, ph);
                    }
                }
            }
            // A whole opaque picture of its own, drawn at full alpha, is copied rather than
            // blended: the same pixels for less work.
            const bool opaque = copy && !copy->page && isOpaqueRun(cmds + i, j - i);
            if (sdlTex) SDL_SetTextureBlendMode(sdlTex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            if (opaque) ++lastOpaqueDrawCalls_;
            const Vertex* v = batch_.data();
            SDL_RenderGeometryRaw(sdl_, sdlTex, &v->x, sizeof(Vertex),
                                  reinterpret_cast<const SDL_Color*>(&v->color), sizeof(Vertex), &v->u,
                                  sizeof(Vertex), int(batch_.size()), nullptr, 0, 0);
            ++lastDrawCalls_;
            i = j;
        }
    }

    // Every command of the run shows a picture opaque in all its pixels, and no vertex of the
    // batch made from it fades it.
    bool isOpaqueRun(const Command* run, size_t n) const {
        for (size_t k = 0; k < n; ++k) {
            const Texture2D* t = run[k].texture;
            int top = 0, bottom = 0;
            if (!t || t->isRenderTarget() || !t->getOpaqueRows(top, bottom) || top != 0 ||
                bottom != t->getPixelsHigh())
                return false;
        }
        for (const Vertex& v : batch_)
            if (v.color.a != 255) return false;
        return true;
    }

    void bindTarget(Texture2D* target, const Color4B* clear) override {
        const DeviceCopy* copy = target ? device(target) : nullptr;
        SDL_Texture* tex = target ? (copy ? copy->handle : nullptr) : frame_;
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
        // Without blending, the fill below stores the clear colour as given; a translucent one
        // would otherwise mix with the black underneath. Blending is turned back on afterwards
        // because untextured geometry uses the renderer's draw blend mode.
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
        // The window's back buffer is undefined after a present, whereas the frame texture keeps
        // its pixels for readPixels.
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_RenderCopy(sdl_, frame_, nullptr, nullptr);
        SDL_RenderPresent(sdl_);
    }

    void endFrame() override {
        Renderer::endFrame();
        // Pages left empty by the frame go; one emptied and filled again within a frame (a text
        // re-made, a damage number replaced) is kept.
        releaseEmptyPages();
    }

  private:
    struct Page {
        SDL_Texture* handle = nullptr;
        AtlasPacker packer;
        bool text = false;    // pictures made in memory
        bool linear = false;  // filtering of every picture on it
        Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
        size_t bytes = 0;
        Page(int w, int h) : packer(w, h) {}
    };
    struct DeviceCopy {
        SDL_Texture* handle = nullptr;  // a device texture of its own, or
        Page* page = nullptr;           // a place on a shared page
        AtlasPacker::Place place;
        int w = 0, h = 0;      // of the picture held
        uint64_t version = 0;  // the texture's content version it holds
        size_t bytes = 0;      // of its own device texture
        SDL_Texture* drawn() const { return page ? page->handle : handle; }
    };

    // The device copy of `tex`, made or brought up to date now; nullptr when it cannot be.
    const DeviceCopy* device(const Texture2D* tex) {
        DeviceCopy& copy = copies_[tex];
        if (copy.drawn() && (tex->isRenderTarget() || copy.version == tex->getContentVersion())) return &copy;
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
            if (s->w <= kPageMaxSide && s->h <= kPageMaxSide && placeOnPage(tex, copy, s)) {
                copy.version = tex->getContentVersion();
                tex->releaseImageToDevice();
                return &copy;
            }
            if (copy.handle) {
                int w = 0, h = 0;
                SDL_QueryTexture(copy.handle, nullptr, nullptr, &w, &h);
                // Same size: refresh in place (labels re-render their text often).
                if (w == s->w && h == s->h &&
                    SDL_UpdateTexture(copy.handle, nullptr, s->pixels, s->pitch) == 0) {
                    copy.version = tex->getContentVersion();
                    return &copy;
                }
            }
            sdlTex = SDL_CreateTextureFromSurface(sdl_, s);
        }
        dropCopy(copy);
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
        copy.w = tex->getPixelsWide();
        copy.h = tex->getPixelsHigh();
        copy.bytes = size_t(copy.w) * size_t(copy.h) * 4u;
        deviceBytes_ += copy.bytes;
        pictureBytes_ += copy.bytes;
        // The device copy is what is drawn from now on; the file gives the pixels again if needed.
        tex->releaseImageToDevice();
        return &copy;
    }

    // The device copy the uploads of this flush made, or nullptr: nothing moves while batching.
    const DeviceCopy* uploaded(const Texture2D* tex) const {
        auto it = copies_.find(tex);
        return it != copies_.end() && it->second.drawn() ? &it->second : nullptr;
    }

    // Lets go of what `copy` holds on the device: its own texture or its place on a page.
    void dropCopy(DeviceCopy& copy) {
        if (copy.handle) SDL_DestroyTexture(copy.handle);
        copy.handle = nullptr;
        deviceBytes_ -= copy.bytes;
        pictureBytes_ -= copy.bytes;
        copy.bytes = 0;
        if (copy.page) {
            copy.page->packer.free(copy.place);
            pictureBytes_ -= size_t(copy.w) * size_t(copy.h) * 4u;
            copy.page = nullptr;
            copy.place = {};
        }
    }

    // Puts the pixels of `tex` (`s`) on a shared page: in its place there when it keeps its size,
    // else in a new place. False when no page can take it.
    bool placeOnPage(const Texture2D* tex, DeviceCopy& copy, SDL_Surface* s) {
        const Uint32 format = pageFormat();
        if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
        const bool text = tex->getPath().empty();
        const bool linear = tex->isAntiAlias();
        if (!copy.page || copy.w != s->w || copy.h != s->h || copy.page->text != text ||
            copy.page->linear != linear) {
            Page* page = nullptr;
            AtlasPacker::Place place;
            // Its old place goes first, so a text that grew may take the room it leaves.
            dropCopy(copy);
            const int w = s->w + 2 * kEdge, h = s->h + 2 * kEdge;
            auto tryPage = [&](Page* p) {
                place = p->packer.allocate(w, h);
                if (place.isValid()) page = p;
                return page != nullptr;
            };
            for (auto& p : pages_)
                if (p->text == text && p->linear == linear && tryPage(p.get())) break;
            for (size_t k = pages_.size(); !page && k-- > 0;) {
                Page* p = pages_[k].get();
                if (p->text != text || p->linear != linear) continue;
                while (!tryPage(p) && growPage(*p)) {
                }
            }
            // The kind's pages are full at their largest: a large picture takes a device texture of
            // its own rather than a page of several times its size that would hold it alone.
            const bool kindFull = std::any_of(pages_.begin(), pages_.end(), [&](const auto& p) {
                return p->text == text && p->linear == linear;
            });
            if (!page && kindFull && (s->w > kLargeOnPage || s->h > kLargeOnPage)) return false;
            if (!page) {
                Page* fresh = newPage(text, linear, format);
                if (!fresh) return false;
                while (!tryPage(fresh) && growPage(*fresh)) {
                }
                if (!page) return false;
            }
            copy.page = page;
            copy.place = place;
            copy.w = s->w;
            copy.h = s->h;
            pictureBytes_ += size_t(copy.w) * size_t(copy.h) * 4u;
        }
        if (!writeEdged(copy, s, format)) {
            dropCopy(copy);
            return false;
        }
        return true;
    }

    // Writes the picture with its repeated edges into its place on its page.
    bool writeEdged(const DeviceCopy& copy, SDL_Surface* s, Uint32 format) {
        SDL_Surface* converted = nullptr;
        if (s->format->format != format) {
            converted = SDL_ConvertSurfaceFormat(s, format, 0);
            if (!converted) return false;
            s = converted;
        }
        const int w = s->w, h = s->h, ew = w + 2 * kEdge, eh = h + 2 * kEdge;
        edged_.resize(size_t(ew) * size_t(eh));
        SDL_LockSurface(s);
        for (int y = 0; y < eh; ++y) {
            const int sy = std::clamp(y - kEdge, 0, h - 1);
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) +
                                                              size_t(sy) * size_t(s->pitch));
            Uint32* out = edged_.data() + size_t(y) * size_t(ew);
            for (int x = 0; x < kEdge; ++x)
                out[x] = row[0], out[ew - 1 - x] = row[w - 1];
            std::copy(row, row + w, out + kEdge);
        }
        SDL_UnlockSurface(s);
        if (converted) SDL_FreeSurface(converted);
        const SDL_Rect rect{copy.place.x, copy.place.y, ew, eh};
        if (SDL_UpdateTexture(copy.page->handle, &rect, edged_.data(), ew * 4) != 0) {
            logOnce("page-upload", std::string("cannot update a picture page: ") + SDL_GetError());
            return false;
        }
        return true;
    }

    Page* newPage(bool text, bool linear, Uint32 format) {
        auto page = std::make_unique<Page>(kFirstPageSize, kFirstPageSize);
        page->text = text;
        page->linear = linear;
        page->handle = makePageTexture(*page, kFirstPageSize, kFirstPageSize, format);
        if (!page->handle) return nullptr;
        page->format = format;
        page->bytes = size_t(kFirstPageSize) * size_t(kFirstPageSize) * 4u;
        deviceBytes_ += page->bytes;
        pages_.push_back(std::move(page));
        return pages_.back().get();
    }

    // Pages are render targets only so that a larger one can be given the old one's pixels.
    SDL_Texture* makePageTexture(const Page& page, int w, int h, Uint32 format) {
        SDL_Texture* t = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) {
            logOnce("page-create", std::string("cannot make a picture page: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, page.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        return t;
    }

    // The size a page of `w` × `h` grows to next: twice as wide while square, then taller by up to
    // 512 rows; false at its largest.
    static bool nextPageSize(bool text, int w, int h, int& nw, int& nh) {
        const int largest = text ? kTextPageMax : kPicturePageMax;
        const bool wider = w == h && w * 2 <= largest;
        nw = wider ? w * 2 : w;
        nh = wider ? h : std::min(h + std::min(h, 512), largest);
        return nw != w || nh != h;
    }

    // Makes the page larger, its pictures where they were; false at its largest size or when the
    // device refuses.
    bool growPage(Page& page) {
        const int w = page.packer.getWidth(), h = page.packer.getHeight();
        int nw = 0, nh = 0;
        if (!nextPageSize(page.text, w, h, nw, nh)) return false;
        SDL_Texture* bigger = makePageTexture(page, nw, nh, page.format);
        if (!bigger) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_Rect clip{};
        const bool clipped = SDL_RenderIsClipEnabled(sdl_);
        SDL_RenderGetClipRect(sdl_, &clip);
        bool copied = SDL_SetRenderTarget(sdl_, bigger) == 0;
        if (copied) {
            SDL_RenderSetClipRect(sdl_, nullptr);
            SDL_SetTextureBlendMode(page.handle, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(page.handle, 255, 255, 255);
            SDL_SetTextureAlphaMod(page.handle, 255);
            const SDL_Rect to{0, 0, w, h};
            copied = SDL_RenderCopy(sdl_, page.handle, nullptr, &to) == 0;
        }
        SDL_SetRenderTarget(sdl_, previous);
        SDL_RenderSetClipRect(sdl_, clipped ? &clip : nullptr);
        if (!copied) {
            SDL_SetTextureBlendMode(page.handle, SDL_BLENDMODE_BLEND);
            SDL_DestroyTexture(bigger);
            return false;
        }
        SDL_DestroyTexture(page.handle);
        page.handle = bigger;
        deviceBytes_ -= page.bytes;
        page.bytes = size_t(nw) * size_t(nh) * 4u;
        deviceBytes_ += page.bytes;
        page.packer.grow(nw, nh);
        return true;
    }

    void repackSharedPages() override {
        for (int kind = 0; kind < 4; ++kind)
            moveToEarlierPages((kind & 1) != 0, (kind & 2) != 0);
        releaseEmptyPages();
        for (int kind = 0; kind < 4; ++kind)
            // All of the kind's pages, or failing that those after its first (made while it was full).
            if (!repack((kind & 1) != 0, (kind & 2) != 0, 0)) repack((kind & 1) != 0, (kind & 2) != 0, 1);
    }

    // Copies a picture's place (edges included) from its page to `place` on `to`, on the device.
    bool copyPlace(const DeviceCopy& copy, Page& to, const AtlasPacker::Place& place) {
        const AtlasPacker::Place& from = copy.place;
        const SDL_Rect src{from.x, from.y, from.w, from.h}, dst{place.x, place.y, from.w, from.h};
        SDL_SetTextureBlendMode(copy.page->handle, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(copy.page->handle, 255, 255, 255);
        SDL_SetTextureAlphaMod(copy.page->handle, 255);
        const bool ok = SDL_SetRenderTarget(sdl_, to.handle) == 0 &&
                        SDL_RenderSetClipRect(sdl_, nullptr) == 0 &&
                        SDL_RenderCopy(sdl_, copy.page->handle, &src, &dst) == 0;
        SDL_SetTextureBlendMode(copy.page->handle, SDL_BLENDMODE_BLEND);
        return ok;
    }

    // Pictures of a later page of one kind move to the room earlier pages have (as they are,
    // no page made or grown): a page made while the first was full goes once the first has room.
    void moveToEarlierPages(bool text, bool linear) {
        auto ofKind = [&](const Page* p) { return p && p->text == text && p->linear == linear; };
        std::vector<Page*> kind;
        for (auto& p : pages_)
            if (ofKind(p.get())) kind.push_back(p.get());
        if (kind.size() < 2) return;
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_Rect clip{};
        const bool clipped = SDL_RenderIsClipEnabled(sdl_);
        SDL_RenderGetClipRect(sdl_, &clip);
        for (auto& [tex, copy] : copies_) {
            if (!ofKind(copy.page)) continue;
            const size_t at = size_t(std::find(kind.begin(), kind.end(), copy.page) - kind.begin());
            for (size_t k = 0; k < at; ++k) {
                AtlasPacker::Place place = kind[k]->packer.allocate(copy.place.w, copy.place.h);
                if (!place.isValid()) continue;
                if (!copyPlace(copy, *kind[k], place)) {
                    kind[k]->packer.free(place);
                    break;
                }
                copy.page->packer.free(copy.place);
                copy.page = kind[k];
                copy.place = place;
                break;
            }
        }
        SDL_SetRenderTarget(sdl_, previous);
        SDL_RenderSetClipRect(sdl_, clipped ? &clip : nullptr);
    }

    // Lays the pictures of the pages of one kind out anew, tallest first, on as few and as small
    // pages as they fit; done only when that saves a quarter of their bytes and makes no page
    // larger than 1024 a side (making a large device texture costs a frame's time). Their pixels
    // (edges included) are copied on the device from where they are.
    // Only the pages of the kind from the `skip`th on take part; true when they were repacked.
    bool repack(bool text, bool linear, size_t skip) {
        std::vector<const Page*> scope;
        size_t now = 0, seen = 0;
        for (auto& p : pages_)
            if (p->text == text && p->linear == linear && seen++ >= skip) {
                scope.push_back(p.get());
                now += p->bytes;
            }
        auto ofKind = [&](const Page* p) {
            return p && std::find(scope.begin(), scope.end(), p) != scope.end();
        };
        std::vector<DeviceCopy*> held;
        for (auto& [tex, copy] : copies_)
            if (ofKind(copy.page)) held.push_back(&copy);
        if (held.empty()) return false;
        std::sort(held.begin(), held.end(), [](const DeviceCopy* a, const DeviceCopy* b) {
            if (a->place.h != b->place.h) return a->place.h > b->place.h;
            if (a->place.w != b->place.w) return a->place.w > b->place.w;
            return a->place.y != b->place.y ? a->place.y < b->place.y : a->place.x < b->place.x;
        });
        std::vector<AtlasPacker> packers;
        std::vector<std::pair<size_t, AtlasPacker::Place>> to(held.size());
        for (size_t i = 0; i < held.size(); ++i) {
            const int w = held[i]->place.w, h = held[i]->place.h;
            bool placed = false;
            auto tryOn = [&](size_t k) {
                AtlasPacker::Place p = packers[k].allocate(w, h);
                if (p.isValid()) to[i] = {k, p}, placed = true;
                return placed;
            };
            for (size_t k = 0; k < packers.size() && !tryOn(k); ++k) {
            }
            for (size_t k = packers.size(); !placed && k-- > 0;) {
                int nw = 0, nh = 0;
                while (!tryOn(k) && nextPageSize(text, packers[k].getWidth(), packers[k].getHeight(), nw, nh))
                    packers[k].grow(nw, nh);
            }
            if (!placed) {
                packers.emplace_back(kFirstPageSize, kFirstPageSize);
                int nw = 0, nh = 0;
                while (!tryOn(packers.size() - 1) &&
                       nextPageSize(text, packers.back().getWidth(), packers.back().getHeight(), nw, nh))
                    packers.back().grow(nw, nh);
                if (!placed) return false;  // cannot happen for a picture a page took before
            }
        }
        size_t after = 0;
        for (const AtlasPacker& p : packers)
            after += size_t(p.getWidth()) * size_t(p.getHeight()) * 4u;
        if (after * 4 > now * 3) return false;
        for (const AtlasPacker& p : packers)
            if (p.getWidth() > 1024 || p.getHeight() > 1024) return false;

        const Uint32 format = held.front()->page->format;
        std::vector<std::unique_ptr<Page>> fresh;
        for (const AtlasPacker& p : packers) {
            auto page = std::make_unique<Page>(p.getWidth(), p.getHeight());
            page->packer = p;
            page->text = text;
            page->linear = linear;
            page->format = format;
            page->bytes = size_t(p.getWidth()) * size_t(p.getHeight()) * 4u;
            page->handle = makePageTexture(*page, p.getWidth(), p.getHeight(), format);
            if (!page->handle) {
                for (auto& f : fresh)
                    SDL_DestroyTexture(f->handle);
                return false;
            }
            fresh.push_back(std::move(page));
        }
        SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
        SDL_Rect clip{};
        const bool clipped = SDL_RenderIsClipEnabled(sdl_);
        SDL_RenderGetClipRect(sdl_, &clip);
        bool copied = true;
        for (size_t i = 0; i < held.size() && copied; ++i)
            copied = copyPlace(*held[i], *fresh[to[i].first], to[i].second);
        SDL_SetRenderTarget(sdl_, previous);
        SDL_RenderSetClipRect(sdl_, clipped ? &clip : nullptr);
        if (!copied) {
            logOnce("page-repack", std::string("cannot repack picture pages: ") + SDL_GetError());
            for (auto& f : fresh)
                SDL_DestroyTexture(f->handle);
            return false;
        }
        for (size_t i = 0; i < held.size(); ++i) {
            held[i]->page = fresh[to[i].first].get();
            held[i]->place = to[i].second;
        }
        for (size_t i = pages_.size(); i-- > 0;) {
            if (!ofKind(pages_[i].get())) continue;
            SDL_DestroyTexture(pages_[i]->handle);
            deviceBytes_ -= pages_[i]->bytes;
            pages_.erase(pages_.begin() + std::ptrdiff_t(i));
        }
        for (auto& f : fresh) {
            deviceBytes_ += f->bytes;
            pages_.push_back(std::move(f));
        }
        return true;
    }

    void releaseEmptyPages() {
        for (size_t i = pages_.size(); i-- > 0;) {
            if (!pages_[i]->packer.isEmpty()) continue;
            SDL_DestroyTexture(pages_[i]->handle);
            deviceBytes_ -= pages_[i]->bytes;
            pages_.erase(pages_.begin() + std::ptrdiff_t(i));
        }
    }

    // The format a picture's own device copy gets (what SDL picks for decoded RGBA pixels), so a
    // picture on a page blends exactly as it would alone; unknown when it is not 32 bits a pixel.
    Uint32 pageFormat() {
        if (pageFormatKnown_) return pageFormat_;
        pageFormatKnown_ = true;
        SDL_Surface* probe = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        if (!probe) return pageFormat_;
        if (SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, probe)) {
            Uint32 f = SDL_PIXELFORMAT_UNKNOWN;
            SDL_QueryTexture(t, &f, nullptr, nullptr, nullptr);
            if (SDL_BYTESPERPIXEL(f) == 4 && !SDL_ISPIXELFORMAT_FOURCC(f)) pageFormat_ = f;
            SDL_DestroyTexture(t);
        }
        SDL_FreeSurface(probe);
        return pageFormat_;
    }

    bool readCurrent(std::vector<uint8_t>& rgba, int& w, int& h) {
        SDL_Texture* target = SDL_GetRenderTarget(sdl_);
        if (target) {
            SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        } else {
            SDL_GetRendererOutputSize(sdl_, &w, &h);
        }
        if (w <= 0 || h <= 0) return false;
        // The product is computed in size_t so that large outputs don't overflow int. Rows are
        // packed, which is why the read below uses a pitch of w * 4.
        rgba.resize(size_t(w) * size_t(h) * 4);
        SDL_RenderSetClipRect(sdl_, nullptr);
        return SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    }

    // Rounds the viewport to whole pixels: a 500x312.5 area at y 43.75 gives a clip 313 high
    // starting at 44.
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

    size_t deviceBytes_ = 0;   // every device texture, pages whole
    size_t pictureBytes_ = 0;  // the pictures they hold

    SDL_Window* window_ = nullptr;  // not owned
    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the offscreen frame
    SDL_Texture* frame_ = nullptr;    // the window's frame, kept so it can be read back
    std::unordered_map<const Texture2D*, DeviceCopy> copies_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<Vertex> batch_;  // one call's vertices, in page coordinates
    std::vector<Uint32> edged_;  // a picture with its repeated edges, on its way to a page
    Uint32 pageFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    bool pageFormatKnown_ = false;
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
    // The fallback still demands target textures, because the frame is drawn into one, but does
    // not ask for vsync.
    if (!sdl) sdl = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) {
        logError("cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new SdlRenderer(sdlWindow, sdl, nullptr));
}

std::unique_ptr<Renderer> createOffscreenRenderer(int pixelWidth, int pixelHeight) {
    // The cap bounds the memory: at 16384x16384 with 4 bytes per pixel the surface already takes 1
    // GiB.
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
        // SDL_CreateSoftwareRenderer does not take over the surface, so until an SdlRenderer owns
        // it, it has to be freed here.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new SdlRenderer(nullptr, sdl, surface));
}

}  // namespace engine
