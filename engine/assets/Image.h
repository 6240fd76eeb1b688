#pragma once
// Decoded pixels (RGBA, 8 bits a channel, rows top to bottom). Safe to make on a worker thread;
// textures are made from images on the main thread.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

class Image {
  public:
    enum class Format { PNG, JPG };

    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& o) noexcept;
    Image& operator=(Image&& o) noexcept;
    ~Image();

    // Decodes a file by its full path (PNG, JPEG, ... through SDL_image); false with a log line.
    bool initWithFile(const std::string& fullPath);
    // The size of a picture file without decoding it; false with a log line when the file is
    // missing, damaged (cut short, a broken chunk chain) or of a size no picture may have.
    static bool readSize(const std::string& fullPath, int& width, int& height);
    // Bytes read from picture files so far, on any thread (tests and benchmarks).
    static uint64_t getFileBytesRead();
    bool initWithEncodedData(const uint8_t* data, size_t size);
    // The size a PNG or JPEG would decode to, read from its headers without decoding it; false
    // (with the reason in `why`) for data that decoding would refuse before reaching the pixels.
    static bool readEncodedSize(const uint8_t* data, size_t size, int* width, int* height,
                                std::string* why = nullptr);
    // Copies `w` × `h` RGBA pixels.
    bool initWithRGBA(const uint8_t* rgba, int w, int h);
    // Takes any surface (converted to RGBA; the original is freed).
    bool initWithSurface(SDL_Surface* surface);

    bool isValid() const { return surface_ != nullptr; }
    int getWidth() const;
    int getHeight() const;
    // RGBA bytes of the pixel at (x, y), y from the top.
    uint32_t pixelAt(int x, int y) const;
    SDL_Surface* getSurface() const { return surface_; }
    // Gives the surface away (the image becomes empty).
    SDL_Surface* releaseSurface();

    // Writes PNG or JPEG through a temporary file renamed into place; false with a log line.
    bool saveToFile(const std::string& fullPath, Format format = Format::PNG) const;
    static bool saveRGBA(const std::string& fullPath, const uint8_t* rgba, int w, int h,
                         Format format = Format::PNG);

  private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace engine
