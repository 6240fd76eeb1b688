#pragma once
// A picture the renderer can draw. It keeps its pixels in memory (so any backend, even the null
// one, knows its size and content); SDL backends upload a device copy on first use and keep it
// themselves, told through TextureObserver when the texture goes away.
#include <cstdint>
#include <string>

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

  protected:
    ~TextureObserver() = default;
};

class Texture2D : public Ref {
  public:
    static Texture2D* createWithImage(Image&& image);
    static Texture2D* createWithFile(const std::string& fullPath);
    static Texture2D* createWithRGBA(const uint8_t* rgba, int w, int h);
    // A texture the renderer draws into (RenderTexture); its pixels live in the backend.
    static Texture2D* createRenderTarget(int w, int h);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Textures are authored for the design resolution: one pixel is one point.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool isRenderTarget() const { return renderTarget_; }

    // The in-memory pixels (nullptr for render targets).
    const Image& getImage() const { return image_; }
    // Replaces the pixels (same or new size); backends re-upload on next use.
    void updateWithImage(Image&& image);
    uint64_t getContentVersion() const { return contentVersion_; }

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
    Image image_;
    int width_ = 0;
    int height_ = 0;
    bool renderTarget_ = false;
    bool antiAlias_ = true;
    uint64_t contentVersion_ = 1;
    std::string path_;
};

}  // namespace engine
