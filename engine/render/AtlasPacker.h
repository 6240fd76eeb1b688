#pragma once
// Places rectangles on one square page of a texture atlas, on shelves (rows of one height), and
// takes them back: a freed place is reused by the next rectangle that fits it, so pictures that
// come and go (texts re-made as a counter grows) do not use the page up.
#include <cstddef>
#include <vector>

namespace engine {

class AtlasPacker {
  public:
    struct Place {
        int x = 0, y = 0, w = 0, h = 0;
        int shelf = -1;  // -1: no place
        bool isValid() const { return shelf >= 0; }
    };

    AtlasPacker(int width, int height) : width_(width), height_(height) {}

    // A place of at least w × h, or an invalid one when the page has no room for it.
    Place allocate(int w, int h);
    // Gives back a place `allocate` returned (the same one once only).
    void free(const Place& place);
    // Makes the page larger (never smaller); the places given keep where they are.
    void grow(int width, int height);

    // A texture coordinate `u` of a picture of `size` pixels, for the page (of `pageSize` pixels)
    // where the picture starts at pixel `offset`. The software renderer truncates u × size to a
    // whole pixel: the result gives the pixel the picture's own texture gives, offset exactly, on
    // pages of any size.
    static float pageCoord(float u, int size, int offset, int pageSize);

    size_t getPlaceCount() const { return places_; }
    bool isEmpty() const { return places_ == 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

  private:
    struct Span {
        int x, w;
    };
    struct Shelf {
        int y = 0, h = 0;
        std::vector<Span> free;  // gaps along the shelf, left to right, never touching
        size_t places = 0;
    };

    int width_, height_;
    std::vector<Shelf> shelves_;  // top to bottom
    int nextY_ = 0;               // where a new shelf starts
    size_t places_ = 0;
};

}  // namespace engine
