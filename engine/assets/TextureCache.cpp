/*
 * Keeps one shared texture per full file path, so different names that resolve to the same file
 * get the same object. Each map entry holds a reference, which is what the removal methods drop or
 * count. A synchronous load reads just the picture's size and leaves decoding to the first draw,
 * while the asynchronous load and the prefetch decode on a background worker. Their results come
 * back through the main thread queue, where textures are made and the maps are changed.
 */
#include "engine/assets/TextureCache.h"

#include <memory>

#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/time/MainThreadQueue.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache instance;
    return instance;
}

std::string TextureCache::keyFor(const std::string& path) const {
    return FileUtils::getInstance().fullPathForFilename(path);
}

// Returns a pointer the cache owns; a caller that keeps it past a removal needs its own reference.
Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    const uint64_t generation = FileUtils::getInstance().getSearchGeneration();
    // An alias saves resolving the path again, but holds only while the search generation is
    // unchanged, since the same name may then lead to another file. Removals may leave aliases
    // behind: one whose texture is gone falls through to the full lookup.
    if (auto alias = aliases_.find(path); alias != aliases_.end() && alias->second.generation == generation)
        if (auto it = textures_.find(alias->second.full); it != textures_.end()) return it->second.get();
    std::string full = keyFor(path);
    if (full.empty()) return nullptr;  // logged once by FileUtils
    Texture2D* tex = nullptr;
    if (auto it = textures_.find(full); it != textures_.end()) {
        tex = it->second.get();
    } else {
        tex = Texture2D::createWithFile(full);
        if (!tex) return nullptr;
        textures_[full] = tex;
    }
    aliases_[path] = Alias{full, generation};
    return tex;
}

Texture2D* TextureCache::addImage(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return texture;
    // A key that names no file is stored as given, so pictures made in memory can be cached too.
    // An entry already under that key is replaced.
    std::string full = FileUtils::getInstance().isFileExist(key) ? keyFor(key) : key;
    if (texture->getPath().empty()) texture->setPath(full);
    textures_[full] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback) {
    std::string full = path.empty() ? std::string() : keyFor(path);
    // Even a cached texture or a failure is delivered through the queue, so the callback never
    // runs inside this call. The captured reference keeps the texture alive until then.
    auto deliver = [](std::function<void(Texture2D*)> cb, Texture2D* tex) {
        if (!cb) return;
        RefPtr<Texture2D> keep(tex);
        MainThreadQueue::getInstance().post([cb = std::move(cb), keep]() { cb(keep.get()); });
    };
    if (full.empty()) {
        deliver(std::move(callback), nullptr);
        return;
    }
    if (auto it = textures_.find(full); it != textures_.end()) {
        deliver(std::move(callback), it->second.get());
        return;
    }
    auto [it, fresh] = pending_.try_emplace(full);
    it->second.callbacks.push_back(std::move(callback));
    if (!fresh) return;  // one decode serves every caller of the same file

    uint64_t generation = asyncGeneration_;
    BackgroundWorker::getInstance().post([this, full, generation]() {
        auto image = std::make_shared<Image>();
        bool ok = image->initWithFile(full);
        MainThreadQueue::getInstance().post([this, full, generation, image, ok]() {
            std::vector<std::function<void(Texture2D*)>> callbacks;
            // After unbindAllImageAsync the waiting list belongs to newer requests: leave it to them.
            if (generation == asyncGeneration_) {
                // Taken out before any callback runs, so a callback may request the same path
                // again. Example: a decode posted at generation 5 ends after an unbind made it 6;
                // it leaves the new waiting list alone but still caches its texture, which the
                // second decode then finds and delivers.
                if (auto node = pending_.extract(full); !node.empty())
                    callbacks = std::move(node.mapped().callbacks);
            }
            Texture2D* tex = nullptr;
            if (auto hit = textures_.find(full); hit != textures_.end()) {
                tex = hit->second.get();  // loaded synchronously meanwhile
            } else if (ok) {
                tex = Texture2D::createWithFileImage(std::move(*image), full);
                if (tex) textures_[full] = tex;
            }
            for (auto& cb : callbacks)
                if (cb) cb(tex);
        });
    });
}

// When there is nothing to decode, `ready` runs at once, inside this call.
void TextureCache::prefetch(Texture2D* texture, std::function<void()> ready) {
    if (!texture || texture->isResident() || !texture->isReloadable() || !needsPixels_) {
        if (ready) ready();
        return;
    }
    auto [waiting, fresh] = prefetching_.try_emplace(texture);
    waiting->second.push_back(std::move(ready));
    if (!fresh) return;  // one decode serves every caller of the same texture
    RefPtr<Texture2D> keep(texture);
    const std::string path = texture->getPath();
    // The reference is moved, never copied, on the worker: its count is only touched on the main
    // thread, where the texture's other owners retain and release it.
    BackgroundWorker::getInstance().post([this, keep = std::move(keep), path]() mutable {
        auto image = std::make_shared<Image>();
        image->initWithFile(path);  // a failure is logged; the draw then reads the file itself
        MainThreadQueue::getInstance().post([this, keep = std::move(keep), image]() {
            std::vector<std::function<void()>> callbacks;
            if (auto node = prefetching_.extract(keep.get()); !node.empty())
                callbacks = std::move(node.mapped());
            // Adopted before the callbacks, so they find the pixels in place. The texture ignores
            // them if it gained pixels meanwhile.
            keep->adoptImage(std::move(*image));
            for (auto& cb : callbacks)
                if (cb) cb();
        });
    });
}

// Drops the waiting callbacks; decodes already posted still finish and fill the cache.
void TextureCache::unbindAllImageAsync() {
    ++asyncGeneration_;
    pending_.clear();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    if (!FileUtils::getInstance().isFileExist(key)) return nullptr;
    if (auto it = textures_.find(keyFor(key)); it != textures_.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // Walks the whole map because one texture may be stored under several keys.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures_.erase(key) > 0) return;
    if (FileUtils::getInstance().isFileExist(key)) textures_.erase(keyFor(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. A texture stored under two keys counts 2 and
        // stays.
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::releaseUnusedPictures(uint64_t drawnFrame) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture2D* tex = it->second.get();
        if (tex->getReferenceCount() == 1) {
            it = textures_.erase(it);
            // The erase may have destroyed the texture, so `tex` must not be touched again.
            continue;
        }
        // With `drawnFrame` 100, a texture last drawn in frame 99 is purged and one drawn in 100
        // is kept. Render targets are spared because their pixels live in the backend and no file
        // can restore them.
        if (tex->getLastDrawnFrame() < drawnFrame && !tex->isRenderTarget() && !prefetching_.contains(tex))
            tex->purge();
        ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    aliases_.clear();
}

}  // namespace engine
