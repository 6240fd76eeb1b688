// Pictures: any bytes decode or are refused, never hang; a decoded picture has a sane size.
#include "engine/assets/Image.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    glimmora::fuzz::setUp();
    engine::Image image;
    if (!image.initWithEncodedData(data, size)) return 0;
    if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getWidth() > 8192 ||
        image.getHeight() > 8192)
        __builtin_trap();
    image.pixelAt(image.getWidth() - 1, image.getHeight() - 1);
    return 0;
}
