/*
 * Supplies a renderer whose backend hooks are empty. With drawsVertices_ off, the base class's
 * draw methods return before building vertices, while its viewport and coordinate mapping work
 * from the given pixel size.
 */
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Logic-only runs (tests, the scenario runner): nothing is queued or drawn, sizes still answer.
class NullRenderer final : public Renderer {
  public:
    NullRenderer(int w, int h) {
        drawsVertices_ = false;
        setPixelSize(Size(float(w), float(h)));
    }
    Kind kind() const override { return Kind::Null; }

  protected:
    void submit(const Command*, size_t, const Vertex*) override {}
    void bindTarget(Texture2D*, const Color4B*) override {}
    void clearFrame(const Color4B&) override {}
};

}  // namespace

std::unique_ptr<Renderer> createNullRenderer(int pixelWidth, int pixelHeight) {
    // setPixelSize ignores such sizes, which would leave the renderer at its default size.
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        logError("null renderer of %dx%d refused", pixelWidth, pixelHeight);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new NullRenderer(pixelWidth, pixelHeight));
}

}  // namespace engine
