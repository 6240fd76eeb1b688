/*
 * Loads sprite sheets into a table of frames looked up by name. The file overloads find a texture
 * and pass the plist's text to addSpriteFramesWithFileContent(), which parses the XML into
 * PlistValue trees, reads each frame according to the sheet's format and checks it against the
 * texture's size. Two tables work together: frames_ holds the frames, and framesOfFile_ remembers
 * which names each plist brought, both to skip repeated loads and to remove a sheet as a whole. A
 * bad frame is skipped with a warning, and a sheet fails only if no frame is usable.
 */
#include "engine/assets/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <pugixml.hpp>

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// The subset of property-list values sprite sheets use.
struct PlistValue {
    enum class Kind { None, Dict, Array, String, Number, Bool } kind = Kind::None;
    std::map<std::string, PlistValue> dict;
    std::vector<PlistValue> array;
    std::string text;
    double number = 0.0;
    bool boolean = false;

    // Gives nullptr on anything but a dictionary, so a lookup in a value of the wrong type counts
    // as a missing key.
    const PlistValue* find(const char* key) const {
        if (kind != Kind::Dict) return nullptr;
        auto it = dict.find(key);
        return it == dict.end() ? nullptr : &it->second;
    }
    // Numbers may also be written as strings, which are read up to the first character that does
    // not fit; a string that does not start with a number gives 0.
    double asNumber() const {
        if (kind == Kind::Number) return number;
        if (kind == Kind::String) return std::strtod(text.c_str(), nullptr);
        if (kind == Kind::Bool) return boolean ? 1.0 : 0.0;
        return 0.0;
    }
    bool asBool() const { return kind == Kind::Bool ? boolean : asNumber() != 0.0; }
};

// Bounds the recursion of parseValue(), so that deeply nested XML cannot exhaust the stack. Values
// below this depth come back as None.
constexpr int kMaxDepth = 32;

// An unknown element, or the null node of a document without a plist, yields a value of kind None,
// on which every find() misses.
PlistValue parseValue(const pugi::xml_node& node, int depth) {
    PlistValue v;
    if (depth > kMaxDepth) return v;
    std::string name = node.name();
    if (name == "dict") {
        v.kind = PlistValue::Kind::Dict;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (std::string(child.name()) != "key") continue;
            // A key's value is the next sibling element; text or other nodes in between are passed
            // over. A last key without a value ends the dictionary.
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element)
                valueNode = valueNode.next_sibling();
            if (!valueNode) break;
            // When a key occurs twice, the later value replaces the earlier one.
            v.dict[child.text().as_string()] = parseValue(valueNode, depth + 1);
            // Moves on to the value so that the loop's own step continues after it, at the next
            // key.
            child = valueNode;
        }
    } else if (name == "array") {
        v.kind = PlistValue::Kind::Array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) v.array.push_back(parseValue(child, depth + 1));
    } else if (name == "string") {
        v.kind = PlistValue::Kind::String;
        v.text = node.text().as_string();
    } else if (name == "integer" || name == "real") {
        v.kind = PlistValue::Kind::Number;
        v.number = node.text().as_double();
    } else if (name == "true" || name == "false") {
        v.kind = PlistValue::Kind::Bool;
        v.boolean = name == "true";
    }
    return v;
}

// A number that fits a float; NaN, infinities and values past float's range are refused.
bool finiteFloat(double d, float& out) {
    // The range is tested before narrowing, because converting a double beyond float's range is
    // undefined. 1e39 is finite as a double but is refused here.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    out = float(d);
    return true;
}

bool numberOf(const PlistValue* v, float& out) {
    return v != nullptr && finiteFloat(v->asNumber(), out);
}

// Numbers of "{{x,y},{w,h}}" or "{x,y}" in order; a number that is not finite empties the list and
// sets `nonFinite`, so that the caller refuses the whole frame.
std::vector<float> numbersIn(const std::string& s, bool& nonFinite) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        // "nan" and "inf" are read too, so that they are seen and refused rather than skipped.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.' || *p == 'n' || *p == 'N' ||
            *p == 'i' || *p == 'I') {
            char* end = nullptr;
            float f = std::strtof(p, &end);
            // A lone sign, dot or letter starts no number; without this step the loop would stay
            // on it for ever.
            if (end == p) {
                ++p;
                continue;
            }
            // Also catches overflow, since strtof turns a value such as 1e50 into infinity.
            if (!std::isfinite(f)) {
                nonFinite = true;
                return {};
            }
            out.push_back(f);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// Wants exactly four numbers, with width and height not negative. On failure `out` is untouched,
// and `nonFinite` is set only if a number was infinite or NaN, so the caller can tell such a value
// from an absent or odd one.
bool readRect(const PlistValue* v, Rect& out, bool& nonFinite) {
    if (!v || v->kind != PlistValue::Kind::String) return false;
    std::vector<float> n = numbersIn(v->text, nonFinite);
    if (n.size() != 4 || n[2] < 0.f || n[3] < 0.f) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

// Same contract as readRect() for two numbers: `a` and `b` change only on success.
bool readPair(const PlistValue* v, float& a, float& b, bool& nonFinite) {
    if (!v || v->kind != PlistValue::Kind::String) return false;
    std::vector<float> n = numbersIn(v->text, nonFinite);
    if (n.size() != 2) return false;
    a = n[0];
    b = n[1];
    return true;
}

// Keeps the trailing slash so that a file name can be appended directly: "ui/icons.plist" gives
// "ui/". A path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return instance;
}

// Reads the plist only to learn the texture's name; the overload taking a texture then reads it
// again for the frames. XML that does not parse here just leads to the ".png" name, and the later
// parse reports the error.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    bool ok = false;
    std::string content = FileUtils::getInstance().getStringFromFile(plist, &ok);
    if (!ok) return false;
    // Find the texture the sheet names, else the plist's own name with ".png".
    std::string textureFile;
    pugi::xml_document doc;
    if (doc.load_string(content.c_str())) {
        PlistValue root = parseValue(
            doc.child("plist").find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }),
            0);
        if (const PlistValue* meta = root.find("metadata")) {
            const PlistValue* name = meta->find("textureFileName");
            if (!name) name = meta->find("realTextureFileName");
            if (name && name->kind == PlistValue::Kind::String && !name->text.empty()) {
                // A name starting with a slash is used as it is; others are taken relative to the
                // plist's folder.
                textureFile = name->text.find('/') == 0 ? name->text : folderOf(plist) + name->text;
            }
        }
    }
    if (textureFile.empty()) {
        size_t dot = plist.rfind('.');
        // "ui/icons.plist" becomes "ui/icons.png".
        textureFile = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (!texture) {
        logOnce("plist-texture:" + plist,
                "sprite sheet " + plist + ": texture " + textureFile + " not found");
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (!texture) return false;
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) {
        logWarn("sprite sheet %s: no texture", plist.c_str());
        return false;
    }
    // A plist already recorded is not parsed again, whichever texture is passed this time.
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    bool ok = false;
    std::string content = FileUtils::getInstance().getStringFromFile(plist, &ok);
    if (!ok) return false;
    return addSpriteFramesWithFileContent(content, texture, plist);
}

// An empty `sourceName` loads the frames without recording them in framesOfFile_, so they cannot
// be removed as a group; log lines then show "(plist)".
bool SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& content, Texture2D* texture,
                                                      const std::string& sourceName) {
    const std::string source = sourceName.empty() ? std::string("(plist)") : sourceName;
    if (!texture) return false;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(content.data(), content.size());
    if (!parsed) {
        logWarn("sprite sheet %s: malformed XML (%s)", source.c_str(), parsed.description());
        return false;
    }
    pugi::xml_node top =
        doc.child("plist").find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    PlistValue root = parseValue(top, 0);
    const PlistValue* frames = root.find("frames");
    if (!frames || frames->kind != PlistValue::Kind::Dict) {
        logWarn("sprite sheet %s: no \"frames\" dictionary", source.c_str());
        return false;
    }
    // Stays 0 when the metadata or its format entry is absent.
    int format = 0;
    if (const PlistValue* meta = root.find("metadata")) {
        if (const PlistValue* f = meta->find("format")) {
            // Checked as a double: 1e400 or NaN would not convert to int.
            double number = f->asNumber();
            // Written as a negated range so that NaN, which fails both comparisons, is refused. A
            // fraction is cut off afterwards: 2.5 counts as format 2.
            if (!(number >= 0.0 && number < 4.0)) {
                logWarn("sprite sheet %s: unsupported format %g", source.c_str(), number);
                return false;
            }
            format = int(number);
        }
    }

    const float texW = float(texture->getPixelsWide()), texH = float(texture->getPixelsHigh());
    std::vector<std::string> names;
    size_t added = 0;
    // The map yields names in sorted order, and later entries win: if frame "a" has the alias "b"
    // and a frame "b" exists too, "b" ends up as the real frame.
    for (const auto& [name, d] : frames->dict) {
        if (d.kind != PlistValue::Kind::Dict) continue;
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        bool good = true;
        // Shared by all the string fields of this frame. An optional field that cannot be read
        // falls back to a default, but an infinite or NaN number in it still rejects the frame
        // through this flag.
        bool nonFinite = false;
        std::vector<std::string> aliases;
        // Format 0 keeps each number under its own key and has no turned frames; the later formats
        // pack them into strings.
        if (format == 0) {
            float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
            good = numberOf(d.find("x"), x) && numberOf(d.find("y"), y) && numberOf(d.find("width"), w) &&
                   numberOf(d.find("height"), h);
            if (good) rect = Rect(x, y, w, h);
            if (const PlistValue* ox = d.find("offsetX")) good = good && numberOf(ox, offset.x);
            if (const PlistValue* oy = d.find("offsetY")) good = good && numberOf(oy, offset.y);
            const PlistValue *ow = d.find("originalWidth"), *oh = d.find("originalHeight");
            float originalW = 0.f, originalH = 0.f;
            // The original size counts only when both sides are given; otherwise the frame is
            // treated as untrimmed. Negative sides are accepted and made positive below.
            if (ow && oh) good = good && numberOf(ow, originalW) && numberOf(oh, originalH);
            original = (ow && oh) ? Size(std::fabs(originalW), std::fabs(originalH)) : rect.size;
        } else if (format == 1 || format == 2) {
            good = readRect(d.find("frame"), rect, nonFinite);
            if (!readPair(d.find("offset"), offset.x, offset.y, nonFinite)) offset = Vec2::ZERO;
            // Format 1 has the same fields as format 2 apart from this one; a "rotated" entry in
            // it is ignored.
            if (format == 2)
                if (const PlistValue* r = d.find("rotated")) rotated = r->asBool();
            float ow = 0.f, oh = 0.f;
            original = readPair(d.find("sourceSize"), ow, oh, nonFinite) ? Size(std::fabs(ow), std::fabs(oh))
                                                                         : rect.size;
        } else {
            float w = 0.f, h = 0.f;
            good = readRect(d.find("textureRect"), rect, nonFinite);
            if (!readPair(d.find("spriteOffset"), offset.x, offset.y, nonFinite)) offset = Vec2::ZERO;
            if (const PlistValue* r = d.find("textureRotated")) rotated = r->asBool();
            original = readPair(d.find("spriteSourceSize"), w, h, nonFinite)
                           ? Size(std::fabs(w), std::fabs(h))
                           : rect.size;
            if (const PlistValue* a = d.find("aliases"))
                for (const auto& alias : a->array)
                    if (alias.kind == PlistValue::Kind::String && !alias.text.empty())
                        aliases.push_back(alias.text);
        }
        // The frame must lie inside the sheet (turned frames occupy height × width).
        float usedW = rotated ? rect.size.height : rect.size.width;
        // A 40x20 picture stored turned at x = 100 covers 20 pixels across, so it fits a sheet 128
        // wide, where 40 across would not. The test below allows half a pixel of excess at the
        // right and bottom edges.
        float usedH = rotated ? rect.size.width : rect.size.height;
        // Stated as what must hold, so that a NaN anywhere fails it.
        good = good && !nonFinite && rect.origin.x >= 0.f && rect.origin.y >= 0.f && rect.size.width > 0.f &&
               rect.size.height > 0.f && rect.origin.x + usedW <= texW + 0.5f &&
               rect.origin.y + usedH <= texH + 0.5f && std::isfinite(offset.x) && std::isfinite(offset.y);
        if (!good) {
            logWarn("sprite sheet %s: frame \"%s\" skipped (missing, non-finite or out-of-sheet rectangle)",
                    source.c_str(), name.c_str());
            continue;
        }
        // A zero original size would leave nothing to place the trimmed rectangle in, so the
        // frame's own size stands in.
        if (original.width <= 0.f || original.height <= 0.f) original = rect.size;
        // Never null here, since the texture was checked on entry.
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        frames_[name] = frame;
        names.push_back(name);
        for (const auto& alias : aliases) {
            // Aliases share the one frame object, so a change made through any of its names shows
            // under all of them.
            frames_[alias] = frame;
            names.push_back(alias);
        }
        ++added;
    }
    // Returns before anything is recorded, so a sheet without usable frames does not count as
    // loaded and can be tried again.
    if (added == 0) {
        logWarn("sprite sheet %s: no usable frames", source.c_str());
        return false;
    }
    if (!sourceName.empty()) {
        auto& known = framesOfFile_[sourceName];
        // Appends rather than replaces, so content added twice under one source name can still be
        // removed completely.
        known.insert(known.end(), names.begin(), names.end());
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return !plist.empty() && framesOfFile_.count(plist) > 0;
}

// The frame spans the whole picture. It is not entered in framesOfFile_, as it comes from no
// plist.
SpriteFrame* SpriteFrameCache::addSpriteFrameWithImage(const std::string& file, const std::string& name) {
    SpriteFrame* frame = SpriteFrame::create(file);
    if (!frame) return nullptr;
    addSpriteFrame(frame, name.empty() ? file : name);
    return frame;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // Replaces any frame already under this name; the cache then holds its reference to the new
    // one.
    frames_[name] = frame;
}

// The result is the cache's own frame, not a copy, so changes to it reach everyone who looks it
// up; clone() gives a separate one. To test for a name without a log line, use hasSpriteFrame().
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    if (auto it = frames_.find(name); it != frames_.end()) return it->second.get();
    logOnce("missing-frame:" + name, "sprite frame not found: " + name);
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // The name stays in its plist's list in framesOfFile_, where erasing it once more later does
    // nothing.
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfFile_.find(plist);
    if (it == framesOfFile_.end()) return;
    for (const auto& name : it->second)
        frames_.erase(name);
    // Dropping the list as well lets the same plist be loaded again; it goes last because the loop
    // above still reads it through `it`.
    framesOfFile_.erase(it);
}

// Both tables are emptied together: with framesOfFile_ left filled, reloading a plist would report
// success without bringing back its frames.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    framesOfFile_.clear();
}

}  // namespace engine
