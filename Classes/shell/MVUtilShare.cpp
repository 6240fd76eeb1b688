// Sharing: the picture composed for a share and the wrappers around the host's share sheet.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Classes/shell/Host.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVServiceHooks.h"
#include "Classes/shell/MVUtil.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

#ifndef GLIMMORA_SHARE_LINK
// A build may define its own link; it must convert to std::string, as getShareLink returns it that
// way.
#define GLIMMORA_SHARE_LINK "https://glimmora.example/app"
#endif

using glimmora::callHost;
using glimmora::Host;

namespace {

// These numbers are also the kinds that the shareName hook takes: getShareImage passes its type on
// unchanged, so the two must stay in step.
constexpr int kShareTypeField = 0;
constexpr int kShareTypeFriend = 1;
constexpr int kShareTypeVegetable = 2;

// Row numbers in MVLang's table. They must follow their texts if rows are inserted or moved, since
// a wrong row inside the table shows another text without a warning.
constexpr int kTextJoinedParty = 393;
constexpr int kTextHarvested = 394;

// Character pictures on a share card never exceed this many points on their longer side.
constexpr float kFittedSide = 250.f;
const engine::Color4B kShareTextColor(63, 28, 26, 255);

// The fallback size when the card's background is missing: the design area.
constexpr int kFallbackWidth = 640;
constexpr int kFallbackHeight = 1136;

// Patterns name the id once or twice ("enemy/%02d/enemy_%02d_ko_.png"); an unused extra argument
// is allowed by printf.
std::string formatPath(const char* pattern, int value) {
    // The longest pattern here, the vegetable's, needs at most 43 characters even with two
    // 11-character ints. Value 7 gives "enemy/07/enemy_07_ko_.png".
    char path[96];
    std::snprintf(path, sizeof path, pattern, value, value);
    return path;
}

// The field card's name plate: one line, ending this far from the left, this high.
constexpr float kPlateRight = 428.f;
constexpr float kPlateHeight = 56.f;

// A field's name as the world map sets it, on two lines, joined into one: a blank between Latin
// words, nothing between Japanese ones.
std::string oneLine(std::string name) {
    // The search resumes at the replaced spot, so a break that moves up into it after a removal is
    // still found.
    for (size_t at = name.find('\n'); at != std::string::npos; at = name.find('\n', at)) {
        // In UTF-8 a byte below 0x80 is a whole ASCII character, while the last byte of a longer
        // one is 0x80 or more. The cast matters where char is signed. "Green\nField" becomes
        // "Green Field"; a break at the very start is just removed.
        const bool latin = at > 0 && static_cast<unsigned char>(name[at - 1]) < 0x80;
        name.replace(at, 1, latin ? " " : "");
    }
    return name;
}

// Draws the layers of one share picture onto target, later ones over earlier ones. It does not own
// target, and its methods may be called only between beginWithClear and end.
struct Card {
    engine::RenderTexture* target;
    float width;
    float height;

    // A missing picture leaves its layer out; the card is still written.
    void picture(const std::string& file, bool fitted) {
        engine::Sprite* sprite = engine::Sprite::create(file);
        if (sprite == nullptr) {
            engine::logWarn("MVUtil::getShareImage: %s is missing; that layer is left out", file.c_str());
            return;
        }
        if (fitted) {
            const engine::Size size = sprite->getContentSize();
            // Scaling by the longer side keeps the proportions: 500 x 400 is scaled by 0.5 to 250
            // x 200. Smaller pictures are not enlarged.
            const float side = std::max(size.width, size.height);
            if (side > kFittedSide) sprite->setScale(kFittedSide / side);
        }
        sprite->setPosition(width / 2, height / 2);
        target->render(sprite);
    }

    void text(const std::string& words, float size, const engine::Vec2& at, const engine::Vec2& anchor,
              float maxWidth = 0.f, float maxHeight = 0.f) {
        // The language rule applies before any fitting, so size 50 is already 40 for Chinese when
        // the label is measured.
        const MVUtil::LabelFont font = MVUtil::fontForLang(size);
        engine::Label* label = engine::Label::createWithTTF(words, font.file, font.size);
        if (label == nullptr) {
            engine::logWarn("MVUtil::getShareImage: cannot make the label \"%s\"", words.c_str());
            return;
        }
        label->setTextColor(kShareTextColor);
        const engine::Size box = label->getContentSize();
        // Takes the smaller of the two ratios so that the text fits both limits undistorted, and
        // never goes above 1. A limit of 0 means none. With a width limit of 344, a label 430 wide
        // is scaled by 0.8.
        float scale = 1.f;
        if (maxWidth > 0.f && box.width > maxWidth) scale = std::min(scale, maxWidth / box.width);
        if (maxHeight > 0.f && box.height > maxHeight) scale = std::min(scale, maxHeight / box.height);
        label->setScale(scale);
        // The anchor is the point of the label that lands on `at`: (0, 0.5) starts the text there,
        // (0.5, 0.5) centres it.
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        target->render(label);
    }
};

}  // namespace

bool MVUtil::canShare(int target) {
    bool possible = false;
    // As in canShowVideoAds, a call that fails counts as a no.
    if (!callHost([&](Host& host) { return host.canShare(target, possible); })) return false;
    return possible;
}

std::string MVUtil::getShareLink() {
    return GLIMMORA_SHARE_LINK;
}

void MVUtil::share(int target, const std::string& text, const std::string& imagePath) {
    const std::string message = text + " " + getShareLink();
    engine::logInfo("MVUtil::share to %d: %s (%s)", target, message.c_str(), imagePath.c_str());
    callHost([&](Host& host) { return host.share(target, message, imagePath); });
}

void MVUtil::shareTwitter(const std::string& text, const std::string& imagePath) {
    share(0, text, imagePath);
}

std::string MVUtil::getShareType(int target) {
    static const char* const names[] = {"Twitter", "Facebook", "Line"};
    if (target < 0 || target > 2) return "";
    // The order of the names is the numbering of the targets, and the check above keeps the index
    // inside the list.
    return names[target];
}

// Draws the layers into an off-screen texture, closes it, then saves it. The event is raised only
// from the save's callback, so the early return on a failed texture leaves just an error in the
// log.
void MVUtil::getShareImage(int type, int value, std::function<void(const std::string&)> completion) {
    (void)completion;  // callers listen to "mv_event_save_shareimage" instead

    // The reference is held to the end of the method, because the sprite is measured here and
    // drawn only after the texture exists.
    engine::RefPtr<engine::Sprite> background = engine::Sprite::create("common/bg.jpg");
    int w = kFallbackWidth;
    int h = kFallbackHeight;
    if (background) {
        w = static_cast<int>(background->getContentSize().width);
        h = static_cast<int>(background->getContentSize().height);
    } else {
        engine::logWarn("MVUtil::getShareImage: common/bg.jpg is missing; composing on %d x %d", w, h);
    }
    engine::RenderTexture* target = engine::RenderTexture::create(w, h);
    if (target == nullptr) {
        engine::logError("MVUtil::getShareImage: cannot make a %d x %d picture", w, h);
        return;
    }
    // Same size as the texture, so positions taken from width and height follow the background
    // picture.
    Card card{target, static_cast<float>(w), static_cast<float>(h)};
    const float H = card.height;
    const engine::Vec2 middle(0.5f, 0.5f);

    // Drawing starts here and lasts until end(). The texture is cleared to full transparency,
    // which is what remains behind the layers if the background is missing.
    target->beginWithClear(0, 0, 0, 0);
    if (background) {
        background->setPosition(card.width / 2, H / 2);
        target->render(background.get());
    }
    const MVServiceHooks& game = MVServices::hooks();
    // Called only in the cases for known types, so the hook is never asked about an unknown one.
    // Without a hook the name is empty.
    auto name = [&game, type, value] { return game.shareName ? game.shareName(type, value) : std::string(); };
    switch (type) {
        case kShareTypeField:
            card.picture(formatPath("common/map/%02d.png", value), false);
            card.picture(getLangFilePath("common/map", "png"), false);
            // The text starts at x = 84 and the plate ends at 428, which leaves 344 for the name;
            // a longer one is shrunk to fit.
            card.text(oneLine(name()), 40, engine::Vec2(84, H - 120), engine::Vec2(0.f, 0.5f),
                      kPlateRight - 84.f, kPlateHeight);
            break;
        case kShareTypeFriend:
            card.picture(getLangFilePath("common/nakama", "png"), false);
            card.picture(formatPath("chara/detail/%02d_a_01.png", value), true);
            // Name and caption are centred 40 points apart and have no size limit, so a long name
            // is not shrunk here as it is on the field card.
            card.text(name(), 50, engine::Vec2(card.width / 2, H - 106), middle);
            card.text(MVLang::lang(kTextJoinedParty), 30, engine::Vec2(card.width / 2, H - 146), middle);
            break;
        case kShareTypeVegetable:
            card.picture(getLangFilePath("common/yasai", "png"), false);
            card.picture(formatPath("enemy/%02d/enemy_%02d_ko_.png", value), true);
            card.text(name(), 50, engine::Vec2(card.width / 2, H - 106), middle);
            card.text(MVLang::lang(kTextHarvested), 30, engine::Vec2(card.width / 2, H - 146), middle);
            break;
        // An unknown type does not stop the work: the background alone is still saved.
        default:
            engine::logWarn("MVUtil::getShareImage: unknown picture type %d; only the background is drawn",
                            type);
            break;
    }
    // Closes the drawing begun by beginWithClear, and must come before the save, which needs the
    // finished picture.
    target->end();

    const bool started = target->saveToFile(
        "tmp.png", engine::Image::Format::PNG, true, [](engine::RenderTexture*, const std::string& fullPath) {
            // The event carries a pointer to a non-const string, hence the copy. It dies when this
            // callback returns, so a listener that needs the path later must copy it.
            std::string path = fullPath;
            engine::EventDispatcher::getInstance().dispatchCustomEvent(MVEvent::kSaveShareImage, &path);
        });
    if (!started) engine::logError("MVUtil::getShareImage: tmp.png could not be written");
}
