#pragma once
// A picture the renderer can draw. A texture read from a file knows its size from the file and
// decodes its pixels only when first asked for them (drawn); once a backend holds a device copy,
// it lets the pixels go, and they are read from the file again if ever needed (a lost device).
// Pixels made in memory (text, render results) are kept. SDL backends upload a device copy on
// first use and keep it themselves, told through TextureObserver when the texture goes away.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

// Told when any texture is destroyed (renderers drop the device copies they made of it). Observers
// are added and removed on the main thread, where textures are destroyed.
class TextureObserver {
  public:
    virtual void textureDestroyed(const Texture2D* texture) = 0;
    // The texture's pixels are to be let go everywhere (memory is short, nothing draws it).
    virtual void texturePurged(const Texture2D* texture) { textureDestroyed(texture); }

  protected:
    ~TextureObserver() = default;
};

class Texture2D : public Ref {
  public:
    static Texture2D* createWithImage(Image&& image);
    // Reads only the file's header for its size (a PNG cut short is refused); the pixels are decoded
    // on first use, from one whole read of the file.
    // nullptr when the file is missing or not a picture.
    static Texture2D* createWithFile(const std::string& fullPath);
    // Pixels already decoded from `fullPath` (a background load): the file can give them again.
    static Texture2D* createWithFileImage(Image&& image, const std::string& fullPath);
    static Texture2D* createWithRGBA(const uint8_t* rgba, int w, int h);
    // A texture the renderer draws into (RenderTexture); its pixels live in the backend.
    static Texture2D* createRenderTarget(int w, int h);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Textures are authored for the design resolution: one pixel is one point.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool isRenderTarget() const { return renderTarget_; }

    // The pixels, decoded now if they are not in memory (an empty image for render targets or
    // a file that no longer decodes).
    const Image& getImage() const;
    bool hasImageInMemory() const { return image_.isValid(); }
    // True when the pixels can be read from the file again (not changed since).
    bool isReloadable() const { return reloadable_; }
    // Lets the decoded pixels of a reloadable texture go; false (kept) otherwise.
    bool releaseImage() const;
    // The same, told by a backend that now holds a device copy of them.
    bool releaseImageToDevice() const;
    // Whether drawing it needs no decoding: its pixels are in memory or a backend holds them.
    bool isResident() const;
    // The device dropped every copy (a reset graphics context): pixels let go to it must be read
    // from their files again.
    static void deviceCopiesLost();
    // Pixels decoded elsewhere (a background worker) for a texture that has none in memory; false
    // (ignored) when it has some, or they are not of its size.
    bool adoptImage(Image&& image);
    // Tells the backends to drop their device copies and lets the pixels go (when reloadable):
    // the next draw reads the file again.
    void purge();
    // Decoded bytes held by all live textures, and how many textures hold them.
    static size_t getImageBytesInMemory();

    // The renderer's frame number of the last frame that drew this texture.
    void markDrawn(uint64_t frame) const { lastDrawnFrame_ = frame; }
    uint64_t getLastDrawnFrame() const { return lastDrawnFrame_; }
    // Replaces the pixels (same or new size); backends re-upload on next use.
    void updateWithImage(Image&& image);
    uint64_t getContentVersion() const { return contentVersion_; }
    // The longest run of image rows [top, bottom) whose every pixel is opaque, known once the
    // pixels were decoded (and kept when they are let go); false when there is none or not yet.
    bool getOpaqueRows(int& top, int& bottom) const {
        top = opaqueTop_;
        bottom = opaqueBottom_;
        return opaqueBottom_ > opaqueTop_;
    }

    // Where the picture has ink, for cutting away what a draw would paint fully transparent: up to
    // `maxBands` rectangles of texels, bands of rows from the top down that never overlap, which
    // together hold every pixel of [x0, x1) × [y0, y1) that is not fully transparent, with a pixel
    // of margin. Known once the pixels were decoded (and kept when they are let go); -1 when not.
    struct InkBand {
        int x0, y0, x1, y1;
    };
    int getInkBands(int x0, int y0, int x1, int y1, InkBand* out, int maxBands) const;

    // Linear filtering by default; nearest for pixel-exact drawing.
    void setAntiAlias(bool on) { antiAlias_ = on; }
    bool isAntiAlias() const { return antiAlias_; }

    // The key the texture cache knows it by (its full path), or "".
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }

    static void addObserver(TextureObserver* observer);
    static void removeObserver(TextureObserver* observer);

  protected:
    Texture2D() = default;
    ~Texture2D() override;

  private:
    void setImage(Image&& image) const;
    void recordInk(const SDL_Surface* surface) const;

    mutable Image image_;
    mutable int opaqueTop_ = 0, opaqueBottom_ = 0;
    // One bit per cell of kInkCell × kInkCell pixels holding a pixel that is not fully transparent,
    // rows of inkWords_ words; empty while not known.
    static constexpr int kInkCell = 4;
    mutable std::vector<uint64_t> inkCells_;
    mutable int inkWords_ = 0;
    bool reloadable_ = false;
    mutable bool decodeFailed_ = false;
    mutable bool onDevice_ = false;
    mutable uint64_t deviceGeneration_ = 0;  // of the device copy onDevice_ tells of
    mutable uint64_t lastDrawnFrame_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool renderTarget_ = false;
    bool antiAlias_ = true;
    uint64_t contentVersion_ = 1;
    std::string path_;
};

}  // namespace engine
