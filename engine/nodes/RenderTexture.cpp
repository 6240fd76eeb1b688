/*
 * Draws nodes into an offscreen texture, which a child sprite then shows like any other picture.
 * Drawing goes between begin (or beginWithClear) and end; begun_ guards that pairing, and
 * renderer_ remembers which renderer was pushed so that the pop goes to the same one. Saving
 * copies the pixels out on the calling thread, encodes them on the background worker, then returns
 * through the main-thread queue to run the callback.
 */
#include "engine/nodes/RenderTexture.h"

#include <algorithm>
#include <memory>

#include "engine/assets/BackgroundWorker.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/time/MainThreadQueue.h"

namespace engine {
namespace {

// The director's renderer (it makes its renderer the current one).
Renderer* activeRenderer() {
    return Renderer::getCurrent();
}

// Compares whole parts between slashes, so "a/../b" is refused while "a..b.png" passes.
bool safeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    return autoreleasedIf(rt, rt->initWithSize(width, height));
}

RenderTexture::~RenderTexture() {
    // Destroyed between begin and end, the node still has its target pushed; popping it here keeps
    // the renderer's stack balanced.
    if (begun_ && renderer_ && renderer_->isRenderingToTarget()) renderer_->popRenderTarget();
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init()) return false;
    texture_ = Texture2D::createRenderTarget(width, height);
    if (!texture_) return false;
    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!sprite_) return false;
    sprite_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    sprite_->setPosition(Vec2::ZERO);
    addChild(sprite_);
    setContentSize(Size(float(width), float(height)));
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void RenderTexture::begin() {
    if (begun_) {
        logWarn("RenderTexture::begin called twice");
        return;
    }
    renderer_ = activeRenderer();
    begun_ = true;
    if (renderer_) renderer_->pushRenderTarget(texture_.get());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Clamps, then adds 0.5 so the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.7
    // gives 255.
    auto c = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    beginWithClear(Color4B(c(r), c(g), c(b), c(a)));
}

void RenderTexture::beginWithClear(const Color4B& color) {
    if (begun_) {
        logWarn("RenderTexture::beginWithClear while already begun");
        return;
    }
    renderer_ = activeRenderer();
    begun_ = true;
    if (renderer_) renderer_->pushRenderTarget(texture_.get(), &color);
}

void RenderTexture::end() {
    if (!begun_) {
        logWarn("RenderTexture::end without begin");
        return;
    }
    begun_ = false;
    if (renderer_) renderer_->popRenderTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Going on would be refused by beginWithClear, and the end() below would then close the
    // caller's open pair.
    if (begun_) {
        logWarn("RenderTexture::clear while begun; ignored");
        return;
    }
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::render(Node* node) {
    if (!node) return;
    if (!begun_) {
        logWarn("RenderTexture::render outside begin/end; ignored");
        return;
    }
    if (node == this) {
        logWarn("RenderTexture cannot render itself");
        return;
    }
    // The identity stands in for the parent's transform, so the node's ancestors do not shift or
    // scale it in the texture.
    node->visit(renderer_, AffineTransform::IDENTITY);
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const {
    Renderer* r = renderer_ ? renderer_ : activeRenderer();
    if (r && r->readTargetPixels(texture_.get(), rgba, w, h)) return true;
    // Headless: the picture has the right size and nothing in it.
    w = texture_->getPixelsWide();
    h = texture_->getPixelsHigh();
    // Four bytes per pixel, so 4 x 2 gives 32 zeros; widening before multiplying keeps large sizes
    // from overflowing int.
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    return true;
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               SaveCallback callback) {
    if (!safeRelativeName(fileName)) {
        logError("RenderTexture::saveToFile: refused file name \"%s\"", fileName.c_str());
        return false;
    }
    if (begun_) logWarn("RenderTexture::saveToFile before end(): saving what is drawn so far");
    // Everything holding references stays with the main thread; the worker only sees pixels.
    struct SaveJob {
        RefPtr<RenderTexture> self;
        SaveCallback callback;
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        Image::Format format;
        std::string fullPath;
        bool ok = false;
    };
    auto job = std::make_unique<SaveJob>();
    if (!readPixels(job->pixels, job->w, job->h)) {
        logError("RenderTexture::saveToFile: cannot read the picture");
        return false;
    }
    // Alpha is every fourth byte from index 3; setting it to 255 makes the picture opaque and
    // leaves the colours as read.
    if (!isRGBA || format == Image::Format::JPG)
        for (size_t i = 3; i < job->pixels.size(); i += 4)
            job->pixels[i] = 255;
    // Keeps this node alive until the job is finished, even if the scene drops it meanwhile.
    job->self = this;
    job->callback = std::move(callback);
    job->format = format;
    job->fullPath = FileUtils::getInstance().getWritablePath() + fileName;
    // From here the job travels as a bare pointer through both lambdas, and the inner one takes
    // ownership back.
    SaveJob* raw = job.release();
    BackgroundWorker::getInstance().post([raw]() {
        raw->ok = Image::saveRGBA(raw->fullPath, raw->pixels.data(), raw->w, raw->h, raw->format);
        MainThreadQueue::getInstance().post([raw]() {
            // Freeing the job here drops its node reference on the main thread, after the
            // callback. A failed write skips the callback.
            std::unique_ptr<SaveJob> done(raw);
            if (done->ok && done->callback) done->callback(done->self.get(), done->fullPath);
        });
    });
    // True means the save was queued; the file may not exist yet.
    return true;
}

}  // namespace engine
