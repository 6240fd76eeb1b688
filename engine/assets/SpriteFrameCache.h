#pragma once
// Named sprite frames, mostly from sprite-sheet property lists (XML plists of formats 0–3: a
// "frames" dictionary and a "metadata" dictionary naming the sheet's texture).
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
  public:
    static SpriteFrameCache& getInstance();

    // The texture is the plist's "textureFileName" (beside the plist), else the plist's name with
    // ".png". False (with a log line) when the plist or texture is missing or malformed.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Parses a plist held in memory against `texture`.
    bool addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture,
                                        const std::string& sourceName = "");
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // A frame for a single picture, named by its path unless `name` is given.
    SpriteFrame* addSpriteFrameWithImage(const std::string& file, const std::string& name = "");
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // nullptr (logged once per name) when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) > 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

  private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> framesOfFile_;  // plist → frame names
};

}  // namespace engine
