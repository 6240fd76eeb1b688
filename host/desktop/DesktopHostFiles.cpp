// The desktop host's shares and wallpapers, written as files into the data directory.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Classes/boot/MVNativeBridge.h"
#include "Classes/shell/MVEventNames.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "host/desktop/DesktopHost.h"

namespace glimmora {

namespace fs = std::filesystem;

namespace {

const char* const kTargetNames[] = {"twitter", "facebook", "line"};
constexpr int kTwitter = 0;

bool isShareTarget(int target) {
    return target >= 0 && target <= 2;
}

// The next free number for "<prefix>-NNNN..." in `folder`, so earlier files are never overwritten.
int nextNumber(const fs::path& folder, const std::string& prefix) {
    int highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix + "-", 0) != 0) continue;
        highest = std::max(highest, std::atoi(name.c_str() + prefix.size() + 1));
    }
    return highest + 1;
}

std::string numbered(const std::string& prefix, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", number);
    return prefix + "-" + text;
}

// A picture named the way the game names assets (relative, through the search paths) or by a full
// path (the share picture in the writable directory).
bool loadPicture(const std::string& name, engine::Image& image) {
    const std::string full = engine::FileUtils::getInstance().fullPathForFilename(name);
    if (full.empty() || !image.initWithFile(full)) {
        engine::logWarn("DesktopHost: picture %s cannot be loaded", name.c_str());
        return false;
    }
    return true;
}

// Draws `picture` scaled by `scale` with its centre at (cx, cy), pixels from the top-left.
void drawCentered(SDL_Surface* canvas, const engine::Image& picture, float scale, float cx, float cy) {
    SDL_Surface* source = picture.getSurface();
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    const int w = std::max(1, static_cast<int>(static_cast<float>(source->w) * scale + 0.5f));
    const int h = std::max(1, static_cast<int>(static_cast<float>(source->h) * scale + 0.5f));
    SDL_Rect where{static_cast<int>(cx - static_cast<float>(w) / 2.f),
                   static_cast<int>(cy - static_cast<float>(h) / 2.f), w, h};
    if (SDL_BlitScaled(source, nullptr, canvas, &where) != 0)
        engine::logWarn("DesktopHost: cannot draw a wallpaper layer: %s", SDL_GetError());
}

}  // namespace

bool DesktopHost::canShare(int target, bool& result) {
    result = isShareTarget(target);
    return true;
}

bool DesktopHost::share(int target, const std::string& text, const std::string& imagePath) {
    if (!isShareTarget(target)) {
        engine::logWarn("DesktopHost: share target %d does not exist; nothing is shared", target);
        return true;
    }
    const fs::path folder = path("shares");
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string base = numbered("share", nextNumber(folder, "share")) + "-" + kTargetNames[target];
    const std::string textFile = (folder / (base + ".txt")).string();
    if (!engine::FileUtils::getInstance().writeStringToFile(text + "\n", textFile)) {
        // The player's share sheet could not even open: no completion follows.
        engine::logWarn("DesktopHost: cannot write %s; share abandoned", textFile.c_str());
        return true;
    }
    if (!imagePath.empty()) {
        fs::copy_file(imagePath, folder / (base + ".png"), fs::copy_options::overwrite_existing, ec);
        if (ec)
            engine::logWarn("DesktopHost: share picture %s not copied: %s", imagePath.c_str(),
                            ec.message().c_str());
    }
    engine::logInfo("DesktopHost: shared to %s as %s", kTargetNames[target], textFile.c_str());
    bridge::callCustomEvent(MVEvent::kShare);
    // A phone's tweet sheet also answers a finished tweet with the free-seed bonus; the game hears
    // it only while its reward share waits for one.
    if (target == kTwitter) bridge::callCustomEvent(MVEvent::kShareBonusGet);
    return true;
}

bool DesktopHost::downloadWp(const std::string& backgroundPath, const std::string& characterPath,
                             const std::string* overlayPath) {
    engine::Image background;
    if (!loadPicture(backgroundPath, background)) {
        engine::logWarn("DesktopHost: no wallpaper without its background %s", backgroundPath.c_str());
        return true;
    }
    SDL_Surface* source = background.getSurface();
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, source->w, source->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (canvas == nullptr) {
        engine::logWarn("DesktopHost: cannot make the wallpaper: %s", SDL_GetError());
        return true;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, canvas, nullptr);
    const float w = static_cast<float>(canvas->w);
    const float h = static_cast<float>(canvas->h);

    // Laid out as the daily draw previews it: the pair in the middle, the character 300 pixels
    // wide a little above it.
    engine::Image overlay;
    if (overlayPath != nullptr && loadPicture(*overlayPath, overlay))
        drawCentered(canvas, overlay, 1.f, w / 2, h / 2);
    engine::Image character;
    if (loadPicture(characterPath, character)) {
        const float scale = 300.f / static_cast<float>(std::max(1, character.getWidth()));
        drawCentered(canvas, character, scale, w / 2, h / 2 - 80.f);
    }

    engine::Image wallpaper;
    wallpaper.initWithSurface(canvas);  // takes the surface
    const fs::path folder = path("wallpapers");
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string file =
        (folder / (numbered("wallpaper", nextNumber(folder, "wallpaper")) + ".png")).string();
    if (wallpaper.saveToFile(file, engine::Image::Format::PNG))
        engine::logInfo("DesktopHost: wallpaper saved as %s", file.c_str());
    return true;
}

}  // namespace glimmora
