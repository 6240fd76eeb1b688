#pragma once
// Textures by full path. Synchronous loads decode at once; asynchronous loads decode on the
// background worker and call back on the main thread (next frame) with the texture, or nullptr
// when the file is missing or cannot be decoded.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"

namespace engine {

class TextureCache {
  public:
    static TextureCache& getInstance();

    // The texture of `path` (searched through FileUtils), loading it on first use; nullptr when missing.
    Texture2D* addImage(const std::string& path);
    // Registers a texture made elsewhere under `key` (replacing any texture of that key).
    Texture2D* addImage(Texture2D* texture, const std::string& key);
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback);
    // Makes `texture` ready to draw without decoding on this thread: when it is not resident, its
    // file is decoded on the background worker and `ready` runs on the main thread once the pixels
    // are in (a later frame); otherwise (or with a renderer that needs no pixels) `ready` runs now.
    void prefetch(Texture2D* texture, std::function<void()> ready);
    // False while nothing draws pixels (no renderer, or the null one): prefetches are then ready at once.
    void setDrawsPixels(bool on) { needsPixels_ = on; }
    // Async loads not yet delivered still decode, but their callbacks are dropped.
    void unbindAllImageAsync();

    // By the path as given or its full path; nullptr when not loaded.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops textures only the cache still holds.
    void removeUnusedTextures();
    // Memory is short: drops textures only the cache holds, and lets every other texture not drawn
    // in frame `drawnFrame` (the renderer's frame count) give up its pixels and device copies until
    // drawn, except those a prefetch is still decoding (their pixels are about to be shown).
    void releaseUnusedPictures(uint64_t drawnFrame);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

  private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    // The full path each asked-for path resolved to, under the search paths of that generation:
    // a picture set again and again by its path (every pull) finds its texture without searching.
    struct Alias {
        std::string full;
        uint64_t generation = 0;
    };
    std::unordered_map<std::string, Alias> aliases_;
    struct Pending {
        std::vector<std::function<void(Texture2D*)>> callbacks;
    };
    std::unordered_map<std::string, Pending> pending_;  // full path → callers waiting for it
    // Textures decoding on the worker for a prefetch → callers waiting for them.
    std::unordered_map<const Texture2D*, std::vector<std::function<void()>>> prefetching_;
    uint64_t asyncGeneration_ = 0;
    bool needsPixels_ = true;
};

}  // namespace engine
