#pragma once
// One drawing interface for the three ways the game runs: in a window, offscreen (software pixels,
// no display) and with no output at all. Nodes queue quads in design points (origin bottom-left);
// the renderer maps them to pixels (origin top-left) with the resolution policy and draws them at
// endFrame, stable-sorted by global z.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;
class Window;

enum class ResolutionPolicy {
    ShowAll,      // uniform scale that fits the whole design area; letterbox the rest
    ExactFit,     // stretch each axis to the window
    NoBorder,     // uniform scale that fills the window; the design area may be cropped
    FixedWidth,   // scale by the width, the height follows the window
    FixedHeight,  // scale by the height, the width follows the window
};

// Per-edge insets of a nine-slice in texture pixels (left, top, right, bottom of the source).
struct NineSliceInsets {
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
};

// A corner of a free-form textured triangle: design point in node space, texture coordinate in
// texture pixels (origin top-left), colour.
struct TexturedVertex {
    Vec2 position;
    Vec2 texPixel;
    Color4B color;
};

class Renderer {
  public:
    enum class Kind { Window, Offscreen, Null };

    virtual ~Renderer();
    virtual Kind kind() const = 0;

    // --- frame ---
    virtual void beginFrame(const Color4B& clear);
    // Flushes the queued draws (sorted by global z) and presents / keeps the frame.
    virtual void endFrame();
    uint64_t getFrameCount() const { return frameCount_; }

    // --- resolution ---
    // Until a design size is given, the design area is the output itself (one point per pixel).
    virtual void setDesignResolution(Size design, ResolutionPolicy policy);
    Size getDesignSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getPixelSize() const { return pixelSize_; }
    // Where the design area lands in the output, in pixels (origin top-left).
    Rect getViewportPixels() const { return viewport_; }
    // Pixels per design point on each axis.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    Vec2 designToPixel(const Vec2& p) const;
    Vec2 pixelToDesign(const Vec2& p) const;

    // --- drawing (queued) ---
    // Global z of the draws that follow; 0 means "as the enclosing node", the inherited z that node
    // visits set, so a panel's children draw with the panel (and above it) wherever it sorts.
    virtual void setGlobalZ(float z) { globalZ_ = z; }
    float getGlobalZ() const { return globalZ_; }
    void setInheritedGlobalZ(float z) { inheritedZ_ = z; }
    float getInheritedGlobalZ() const { return inheritedZ_; }
    // The z the next draw sorts by.
    float getEffectiveGlobalZ() const { return globalZ_ != 0.f ? globalZ_ : inheritedZ_; }
    // A quad: `localRect` in node space, mapped by `world` (node to world, design points), textured
    // with `texRectPixels` of `tex` (nullptr = solid colour). `rotated` means the source rectangle is
    // stored turned 90° clockwise in the texture (sprite-sheet packing).
    void drawQuad(const Texture2D* tex, const Rect& texRectPixels, const Rect& localRect,
                  const AffineTransform& world, const Color4B& color, bool flipX = false, bool flipY = false,
                  bool rotated = false);
    void drawSolidRect(const Rect& localRect, const AffineTransform& world, const Color4B& color) {
        drawQuad(nullptr, Rect::ZERO, localRect, world, color);
    }
    // A nine-slice: the corners of `texRectPixels` keep their size, the edges stretch along one
    // axis and the centre along both, to fill `localRect`. Corners shrink when `localRect` is
    // smaller than the caps.
    void drawNineSlice(const Texture2D* tex, const Rect& texRectPixels, const NineSliceInsets& insets,
                       const Rect& localRect, const AffineTransform& world, const Color4B& color,
                       bool rotated = false);
    // Free-form triangles (three vertices each) with one texture (nullptr = solid colour).
    void drawTriangles(const Texture2D* tex, const TexturedVertex* vertices, size_t count,
                       const AffineTransform& world);

    // Quads drawn one texel to one pixel paint only where their picture has ink (on by default);
    // off, they paint their fully transparent area too: the same pixels, for comparing.
    void setCutToInk(bool on) { cutToInk_ = on; }

    // --- clipping ---
    // Draws that follow are cut to `localRect` mapped by `world` (its bounding box in the output),
    // within any clip pushed before on the same output; pop restores the previous clip. The cut is
    // made on the geometry as it is queued, so it holds whatever the draws sort to (scroll views).
    void pushClipRect(const Rect& localRect, const AffineTransform& world);
    void popClipRect();

    // --- render targets ---
    // Draws after a push go into `target` (a texture made with Texture2D::createRenderTarget); its
    // pixels are design points 1:1, origin bottom-left of the target. `clear` (when set) fills it.
    // Pop flushes those draws into the target and returns to the previous target.
    void pushRenderTarget(Texture2D* target, const Color4B* clear = nullptr);
    void popRenderTarget();
    bool isRenderingToTarget() const { return !targetStack_.empty(); }
    // RGBA pixels of a render target, rows top to bottom; false when the backend has none.
    virtual bool readTargetPixels(const Texture2D* target, std::vector<uint8_t>& rgba, int& w, int& h);

    // --- output ---
    // RGBA pixels of the last finished frame (top row first); false when there is nothing to read.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h);
    bool saveScreenshot(const std::string& path);

    // Backends release the device copy of a texture that is going away.
    virtual void forgetTexture(const Texture2D* tex);
    // Makes the device copy of `tex` now (a frame ahead of its first draw, so that one frame does
    // not both build a screen and upload its largest picture).
    virtual void preload(const Texture2D* tex) { (void)tex; }
    // Pictures were let go (a release point): shared pages left mostly empty are packed anew onto
    // pages of the size their pictures need.
    virtual void repackSharedPages() {}
    // Bytes of the device copies the backend keeps (shared pages counted whole).
    virtual size_t getDeviceBytes() const { return 0; }
    // Bytes of the pictures those copies hold: without the free room of shared pages.
    virtual size_t getDevicePictureBytes() const { return getDeviceBytes(); }
    // Shared pages the backend keeps small pictures on (one device texture each).
    virtual size_t getSharedPageCount() const { return 0; }
    // The page `tex` has a place on and where its pixels start there; false when it has none.
    virtual bool findOnSharedPage(const Texture2D* tex, size_t& page, int& x, int& y) const {
        (void)tex, (void)page, (void)x, (void)y;
        return false;
    }
    // Every device copy the backend keeps: its texture, the bytes of its picture, and the shared
    // page it is on (-1: a device texture of its own) with that page's size (benchmark listings).
    struct DeviceCopyInfo {
        const Texture2D* texture = nullptr;
        size_t bytes = 0;
        int page = -1;
        int pageWidth = 0, pageHeight = 0;
    };
    virtual std::vector<DeviceCopyInfo> listDeviceCopies() const { return {}; }
    // RGBA pixels of shared page `page` (rows top to bottom), for checks of what it holds.
    virtual bool readSharedPage(size_t page, std::vector<uint8_t>& rgba, int& w, int& h) {
        (void)page, (void)rgba, (void)w, (void)h;
        return false;
    }
    // The device dropped every copy (a reset graphics context): they are made again as drawn, and
    // pictures whose pixels were let go to them are read from their files again. Backends that
    // keep copies drop theirs and call this.
    virtual void deviceLost();
    // Number of backend draw calls in the last flush (batches), for benchmarks and tests.
    size_t getLastDrawCalls() const { return lastDrawCalls_; }
    size_t getLastQuadCount() const { return lastQuads_; }
    // Of those, the calls that copied opaque pictures without blending.
    size_t getLastOpaqueDrawCalls() const { return lastOpaqueDrawCalls_; }

    // The renderer that textures and nodes talk to when no other is given (the director's).
    static Renderer* getCurrent();
    static void setCurrent(Renderer* renderer);

  protected:
    Renderer();

    struct Vertex {
        float x, y;  // output pixels
        float u, v;  // normalised texture coordinates
        Color4B color;
    };
    struct Command {
        float globalZ;
        const Texture2D* texture;
        uint32_t firstVertex;  // into vertices_, groups of three
        uint32_t vertexCount;
    };
    struct Target {
        Texture2D* texture = nullptr;
        size_t firstCommand = 0;  // commands of this target start here in commands_
        size_t firstVertex = 0;
    };

    // Output size changed (window resize): recompute the viewport.
    void setPixelSize(Size pixels);
    void updateViewport();
    // The backend draws `count` commands (already sorted) from `cmds`; vertices are in output pixels
    // of the current target.
    virtual void submit(const Command* cmds, size_t count, const Vertex* vertices) = 0;
    // Switch the backend's output to `target` (nullptr = the frame) and optionally clear it.
    virtual void bindTarget(Texture2D* target, const Color4B* clear) = 0;
    virtual void clearFrame(const Color4B& clear) = 0;
    virtual void present() {}

    // Maps a design point to the current output's pixels (frame or render target).
    Vec2 toOutput(const Vec2& world) const;
    void pushTriangle(const Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c);
    // Queues a triangle as it is (pushTriangle cuts it to the clip first).
    void appendTriangle(const Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c);
    // Queues an upright quad drawn one texel to one pixel (`v` as drawQuad makes it) as only the
    // bands of its picture that hold ink; false (nothing queued) when it is drawn otherwise
    // (mirrored, scaled, turned in its sheet), its picture's ink is not known yet, or the cut could
    // move a pixel.
    bool appendInked(const Texture2D* tex, const Vertex* v, bool rotated);
    // The clip that applies to the current output, or nullptr.
    struct Clip {
        float x0, y0, x1, y1;  // output pixels
        size_t targetDepth;    // the render-target depth it was pushed at
    };
    const Clip* activeClip() const;
    void flushFrom(size_t firstCommand, size_t firstVertex);
    // Cuts the parts of upright quads that a later opaque band of a picture paints over, so the
    // backend does not paint them only to paint them again (sky and far hills under the ground).
    void hideCovered(Command* cmds, size_t count);

    Size designSize_{1.f, 1.f};
    bool designGiven_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    Size pixelSize_{1.f, 1.f};
    Rect viewport_{0.f, 0.f, 1.f, 1.f};
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float globalZ_ = 0.f;
    float inheritedZ_ = 0.f;
    uint64_t frameCount_ = 0;
    size_t lastDrawCalls_ = 0;
    size_t lastOpaqueDrawCalls_ = 0;
    size_t lastQuads_ = 0;
    bool drawsVertices_ = true;  // false for the null backend: nothing is queued
    bool cutToInk_ = true;

    std::vector<Command> commands_;
    std::vector<Vertex> vertices_;
    std::vector<Command> sortScratch_;
    std::vector<float> zScratch_;  // distinct global z values of a flush
    std::vector<Target> targetStack_;
    std::vector<Clip> clipStack_;
    std::vector<Clip> coverScratch_;  // opaque output rectangles of a flush, latest first
};

// Draws into `window` (which must outlive it) with SDL's hardware renderer when there is one,
// else its software one; nullptr with a log line when `window` has no SDL window or SDL refuses.
std::unique_ptr<Renderer> createWindowRenderer(Window& window, bool vsync = true);
// SDL software renderer drawing into memory: pixels, screenshots and render targets without a display.
std::unique_ptr<Renderer> createOffscreenRenderer(int pixelWidth, int pixelHeight);
// Draws nothing and needs no SDL video; still answers sizes and coordinate mapping.
std::unique_ptr<Renderer> createNullRenderer(int pixelWidth, int pixelHeight);

}  // namespace engine
