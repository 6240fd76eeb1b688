#pragma once
// An offscreen picture the game draws nodes into (share images, snapshots) and can show as a
// sprite or save as PNG / JPEG into the writable directory. Its pixels are design points 1:1.
//
//     auto* rt = RenderTexture::create(w, h);
//     rt->beginWithClear(0, 0, 0, 0);
//     rt->render(background);  // as if `background` hung from the scene root
//     rt->end();
//     rt->saveToFile("tmp.png", Image::Format::PNG, true, [](RenderTexture*, const std::string& path) {...});
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace engine {

class RenderTexture : public Node {
  public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string& fullPath)>;

    // nullptr for a size outside 1–16384.
    static RenderTexture* create(int width, int height);

    // Draws between begin and end go into the texture (the renderer is the director's).
    void begin();
    // Colour components 0–1, as clear colours usually are.
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(const Color4B& color);
    void end();
    bool isBegun() const { return begun_; }
    // Clears the whole texture now.
    void clear(float r, float g, float b, float a);
    // Visits `node` into the texture with its own transform from the origin (call between begin and end).
    void render(Node* node);

    Texture2D* getTexture() const { return texture_.get(); }
    // The sprite that shows the texture (a child of this node, bottom-left at the origin).
    Sprite* getSprite() const { return sprite_; }

    // RGBA rows top to bottom; a transparent picture when the renderer keeps no pixels (headless).
    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const;
    // Saves under the writable directory (a relative name; no ".."). The picture is read now and
    // encoded on the background worker; `callback` runs on the main thread once the file is
    // complete. False (logged, no callback) when the name is refused or the pixels cannot be read;
    // an encoding failure is logged and gets no callback.
    bool saveToFile(const std::string& fileName, Image::Format format = Image::Format::PNG,
                    bool isRGBA = true, SaveCallback callback = nullptr);
    bool saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
        return saveToFile(fileName, Image::Format::PNG, isRGBA, std::move(callback));
    }

  protected:
    RenderTexture() = default;
    ~RenderTexture() override;
    bool initWithSize(int width, int height);

    RefPtr<Texture2D> texture_;
    Sprite* sprite_ = nullptr;  // child
    bool begun_ = false;
    Renderer* renderer_ = nullptr;
};

}  // namespace engine
