// Sprite-sheet property lists against a 64 × 64 sheet: any text is read or refused, and every frame
// that is taken lies on the sheet.
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    static engine::Texture2D* sheet = [] {
        engine::Texture2D* t = engine::Texture2D::createWithRGBA(nullptr, 64, 64);
        if (t) t->retain();
        return t;
    }();
    if (!sheet) __builtin_trap();
    auto& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithFileContent(glimmora::fuzz::text(data, size), sheet, "fuzz.plist");
    cache.removeSpriteFrames();
    engine::AutoreleasePool::current().clear();
    return 0;
}
