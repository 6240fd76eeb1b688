#pragma once
// A text node drawn from a TrueType font (SDL_ttf). The text is laid out when it or its style
// changes — line breaks, word wrap at a maximum width (CJK text may break between any two
// characters), alignment, line height, extra letter spacing, outline — and rendered into one
// cached texture, re-made only after such a change. The content size is the rendered text's (or
// the fixed dimensions), so callers can place things relative to it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/FontMap.h"
#include "engine/assets/Texture2D.h"
#include "engine/nodes/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.f;
    int outlineSize = 0;
};

class Label : public Node {
  public:
    static Label* create();
    // `dimensions` of zero size make the label as large as its text; a width wraps the text at
    // that width (the label is that wide), a height fixes the height (text aligned vertically).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // Same fonts as TTF labels: system font names go through the font map too.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    int getStringNumLines() const { return int(lines_.size()); }

    void setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return config_; }
    void setFontFile(const std::string& fontFile);
    void setFontSize(float size);
    float getFontSize() const { return config_.fontSize; }
    void setSystemFontSize(float size) { setFontSize(size); }
    void setSystemFontName(const std::string& font) { setFontFile(font); }
    const FontFace& getFontFace() const { return face_; }

    // The colour the glyphs are drawn in (the node colour tints it further).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // An outline of `width` pixels around every glyph.
    void enableOutline(const Color4B& color, int width = -1);
    void disableEffect();
    bool isOutlineEnabled() const { return outlineWidth_ > 0; }
    int getOutlineSize() const { return outlineWidth_; }

    // Extra space between characters (negative tightens).
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return kerning_; }
    // Distance between the tops of successive lines; 0 = the font's own.
    void setLineHeight(float height);
    float getLineHeight() const;
    // Extra space added to the line height.
    void setLineSpacing(float spacing);

    // Wrap at `width` but stay as wide as the text (0 = no wrap).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }

    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // The rendered text (made now if out of date); nullptr for an empty label.
    Texture2D* getTexture();
    // The rows of the rendered text that hold ink (alpha above 64), as runs of touching rows:
    // each run's top and bottom edge from the label's top, in points. The font's boxes are taller
    // than its letters, so this is where the letters truly are. Empty when nothing is drawn.
    struct InkRun {
        float top, bottom;
    };
    std::vector<InkRun> getInkRuns();
    // Times the text texture was re-made (tests check it is cached).
    uint64_t getRenderCount() const { return renderCount_; }
    // Pixels of the texture per point (set when drawn: the output's density, 1 to 4).
    void setTextureScale(float pixelsPerPoint);
    float getTextureScale() const { return textureScale_; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

    // Font faces open in the process: at most kFontFacesPerFile per font file and face index,
    // whatever the number of sizes, kOutlineFacesPerFile of them for outlines.
    static constexpr size_t kFontFacesPerFile = 5;
    static constexpr size_t kOutlineFacesPerFile = 2;
    static size_t getOpenFontFaceCount();
    // Times an open face took another size or outline (each empties its glyph cache).
    static uint64_t getFontFaceChangeCount();

  protected:
    Label() = default;
    ~Label() override;

    struct Glyph {
        uint32_t codepoint;
        float x;  // pen position of the glyph in its line
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0.f;
    };

    void relayout();
    void renderText();

    std::string text_;
    TTFConfig config_;
    FontFace face_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_ = Color4B::BLACK;
    int outlineWidth_ = 0;
    float kerning_ = 0.f;
    float lineHeight_ = 0.f;
    float lineSpacing_ = 0.f;
    float maxLineWidth_ = 0.f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;

    std::vector<Line> lines_;
    // Scratch of relayout(), kept so that a label whose text changes every frame (a counter, a
    // rising number) lays out again without allocating: the codepoints and spare glyph rows.
    std::vector<uint32_t> codepoints_;
    std::vector<std::vector<Glyph>> spareGlyphs_;
    float fontHeight_ = 0.f;
    float fontLineSkip_ = 0.f;
    bool textureDirty_ = true;
    float textureScale_ = 1.f;
    RefPtr<Texture2D> texture_;
    uint64_t renderCount_ = 0;
};

}  // namespace engine
