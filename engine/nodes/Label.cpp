#include "engine/nodes/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// A few open faces per font file and face index, each set to the size of its recent uses: a face
// is megabytes of FreeType state, and the game asks for dozens of sizes (fitting loops try every
// point), so the least recently used face takes a new size instead of a new face opening. Each
// face keeps its glyph cache while its size stays, so the sizes in use at once stay quick (the
// harvest shows three plain sizes and two outlined ones). Outline passes have faces of their own:
// an outlined text draws its outline and then its fill, and one face switched between the two
// would lose its glyph cache twice for every text made.
class FontCache {
  public:
    static FontCache& get() {
        static FontCache cache;
        return cache;
    }

    TTF_Font* font(const FontFace& face, float size, int outline) {
        if (!face.isValid() || size <= 0.f) return nullptr;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            logOnce("ttf-init", std::string("cannot start the font engine: ") + TTF_GetError());
            return nullptr;
        }
        // Sizes like 26.4 are kept: eighths of a point at 9 dpi give the pixel size 72-dpi fonts have.
        const int eighths = std::max(1, int(std::lround(size * 8.f)));
        // Built in a kept buffer: labels ask for their font at every relayout.
        std::string& key = key_;
        key.assign(face.path);
        char tail[24];
        std::snprintf(tail, sizeof tail, "#%ld", static_cast<long>(face.faceIndex));
        key += tail;
        Faces& faces = faces_[key];
        ++clock_;
        // Outlined texts draw with faces of their own: the face at this size and outline, else at
        // this size, else a new or the oldest one.
        std::vector<Open>& opens = outline > 0 ? faces.outlined : faces.plain;
        const size_t most = outline > 0 ? Label::kOutlineFacesPerFile
                                        : Label::kFontFacesPerFile - Label::kOutlineFacesPerFile;
        Open* pick = nullptr;
        for (Open& o : opens)
            if (o.eighths == eighths && (!pick || o.outline == outline)) pick = &o;
        if (!pick && opens.size() < most) {
            if (TTF_Font* f = open(face, eighths)) {
                opens.push_back(Open{f, eighths, 0, clock_});
                pick = &opens.back();
            } else if (opens.empty()) {
                return nullptr;
            }
        }
        if (!pick) {
            pick = &opens.front();
            for (Open& o : opens)
                if (o.lastUse < pick->lastUse) pick = &o;
        }
        return set(face, *pick, eighths, outline);
    }

    size_t openCount() const { return openCount_; }
    uint64_t changeCount() const { return changes_; }

    ~FontCache() {
        for (auto& [key, faces] : faces_) {
            for (Open& o : faces.plain)
                TTF_CloseFont(o.font);
            for (Open& o : faces.outlined)
                TTF_CloseFont(o.font);
        }
    }

  private:
    struct Open {
        TTF_Font* font = nullptr;
        int eighths = 0;
        int outline = 0;
        uint64_t lastUse = 0;
    };
    struct Faces {
        std::vector<Open> plain, outlined;
    };

    TTF_Font* open(const FontFace& face, int eighths) {
        TTF_Font* f = TTF_OpenFontIndexDPI(face.path.c_str(), eighths, face.faceIndex, 9, 9);
        if (!f) {
            logOnce("ttf-open:" + face.path, "cannot open font " + face.path + ": " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontKerning(f, 1);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        ++openCount_;
        return f;
    }

    // Gives `o` the size and outline asked for; each change empties the face's glyph cache.
    TTF_Font* set(const FontFace& face, Open& o, int eighths, int outline) {
        o.lastUse = clock_;
        if (o.eighths != eighths) {
            ++changes_;
            if (TTF_SetFontSizeDPI(o.font, eighths, 9, 9) != 0) {
                logOnce("ttf-size:" + face.path, "cannot size font " + face.path + ": " + TTF_GetError());
                return nullptr;
            }
            o.eighths = eighths;
        }
        if (o.outline != outline) {
            ++changes_;
            TTF_SetFontOutline(o.font, outline);
            o.outline = outline;
        }
        return o.font;
    }

    std::unordered_map<std::string, Faces> faces_;
    std::string key_;
    uint64_t clock_ = 0;
    size_t openCount_ = 0;
    uint64_t changes_ = 0;
};

// Decodes by the high bits of the lead byte, testing the remaining length before it looks at a
// continuation byte. E3 81 82 gives 3·4096 + 1·64 + 2 = U+3042. A byte that starts no complete
// sequence becomes U+FFFD and moves on by 1, so the characters after a damaged spot still decode.
void decodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    out.clear();
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80 &&
                   (p[i + 3] & 0xC0) == 0x80) {
            cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
                 (p[i + 3] & 0x3Fu);
            len = 4;
        }
        out.push_back(cp);
        i += len;
    }
}

bool isCJK(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool isSpace(uint32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Characters that must not start a line (closing marks, small kana, the long-vowel mark).
bool noBreakBefore(uint32_t c) {
    static const char32_t kList[] =
        U"、。，．・：；？！ー…‥」』）】〕〉》］｝’”ゝゞ々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.!?;:)"
        U"]}%";
    for (char32_t k : kList)
        if (k && uint32_t(k) == c) return true;
    return false;
}

// Characters that must not end a line (opening marks).
bool noBreakAfter(uint32_t c) {
    static const char32_t kList[] = U"「『（【〔〈《［｛‘“([{";
    for (char32_t k : kList)
        if (k && uint32_t(k) == c) return true;
    return false;
}

// Tightened letters must not close the gaps between words: next to a space the extra spacing
// may widen but never narrow. An outline grows the words on both sides of a space by its width,
// so the space grows by as much and the gap between the words stays the font's.
float letterSpacing(float kerning, int outline, uint32_t before, uint32_t after) {
    if (!isSpace(before) && !isSpace(after)) return kerning;
    return std::max(kerning, 0.f) + float(std::max(outline, 0));
}

// After a space, a break is allowed once the run of spaces has ended. Elsewhere it needs a CJK
// character on at least one side, so Latin words stay whole; the two mark lists then veto, as
// between て and 。 where the full stop may not start a line.
bool canBreakBetween(uint32_t before, uint32_t after) {
    if (isSpace(before)) return !isSpace(after);
    if (!isCJK(before) && !isCJK(after)) return false;
    return !noBreakBefore(after) && !noBreakAfter(before);
}

float advanceOf(TTF_Font* font, uint32_t cp) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (cp == '\t') cp = ' ';
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return 0.f;
    return float(advance);
}

// Straight-alpha "over" of one glyph coverage mask (drawn white by SDL_ttf) onto RGBA, in
// integers: texts are re-made whenever a counter changes.
void compositeGlyph(SDL_Surface* dst, SDL_Surface* glyph, int x, int y, const Color4B& color) {
    if (!glyph) return;
    SDL_LockSurface(glyph);
    const SDL_PixelFormat* gf = glyph->format;
    const bool argb = gf->format == SDL_PIXELFORMAT_ARGB8888;
    // Clip the columns once: a glyph at x = -3 starts at its own column 3, and one hanging over
    // the right edge stops at the destination's last column. The rows are clipped the same way in
    // the loop.
    const int x0 = std::max(0, -x), x1 = std::min(glyph->w, dst->w - x);
    for (int gy = std::max(0, -y); gy < glyph->h && y + gy < dst->h; ++gy) {
        const auto* srow =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyph->pixels) + gy * glyph->pitch);
        uint8_t* drow = static_cast<uint8_t*>(dst->pixels) + (y + gy) * dst->pitch;
        for (int gx = x0; gx < x1; ++gx) {
            uint32_t cover;
            if (argb) {
                cover = srow[gx] >> 24;
            } else {
                uint8_t r, g, b, a;
                SDL_GetRGBA(srow[gx], gf, &r, &g, &b, &a);
                cover = a;
            }
            if (cover == 0) continue;
            const uint32_t sa = (cover * color.a + 127) / 255;
            if (sa == 0) continue;
            uint8_t* d = drow + (x + gx) * 4;
            const uint32_t da = d[3];
            if (da == 0 || sa == 255) {
                d[0] = color.r, d[1] = color.g, d[2] = color.b, d[3] = uint8_t(sa);
                continue;
            }
            // Weights times 255: the source's sa·255, what shows of the destination da·(255 − sa).
            const uint32_t dw = da * (255 - sa), out = sa * 255 + dw;
            const uint8_t src[3] = {color.r, color.g, color.b};
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t((src[k] * sa * 255 + d[k] * dw + out / 2) / out);
            d[3] = uint8_t((out + 127) / 255);
        }
    }
    SDL_UnlockSurface(glyph);
}

}  // namespace

Label* Label::create() {
    auto* l = new Label();
    return autoreleasedIf(l, l->init());
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* l = create();
    if (!l) return nullptr;
    l->config_.fontFilePath = fontFile;
    l->config_.fontSize = fontSize;
    l->face_ = FontMap::getInstance().resolve(fontFile);
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlignment;
    l->vAlign_ = vAlignment;
    l->text_ = text;
    l->relayout();
    return l;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    Label* l = createWithTTF(text, config.fontFilePath, config.fontSize, Size::ZERO, hAlignment);
    if (!l) return nullptr;
    if (config.outlineSize > 0) l->enableOutline(Color4B::BLACK, config.outlineSize);
    if (maxLineWidth > 0) l->setMaxLineWidth(float(maxLineWidth));
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

Label::~Label() = default;

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setTTFConfig(const TTFConfig& config) {
    config_ = config;
    face_ = FontMap::getInstance().resolve(config.fontFilePath);
    if (config.outlineSize > 0) outlineWidth_ = config.outlineSize;
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == config_.fontFilePath) return;
    config_.fontFilePath = fontFile;
    face_ = FontMap::getInstance().resolve(fontFile);
    relayout();
}

void Label::setFontSize(float size) {
    if (size == config_.fontSize) return;
    config_.fontSize = size;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    textureDirty_ = true;
}

void Label::enableOutline(const Color4B& color, int width) {
    if (width < 0) width = outlineWidth_ > 0 ? outlineWidth_ : 1;
    outlineColor_ = color;
    outlineWidth_ = std::min(width, 64);
    config_.outlineSize = outlineWidth_;
    // The outline takes room on both sides: it narrows the wrap width and enlarges the content
    // size, so a new texture alone would not do.
    relayout();
}

void Label::disableEffect() {
    if (outlineWidth_ == 0) return;
    outlineWidth_ = 0;
    config_.outlineSize = 0;
    relayout();
}

void Label::setAdditionalKerning(float space) {
    if (space == kerning_) return;
    kerning_ = space;
    relayout();
}

void Label::setLineHeight(float height) {
    if (height == lineHeight_) return;
    lineHeight_ = std::max(0.f, height);
    relayout();
}

float Label::getLineHeight() const {
    return (lineHeight_ > 0.f ? lineHeight_ : fontLineSkip_) + lineSpacing_;
}

void Label::setLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    if (width == maxLineWidth_) return;
    maxLineWidth_ = std::max(0.f, width);
    relayout();
}

void Label::setDimensions(float width, float height) {
    Size d(std::max(0.f, width), std::max(0.f, height));
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

// Alignment is applied in renderText() from each line's width, so the line breaks need no new
// layout.
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    textureDirty_ = true;
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    textureDirty_ = true;
}

void Label::setVerticalAlignment(TextVAlignment v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    textureDirty_ = true;
}

void Label::relayout() {
    textureDirty_ = true;
    for (Line& l : lines_)
        spareGlyphs_.push_back(std::move(l.glyphs));
    lines_.clear();
    TTF_Font* font = FontCache::get().font(face_, config_.fontSize, 0);
    if (!font) {
        fontHeight_ = fontLineSkip_ = 0.f;
        setContentSize(Size(dimensions_.width, dimensions_.height));
        return;
    }
    fontHeight_ = float(TTF_FontHeight(font));
    fontLineSkip_ = float(TTF_FontLineSkip(font));
    decodeUtf8(text_, codepoints_);
    const std::vector<uint32_t>& cps = codepoints_;
    float wrap = dimensions_.width > 0.f ? dimensions_.width : maxLineWidth_;
    if (wrap > 0.f) wrap = std::max(1.f, wrap - 2.f * float(outlineWidth_));

    // Pen advance of each character including font kerning with the one before it.
    auto emit = [&](size_t from, size_t to) {
        while (to > from && isSpace(cps[to - 1]))
            --to;
        Line line;
        if (!spareGlyphs_.empty()) {
            line.glyphs = std::move(spareGlyphs_.back());
            spareGlyphs_.pop_back();
            line.glyphs.clear();
        }
        float pen = 0.f;
        for (size_t k = from; k < to; ++k) {
            if (k > from) {
                pen += letterSpacing(kerning_, outlineWidth_, cps[k - 1], cps[k]);
                pen += float(TTF_GetFontKerningSizeGlyphs32(font, cps[k - 1], cps[k]));
            }
            line.glyphs.push_back(Glyph{cps[k], pen});
            pen += advanceOf(font, cps[k]);
        }
        line.width = std::max(0.f, pen);
        lines_.push_back(std::move(line));
    };

    size_t paragraphStart = 0;
    for (size_t end = 0; end <= cps.size(); ++end) {
        if (end < cps.size() && cps[end] != '\n') continue;
        size_t lineStart = paragraphStart;
        size_t i = lineStart;
        float width = 0.f;
        size_t lastBreak = 0;
        bool haveBreak = false;
        while (i < end) {
            float step = advanceOf(font, cps[i]);
            if (i > lineStart) {
                step += letterSpacing(kerning_, outlineWidth_, cps[i - 1], cps[i]) +
                        float(TTF_GetFontKerningSizeGlyphs32(font, cps[i - 1], cps[i]));
                if (canBreakBetween(cps[i - 1], cps[i])) {
                    lastBreak = i;
                    haveBreak = true;
                }
            }
            if (wrap > 0.f && i > lineStart && width + step > wrap && !isSpace(cps[i])) {
                size_t breakAt = haveBreak && lastBreak > lineStart ? lastBreak : i;
                emit(lineStart, breakAt);
                lineStart = breakAt;
                while (lineStart < end && isSpace(cps[lineStart]))
                    ++lineStart;
                i = lineStart;
                width = 0.f;
                haveBreak = false;
                continue;
            }
            width += step;
            ++i;
        }
        if (lineStart < end || lineStart == paragraphStart) emit(lineStart, end);
        paragraphStart = end + 1;
    }

    float maxWidth = 0.f;
    for (const Line& l : lines_)
        maxWidth = std::max(maxWidth, l.width);
    bool empty = text_.empty();
    float textH = empty ? 0.f : float(lines_.size() - 1) * getLineHeight() + fontHeight_;
    float pad = 2.f * float(outlineWidth_);
    float w = dimensions_.width > 0.f ? dimensions_.width : (empty ? 0.f : std::ceil(maxWidth + pad));
    float h = dimensions_.height > 0.f ? dimensions_.height : (empty ? 0.f : std::ceil(textH + pad));
    setContentSize(Size(w, h));
}

void Label::renderText() {
    textureDirty_ = false;
    // Layout is in points; the pixels are made at the output's density so text stays sharp in a
    // large window. Glyphs go to their point positions times the density, so nothing drifts.
    const float k = textureScale_;
    int w = int(std::ceil(contentSize_.width * k)), h = int(std::ceil(contentSize_.height * k));
    TTF_Font* font = FontCache::get().font(face_, config_.fontSize * k, 0);
    if (!font || text_.empty() || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        texture_.reset();
        return;
    }
    const int outlinePx = outlineWidth_ > 0 ? std::max(1, int(std::lround(float(outlineWidth_) * k))) : 0;
    // The outline pass draws with the same face outlined: the fill's left bearings are read first.
    static std::vector<int> leftBearings;  // one game thread renders text
    leftBearings.clear();
    for (const Line& line : lines_)
        for (const Glyph& g : line.glyphs) {
            int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
            if (!isSpace(g.codepoint))
                TTF_GlyphMetrics32(font, g.codepoint, &minx, &maxx, &miny, &maxy, &adv);
            leftBearings.push_back(minx);
        }
    Image canvas;
    if (!canvas.initWithRGBA(nullptr, w, h)) return;
    SDL_Surface* dst = canvas.getSurface();

    float pad = float(outlineWidth_);
    float lineH = getLineHeight();
    float textH = float(lines_.size() - 1) * lineH + fontHeight_;
    float innerH = contentSize_.height - 2.f * pad, innerW = contentSize_.width - 2.f * pad;
    float top = pad;
    if (vAlign_ == TextVAlignment::CENTER) top += std::floor((innerH - textH) * 0.5f);
    if (vAlign_ == TextVAlignment::BOTTOM) top += innerH - textH;
    const SDL_Color white{255, 255, 255, 255};

    // Outlines of every line first, so no outline covers a neighbouring glyph's fill.
    for (int pass = outlinePx > 0 ? 0 : 1; pass < 2; ++pass) {
        TTF_Font* f = FontCache::get().font(face_, config_.fontSize * k, pass == 0 ? outlinePx : 0);
        if (!f) break;
        const Color4B& color = pass == 0 ? outlineColor_ : textColor_;
        size_t glyphIndex = 0;
        for (size_t li = 0; li < lines_.size(); ++li) {
            const Line& line = lines_[li];
            float left = pad;
            if (hAlign_ == TextHAlignment::CENTER) left += std::floor((innerW - line.width) * 0.5f);
            if (hAlign_ == TextHAlignment::RIGHT) left += innerW - line.width;
            float lineTop = (top + float(li) * lineH) * k;
            for (const Glyph& g : line.glyphs) {
                const int minx = leftBearings[glyphIndex++];
                if (isSpace(g.codepoint)) continue;
                SDL_Surface* gs = TTF_RenderGlyph32_Blended(f, g.codepoint, white);
                if (!gs) continue;
                // A glyph reaching left of its pen position is rendered shifted; undo it.
                float x = (left + g.x) * k + float(std::min(0, minx));
                float y = lineTop;
                if (pass == 0) x -= float(outlinePx), y -= float(outlinePx);
                compositeGlyph(dst, gs, int(std::lround(x)), int(std::lround(y)), color);
                SDL_FreeSurface(gs);
            }
        }
    }
    if (texture_ && texture_->getReferenceCount() == 1) {
        texture_->updateWithImage(std::move(canvas));
    } else {
        texture_ = Texture2D::createWithImage(std::move(canvas));
    }
    ++renderCount_;
}

size_t Label::getOpenFontFaceCount() {
    return FontCache::get().openCount();
}

uint64_t Label::getFontFaceChangeCount() {
    return FontCache::get().changeCount();
}

Texture2D* Label::getTexture() {
    if (textureDirty_) renderText();
    return texture_.get();
}

std::vector<Label::InkRun> Label::getInkRuns() {
    std::vector<InkRun> runs;
    Texture2D* texture = getTexture();
    const float height = getContentSize().height;
    if (texture == nullptr || height <= 0.f) return runs;
    const Image& image = texture->getImage();
    if (image.getHeight() <= 0) return runs;
    const float perPixel = height / float(image.getHeight());
    int first = -1;
    auto close = [&](int end) {
        if (first >= 0) runs.push_back({float(first) * perPixel, float(end) * perPixel});
        first = -1;
    };
    for (int y = 0; y < image.getHeight(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.getWidth() && !ink; ++x)
            ink = (image.pixelAt(x, y) & 0xffu) > 64u;
        if (ink && first < 0) first = y;
        if (!ink) close(y);
    }
    close(image.getHeight());
    return runs;
}

void Label::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    // Logic-only runs draw nothing, so they need no text pixels either.
    if (!renderer || renderer->kind() == Renderer::Kind::Null) return;
    uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0 || text_.empty()) return;
    // Has to come before getTexture(): a new scale sets textureDirty_, and the picture is then
    // made at that density in this same draw.
    setTextureScale(renderer->getScaleX());
    Texture2D* tex = getTexture();
    if (!tex) return;
    Rect src(0.f, 0.f, float(tex->getPixelsWide()), float(tex->getPixelsHigh()));
    // Sized from the pixels, not from the content size: 33.3 points at a scale of 1.25 round up to
    // 42 pixels, which cover 33.6 points, so the texture is not squeezed.
    Rect dst(0.f, 0.f, src.size.width / textureScale_, src.size.height / textureScale_);
    renderer->drawQuad(tex, src, dst, nodeToWorld, Color4B(getDisplayedColor(), alpha));
}

void Label::setTextureScale(float pixelsPerPoint) {
    // Quarter steps from 1 to 4: small windows keep one pixel a point, and a window being resized
    // does not re-make every text on every step.
    float k = std::clamp(std::ceil(pixelsPerPoint * 4.f - 0.01f) / 4.f, 1.f, 4.f);
    if (k == textureScale_) return;
    textureScale_ = k;
    textureDirty_ = true;
}

}  // namespace engine
