/*
 * Runs the daily draw of a wallpaper with a character on it, as a scene with three phases: intro,
 * drawing animation and result. next() steps the phase and make() empties phaseNodes and builds
 * the nodes of the current one, while background, title and close button stay. A wallpaperIndex of
 * -1 means that no draw is made yet: makeResult then calls drawLot, which picks, records and
 * flushes. A draw saved earlier the same day goes straight to the result. A redraw is paid for in
 * the dialog, and picked and recorded before its animation, so makeResult finds it ready.
 */
#include "Classes/store/MVLotScene.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVLotAlbum.h"
#include "Classes/model/MVSaveFormat.h"
#include "Classes/shell/MVLang.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVSaveKeys.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/TouchDispatcher.h"
#include "engine/events/TouchListener.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/MessageBox.h"

namespace {

constexpr int kTextDrawing = 277;
constexpr int kTextResult = 278;
constexpr int kTextDownload = 279;
constexpr int kTextLikeIt = 280;
constexpr int kTextDeadline = 281;
constexpr int kTextRedraw = 282;
constexpr int kTextRedrawPrice = 283;
constexpr int kTextWarning = 284;
constexpr int kTextDownloadFirst = 285;
constexpr int kTextTitle = 286;
constexpr int kTextBack = 287;
constexpr int kTextDraw = 288;
constexpr int kTextSkip = 289;
constexpr int kTextNotEnoughSeeds = 352;
constexpr int kTextError = 353;
constexpr int kTextIntro = 535;

constexpr float kTextWidth = 500.f;
// Side of the square preview on screen. The character's width below is in the preview's own units,
// before the preview is scaled: over a wallpaper 640 wide the scale is 448 / 640 = 0.7, so the
// character shows 300 * 0.7 = 210 wide.
constexpr float kWallpaperHeight = 448.f;
constexpr float kCharacterWidth = 300.f;
constexpr int kMaxFrames = 100;
constexpr int kZAnimation = 5;
constexpr int kZAnimationExtra = 4;
constexpr float kZDialog = 201.f;
// Top edges of the deadline text and of the redraw button, measured up from the bottom of the
// visible area. With the gap they leave the text 385 - 280 - 8 = 97 points of height, so moving
// one of them changes how far the text has to shrink.
constexpr float kDeadlineTop = 385.f;
constexpr float kRedrawTop = 280.f;
constexpr float kGapAboveRedraw = 8.f;

const engine::Color3B kBrown{63, 28, 26};
const engine::Color4B kBrown4{63, 28, 26, 255};

// std::shuffle over the game's one random source, so a seeded run draws the same lot.
struct GameRandom {
    using result_type = uint32_t;
    // std::shuffle derives its picks from these limits, so they have to span the full range of
    // Random::next; narrower ones would skew the order.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<uint32_t>::max(); }
    result_type operator()() { return engine::Random::next(); }
};

// A number from 0 to n - 1, taking one step of the random source. n must be above zero, as the
// remainder by zero is undefined.
int randomBelow(int n) {
    return static_cast<int>(engine::Random::next() % static_cast<uint32_t>(n));
}

// Animation 1, frame 3 gives "lot/animation/01/01_03.png".
std::string animationFrame(int animation, int frame) {
    char path[64];
    std::snprintf(path, sizeof path, "lot/animation/%02d/%02d_%02d.png", animation, animation, frame);
    return path;
}

const char* const kAnimationExtra = "lot/animation/01/01_nuv.png";

// compareDayWithNow is read as "the day differs", hence the negation.
bool isToday(int64_t t) {
    return !MVUtil::compareDayWithNow(t);
}

int64_t savedDrawTime() {
    return MVSaveFormat::parseTimeStamp(engine::Store::getInstance().getString(MVSaveKey::kLotTime, "0"));
}

engine::Label* textLabel(const std::string& words, float size, float width,
                         engine::TextHAlignment align = engine::TextHAlignment::CENTER) {
    engine::Label* label = MVUIHelpers::makeLabel(words, size, kBrown4, width, align);
    return label;
}

}  // namespace

MVLotScene* MVLotScene::create() {
    return MVUIHelpers::finishCreate(new MVLotScene());
}

float MVLotScene::width() const {
    return engine::Director::getInstance().getVisibleSize().width;
}

float MVLotScene::height() const {
    return engine::Director::getInstance().getVisibleSize().height;
}

bool MVLotScene::init() {
    if (!engine::Scene::init()) return false;
    setName("MVLotScene");
    MVNativeManager::sendScreenTracking("lot");
    const float W = width();
    const float H = height();

    // Everything is laid out in the visible area; the root sits at its origin.
    auto* root = engine::Node::create();
    root->setName("lotRoot");
    root->setPosition(engine::Director::getInstance().getVisibleOrigin());
    addChild(root);

    engine::Sprite* background = MVUIHelpers::makeSprite("lot/bg.png");
    background->setName("lotBackground");
    background->setPosition(W / 2.f, H / 2.f);
    root->addChild(background);

    // The one part of the scene that make() rebuilds. Whatever must outlive a change of phase
    // belongs under the root instead, like the title and the close button, which sit at z 2 above
    // this node, or the dialog at z 10.
    phaseNodes = engine::Node::create();
    phaseNodes->setName("lotPhase");
    root->addChild(phaseNodes, 1);

    auto* close = engine::Button::create("ui/popup/close.png");
    close->setName("lotClose");
    close->setPosition(engine::Vec2(590.f, 1074.f));
    close->addClickEventListener([](engine::Ref*) {
        MVNativeManager::sendScreenTracking("game");
        engine::Director::getInstance().popScene();
    });
    root->addChild(close, 2);

    // The title keeps the game's heading face even where body texts fall back to the label font.
    const bool chinese = MVUtil::getLang() == eMVLanguageChinese;
    titleLabel = engine::Label::createWithTTF(MVUIHelpers::text(kTextTitle),
                                              chinese ? "LiHei Pro.ttf" : "MiuraLiner-Midashi.ttf",
                                              chinese ? 32.f : 40.f);
    if (titleLabel == nullptr) titleLabel = engine::Label::create();
    titleLabel->setName("lotTitle");
    titleLabel->setTextColor(kBrown4);
    titleLabel->setPosition(W / 2.f, H - 120.f);
    root->addChild(titleLabel, 2);

    // Coming back the same day shows today's draw again instead of a new one.
    if (isToday(savedDrawTime())) {
        auto& store = engine::Store::getInstance();
        phase = kResult;
        // The default of -1 makes a missing key fail the check below just as a damaged value does.
        wallpaperIndex = store.getInt(MVSaveKey::kLotBg, -1);
        drawKind = store.getInt(MVSaveKey::kLotType, -1);
        drawIndex = store.getInt(MVSaveKey::kLotChara, -1);
        showPairOverlay = store.getBool(MVSaveKey::kLotPairoAppear, false);
        // A saved draw that names no picture of the pack is made afresh rather than shown broken.
        const bool kindKnown = drawKind == kFriend || drawKind == kVegetable || drawKind == kStyle;
        if (wallpaperIndex < 0 || wallpaperIndex >= kWallpaperCount || !kindKnown || drawIndex < 0) {
            engine::logWarn("MVLotScene: today's saved draw (%d, %d, %d) is damaged; drawing again",
                            wallpaperIndex, drawKind, drawIndex);
            // The phase stays at kResult, so make() goes to makeResult, which sees the -1 and
            // draws at once, without intro or animation.
            wallpaperIndex = -1;
        }
    }
    make();
    return true;
}

void MVLotScene::setTitle(int row) {
    if (titleLabel != nullptr) titleLabel->setString(MVUIHelpers::text(row));
}

// Builds the nodes of the current phase from nothing. The old ones are removed first, so each make
// function can add its nodes under the same names and needs no cleaning up of its own.
void MVLotScene::make() {
    phaseNodes->removeAllChildren();
    if (phase <= kIntro)
        makeIntro();
    else if (phase == kDrawing)
        makeDrawing();
    else
        makeResult();
}

void MVLotScene::next() {
    // The result is the last phase. Going back from it is left to onPopupButton, which sets the
    // phase itself.
    if (phase >= kResult) return;
    phase += 1;
    make();
}

void MVLotScene::timeout(float) {
    if (phase == kDrawing) next();
}

void MVLotScene::makeIntro() {
    const float W = width();
    const float H = height();
    setTitle(kTextTitle);
    // Chosen here and kept for makeDrawing, which plays the same animation from the same place, so
    // the still picture of the intro seems to start moving.
    animationIndex = randomBelow(kAnimationCount);

    engine::Label* intro = textLabel(MVUIHelpers::text(kTextIntro), 30.f, kTextWidth);
    intro->setName("lotIntro");
    MVUIHelpers::place(intro, engine::Vec2(0.5f, 1.f), W / 2.f, H - 170.f);
    phaseNodes->addChild(intro);

    engine::Sprite* frame = MVUIHelpers::makeSprite(animationFrame(animationIndex, 0));
    frame->setName("lotAnimation");
    MVUIHelpers::place(frame, engine::Vec2(0.5f, 1.f), W / 2.f, H - 300.f);
    phaseNodes->addChild(frame, kZAnimation);
    if (animationIndex == 1) {
        engine::Sprite* extra = MVUIHelpers::makeSprite(kAnimationExtra);
        extra->setName("lotAnimationExtra");
        extra->setPosition(W / 2.f, H / 2.f - 20.f);
        phaseNodes->addChild(extra, kZAnimationExtra);
    }

    engine::Button* draw = MVUIHelpers::makeButton("ui/btn/brown_long.png", MVUIHelpers::text(kTextDraw),
                                                   30.f, [this](engine::Ref*) { next(); });
    draw->setName("lotDraw");
    MVUIHelpers::place(draw, engine::Vec2(0.5f, 1.f), W / 2.f, H - 700.f);
    phaseNodes->addChild(draw);

    // The two sentences run on as one; English wants a space between them.
    const std::string joint = MVUtil::getLang() == eMVLanguageEnglish ? " " : "";
    engine::Label* warning = textLabel(
        MVUIHelpers::text(kTextWarning) + joint + MVUIHelpers::text(kTextDownloadFirst), 30.f, kTextWidth);
    warning->setName("lotWarning");
    MVUIHelpers::place(warning, engine::Vec2(0.5f, 1.f), W / 2.f, H - 815.f);
    phaseNodes->addChild(warning);
}

void MVLotScene::makeDrawing() {
    const float W = width();
    const float H = height();
    setTitle(kTextDrawing);
    // The drawing phase ends by this timer or by the skip button, whichever comes first; both go
    // through next().
    schedule(&MVLotScene::timeout, kDrawingSeconds);

    // As many frames as the pack holds, up to 100: the first missing file ends the animation.
    auto* animation = engine::Animation::create();
    auto& files = engine::FileUtils::getInstance();
    // A gap in the numbering also ends the loop: with frames 00 to 04 and 06 in the pack, five are
    // played. At 0.1 seconds each, those five repeat every half second.
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        const std::string path = animationFrame(animationIndex, frame);
        if (!files.isFileExist(path)) break;
        animation->addSpriteFrameWithFile(path);
    }
    animation->setDelayPerUnit(0.1f);
    engine::Sprite* sprite = MVUIHelpers::makeSprite(animationFrame(animationIndex, 0));
    sprite->setName("lotAnimation");
    MVUIHelpers::place(sprite, engine::Vec2(0.5f, 1.f), W / 2.f, H - 300.f);
    phaseNodes->addChild(sprite, kZAnimation);
    // Without a single frame file there is nothing to repeat, and the sprite stays still until the
    // timer or the skip button moves on.
    if (animation->getFrameCount() > 0)
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    if (animationIndex == 1) {
        engine::Sprite* extra = MVUIHelpers::makeSprite(kAnimationExtra);
        extra->setName("lotAnimationExtra");
        extra->setPosition(W / 2.f, H / 2.f - 20.f);
        // Starts where the intro showed it and rises 50 points over exactly the time the phase
        // lasts when nobody skips.
        extra->runAction(engine::MoveBy::create(kDrawingSeconds, engine::Vec2(0.f, 50.f)));
        phaseNodes->addChild(extra, kZAnimationExtra);
    }

    auto* skip = engine::Button::create();
    skip->setName("lotSkip");
    const MVUtil::LabelFont font = MVUtil::fontForLang(30.f);
    skip->setTitleFontName(font.file);
    skip->setTitleFontSize(font.size);
    skip->setTitleText(MVUIHelpers::text(kTextSkip));
    skip->setTitleColor(kBrown);
    skip->setPosition(engine::Vec2(W / 2.f, 223.f));
    skip->addClickEventListener([this](engine::Ref*) { next(); });
    phaseNodes->addChild(skip);
    preloadResult();
}

// Loads the pictures of the coming result while the animation runs and holds them in
// resultPictures until makeResult has its sprites. This is only a head start: makeResult works out
// its own paths and makes its own sprites, so a picture that could not be loaded here does not
// stop the result from being built.
void MVLotScene::preloadResult() {
    resultPictures.clear();
    std::vector<std::string> paths;
    if (wallpaperIndex != -1) {
        paths = resultPicturePaths();  // a paid redraw: made before its animation
    } else {
        // The draw itself is made when the result shows. Its picks are looked at now and the random
        // source put back, so the result draws the very same numbers.
        const uint64_t at = engine::Random::position();
        // Fills the draw fields as a trial, without recording anything. It must make the same
        // random calls in the same order as the real draw, which is why both use pickLot.
        pickLot();
        engine::Random::setPosition(at);
        paths = resultPicturePaths();
        // Back to "no draw yet". Left filled, these fields would make makeResult skip drawLot, and
        // the day's draw would be shown but not saved.
        wallpaperIndex = drawKind = drawIndex = -1;
        showPairOverlay = false;
    }
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(path);
        if (texture == nullptr) continue;  // logged; the result shows what it can
        engine::RefPtr<engine::Texture2D> keep(texture);
        resultPictures.push_back(keep);
        // The callback holds its own reference and does not touch the scene, so it can still run
        // after resultPictures is cleared or the scene is closed.
        engine::TextureCache::getInstance().prefetch(texture, [keep] {
            // Uploaded during the animation too: the reveal's frame then only draws.
            if (engine::Renderer* renderer = engine::Director::getInstance().getRenderer())
                renderer->preload(keep.get());
        });
    }
}

// The free draw of the day. Its own flush is needed because recordDraw leaves the writing to its
// caller; a paid redraw does not come through here.
void MVLotScene::drawLot() {
    pickLot();
    recordDraw();
    engine::Store::getInstance().flush();
}

// Fills wallpaperIndex, drawKind, drawIndex and showPairOverlay from the random source and saves
// nothing. The order of the random calls is part of its behaviour: preloadResult rewinds the
// source and counts on a second run giving the same picks, so a new roll should depend on nothing
// that changes between the two.
void MVLotScene::pickLot() {
    MVGameManager* manager = MVGameManager::getInstance();
    wallpaperIndex = randomBelow(kWallpaperCount);
    const int r = randomBelow(100);
    // Out of 100 equally wide steps, 0 to 19 give a style (20%), 20 to 49 a vegetable (30%) and 50
    // to 99 a friend (50%).
    drawKind = r <= 19 ? kStyle : (r <= 49 ? kVegetable : kFriend);
    showPairOverlay = false;
    if (drawKind == kStyle) {
        // The highest unlocked level is included: with level 3 unlocked, randomBelow(4) gives 0 to
        // 3. A negative level counts as 0, which keeps the argument at 1 or more.
        drawIndex = randomBelow(std::max(0, manager->getUnlockedPlayerVisualLv()) + 1);
    } else if (drawKind == kFriend) {
        std::vector<MVPartyData> hired = manager->getPartyList(false);
        if (hired.empty()) {
            // With nobody to choose from, the first friend stands in: index 0 is picture 01.
            drawIndex = 0;
        } else {
            GameRandom random;
            std::shuffle(hired.begin(), hired.end(), random);
            // Friends are stored one below their id, and characterPath adds the one back: id 5 is
            // saved as 4 and shown as "chara/detail/05_a_00.png". Enemies below keep their id
            // unchanged.
            drawIndex = std::max(0, hired.front().id - 1);
        }
        showPairOverlay = randomBelow(100) <= 49;
    } else {
        std::vector<MVEnemyData> met = manager->getEnemyList(false);
        if (met.empty()) {
            drawIndex = 0;
        } else {
            GameRandom random;
            std::shuffle(met.begin(), met.end(), random);
            drawIndex = std::max(0, met.front().id);
        }
        showPairOverlay = randomBelow(100) <= 49;
    }
}

// Puts the current draw into the store: the fields that init reads back, the time that marks it as
// today's, and its place in the album. Called after pickLot, since it saves the fields as they
// stand.
void MVLotScene::recordDraw() {
    auto& store = engine::Store::getInstance();
    store.setInt(MVSaveKey::kLotBg, wallpaperIndex);
    store.setInt(MVSaveKey::kLotChara, drawIndex);
    store.setInt(MVSaveKey::kLotType, drawKind);
    store.setBool(MVSaveKey::kLotPairoAppear, showPairOverlay);
    store.setString(MVSaveKey::kLotTime, MVSaveFormat::formatTimeStamp(engine::Clock::now()));

    // The whole album is loaded, changed and put back, so the flags of earlier draws are kept. A
    // draw the album has no place for is logged and still saved as today's draw.
    MVLotAlbum album = MVLotAlbum::load();
    const int list = drawKind == kStyle ? MVLotAlbum::kStyles
                                        : (drawKind == kFriend ? MVLotAlbum::kFriends : MVLotAlbum::kEnemies);
    if (!album.setFlag(list, drawIndex, wallpaperIndex))
        engine::logWarn("MVLotScene: the album has no place for entry %d of list %d", drawIndex, list);
    // Not flushed: the caller writes the draw in one go with whatever it was paid with.
    store.setData(MVSaveKey::kLotAlbum, album.toData());
    engine::logInfo("MVLotScene: drew background %d, kind %d, index %d, overlay %d", wallpaperIndex, drawKind,
                    drawIndex, showPairOverlay ? 1 : 0);
}

std::string MVLotScene::wallpaperPath() const {
    char path[48];
    std::snprintf(path, sizeof path, "lot/wallpaper/%02d.png", wallpaperIndex);
    return path;
}

// The order is fixed: wallpaper, character, pair. makeResult takes the pair by its index 2, and an
// empty string there means no overlay, which preloadResult skips. The player's level is read at
// each call and not saved with the draw, so the same draw shown later in the day uses the level of
// that moment.
std::vector<std::string> MVLotScene::resultPicturePaths() const {
    std::string pair;
    if (showPairOverlay) {
        char path[32];
        std::snprintf(path, sizeof path, "lot/%02d.png", MVGameManager::getInstance()->getPlayerVisualLv());
        pair = path;
    }
    return {wallpaperPath(), characterPath(), pair};
}

std::string MVLotScene::characterPath() const {
    char path[64];
    if (drawKind == kVegetable) {
        std::snprintf(path, sizeof path, "enemy/%02d/enemy_%02d_ko_full.png", drawIndex, drawIndex);
        // The full picture is preferred where the pack has one. For index 7 that is
        // "enemy/07/enemy_07_ko_full.png", else "enemy/07/enemy_07_ko_.png", whose presence is not
        // checked here.
        if (engine::FileUtils::getInstance().isFileExist(path)) return path;
        std::snprintf(path, sizeof path, "enemy/%02d/enemy_%02d_ko_.png", drawIndex, drawIndex);
    } else if (drawKind == kStyle) {
        std::snprintf(path, sizeof path, "chara/detail/00_%d_a_00.png", drawIndex);
    } else {
        std::snprintf(path, sizeof path, "chara/detail/%02d_a_00.png", drawIndex + 1);
    }
    return path;
}

void MVLotScene::makeResult() {
    const float W = width();
    const float H = height();
    // Cancelled also when the skip button came first. A timer left running could fire during the
    // animation of a later redraw, where the phase is kDrawing again, and cut it short.
    unschedule(&MVLotScene::timeout);
    if (wallpaperIndex == -1) drawLot();
    const std::string wallpaper = wallpaperPath();
    const std::string character = characterPath();
    setTitle(kTextResult);

    // The square of the portrait wallpaper a phone's home screen shows, a little above its middle.
    engine::Sprite* preview = MVUIHelpers::makeSprite(wallpaper);
    preview->setName("lotWallpaper");
    const engine::Size full = preview->getContentSize();
    const float w = full.width;
    // A picture without size would make the scale below a division by zero, so it is left as it
    // is.
    if (w > 0.f && full.height > 0.f) {
        // For a wallpaper of 640 by 1136 the square starts at (1136 - 640) / 2 - 128 = 120 from
        // the top and is 640 wide and high. The height must be at least the width plus 256, or the
        // start falls below zero.
        preview->setTextureRect(engine::Rect(0.f, (full.height - w) / 2.f - 128.f, w, w));
        preview->setScale(kWallpaperHeight / w);
    }
    MVUIHelpers::place(preview, engine::Vec2(0.5f, 1.f), W / 2.f, H - 166.f);
    phaseNodes->addChild(preview);

    if (showPairOverlay) {
        engine::Sprite* pair = MVUIHelpers::makeSprite(resultPicturePaths()[2]);
        pair->setName("lotPair");
        // Positions inside the preview are in wallpaper units, with w / 2 as the middle of the
        // square. The pair sits 80 units lower than the character and is added before it.
        pair->setPosition(w / 2.f, w / 2.f - 128.f);
        preview->addChild(pair);
    }
    engine::Sprite* chara = MVUIHelpers::makeSprite(character);
    chara->setName("lotCharacter");
    if (chara->getContentSize().width > 0.f) chara->setScale(kCharacterWidth / chara->getContentSize().width);
    chara->setPosition(w / 2.f, w / 2.f - 48.f);
    preview->addChild(chara);

    const bool overlay = showPairOverlay;
    engine::Button* download = MVUIHelpers::makeButton(
        "ui/btn/red_long.png", MVUIHelpers::text(kTextDownload), 30.f,
        [wallpaper, character, overlay](engine::Ref*) { MVUtil::downloadWP(wallpaper, character, overlay); });
    download->setName("lotDownload");
    MVUIHelpers::place(download, engine::Vec2(0.5f, 1.f), W / 2.f, H - 650.f);
    phaseNodes->addChild(download);

    // English has no first line (text 280 is empty) and starts with the deadline. The two lines must
    // end above the redraw button, so a long translation gets a smaller size rather than overlap it.
    const std::string likeIt = MVLang::lang(kTextLikeIt);  // empty in English by design: no warning
    engine::Label* deadline =
        textLabel((likeIt.empty() ? "" : likeIt + "\n") + MVUIHelpers::text(kTextDeadline), 30.f,
                  download->getContentSize().width, engine::TextHAlignment::LEFT);
    deadline->setName("lotDeadline");
    MVUIHelpers::fitWrappedText(deadline, kDeadlineTop - kRedrawTop - kGapAboveRedraw, 16.f);
    MVUIHelpers::place(deadline, engine::Vec2(0.5f, 1.f), W / 2.f, kDeadlineTop);
    phaseNodes->addChild(deadline);

    engine::Button* again = MVUIHelpers::makeButton("ui/btn/brown_long.png", MVUIHelpers::text(kTextRedraw),
                                                    30.f, [this](engine::Ref*) { openPopup(); });
    again->setName("lotAgain");
    MVUIHelpers::place(again, engine::Vec2(0.5f, 1.f), W / 2.f, kRedrawTop);
    phaseNodes->addChild(again);
    resultPictures.clear();  // the sprites hold what they show now
}

void MVLotScene::openPopup() {
    // dialogNodes doubles as the mark that the dialog is open, so a second tap on the redraw
    // button does not stack another one.
    if (dialogNodes != nullptr) return;
    const float W = width();
    const float H = height();
    auto* root = getChildByName("lotRoot");
    dialogNodes = engine::Node::create();
    dialogNodes->setName("lotDialog");
    root->addChild(dialogNodes, 10);

    // The dark layer claims every touch, so nothing of the result answers while the dialog is open.
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200), W, H);
    shade->setName("lotShade");
    auto* blocker = engine::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::TouchDispatcher::getInstance().addEventListenerWithSceneGraphPriority(blocker, shade);
    dialogNodes->addChild(shade);

    engine::Scale9Sprite* box = engine::Scale9Sprite::create(
        "ui/popup/bg.png", engine::Rect(0.f, 0.f, 600.f, 300.f), engine::Rect(100.f, 100.f, 100.f, 100.f));
    if (box == nullptr) box = engine::Scale9Sprite::create();
    box->setName("lotDialogPanel");
    box->setGlobalZOrder(kZDialog);
    dialogNodes->addChild(box);

    const float panelWidth = 600.f;
    engine::Button* back = MVUIHelpers::makeButton("ui/btn/brown.png", MVUIHelpers::text(kTextBack), 30.f,
                                                   [this](engine::Ref*) { onPopupButton(0); });
    back->setName("lotDialogBack");
    back->setTag(0);
    // 166 and 434 both lie 134 from the middle of the 600 wide panel.
    MVUIHelpers::place(back, engine::Vec2(0.5f, 0.f), 166.f, 50.f);
    box->addChild(back);
    engine::Button* draw = MVUIHelpers::makeButton("ui/btn/red.png", MVUIHelpers::text(kTextDraw), 30.f,
                                                   [this](engine::Ref*) { onPopupButton(1); });
    draw->setName("lotDialogDraw");
    draw->setTag(1);
    MVUIHelpers::place(draw, engine::Vec2(0.5f, 0.f), 434.f, 50.f);
    box->addChild(draw);

    engine::Sprite* witch = MVUIHelpers::makeSprite("chara/witch_detail.png");
    witch->setName("lotDialogWitch");
    MVUIHelpers::place(witch, engine::Vec2(0.5f, 0.f), panelWidth / 2.f, 160.f);
    box->addChild(witch);
    // top is the height filled so far. The box is laid out from its bottom edge upwards because
    // the height of the wrapped texts is not known beforehand. With a witch 200 high, a warning of
    // 80 and a price of 50, it goes 360, 460, 530, and the box becomes 580 high.
    float top = 160.f + witch->getContentSize().height;

    engine::Label* warning = textLabel(
        MVUIHelpers::text(kTextWarning) + "\n" + MVUIHelpers::text(kTextDownloadFirst), 30.f, kTextWidth);
    warning->setName("lotDialogWarning");
    MVUIHelpers::place(warning, engine::Vec2(0.5f, 0.f), panelWidth / 2.f, top + 20.f);
    box->addChild(warning);
    top += 20.f + warning->getContentSize().height;

    engine::Label* price = textLabel(MVUIHelpers::text(kTextRedrawPrice), 45.f, kTextWidth);
    price->setName("lotDialogPrice");
    MVUIHelpers::place(price, engine::Vec2(0.5f, 0.f), panelWidth / 2.f, top + 20.f);
    box->addChild(price);
    top += 20.f + price->getContentSize().height;

    box->setContentSize(engine::Size(panelWidth, top + 50.f));
    box->setPosition(W / 2.f, H / 2.f);
    MVUIHelpers::addCloseButton(box, [this](engine::Ref*) { closePopup(); })->setName("lotDialogClose");

    // The balance the redraw is paid from.
    engine::Sprite* balance = MVUIHelpers::makeSprite("ui/status/bg.png");
    balance->setName("lotSeedBox");
    MVUIHelpers::place(balance, engine::Vec2(1.f, 1.f), W - 10.f, H - 20.f);
    dialogNodes->addChild(balance);
    const engine::Size boxSize = balance->getContentSize();
    char seeds[48];
    // The balance in full digits, not in the short form with a unit, as it stood when the dialog
    // opened. Past 47 characters snprintf cuts it rather than overrun the buffer.
    std::snprintf(seeds, sizeof seeds, "%.0f", MVGameManager::getInstance()->gold);
    engine::Label* amount = textLabel(seeds, 20.f, 0.f);
    amount->setName("lotSeedCount");
    MVUIHelpers::place(amount, engine::Vec2(1.f, 0.5f), boxSize.width - 20.f, boxSize.height / 2.f + 3.f);
    balance->addChild(amount);
    engine::Sprite* icon = MVUIHelpers::makeSprite("ui/status/seed.png");
    icon->setPosition(25.f, boxSize.height / 2.f + 3.f);
    balance->addChild(icon);
}

// The pointer has to be cleared along with the node: openPopup takes any other value for an open
// dialog and would refuse to open again.
void MVLotScene::closePopup() {
    if (dialogNodes == nullptr) return;
    dialogNodes->removeFromParent();
    dialogNodes = nullptr;
}

// Tag 0 is the back button and 1 the paid draw. Without enough seeds a message is shown, nothing
// is changed and the dialog stays open.
void MVLotScene::onPopupButton(int tag) {
    if (tag == 0) {
        closePopup();
        return;
    }
    MVGameManager* manager = MVGameManager::getInstance();
    if (manager->gold < kRedrawPrice) {
        engine::MessageBox::show(MVUIHelpers::text(kTextNotEnoughSeeds), MVUIHelpers::text(kTextError));
        return;
    }
    // The new draw is made and saved with the payment, in the same flush; the animation only
    // shows it, so leaving during it (or a kill) keeps both.
    phase = kDrawing;
    animationIndex = randomBelow(kAnimationCount);
    // Leaves wallpaperIndex at 0 or above, so preloadResult loads this very draw and makeResult
    // shows it without drawing a second time.
    pickLot();
    recordDraw();
    manager->addGold(-kRedrawPrice);  // the balance was checked above; this flush writes the draw too
    make();
    closePopup();
}

// True while the draw is the scene on show; one covered by another scene does not count. With no
// running scene the cast gives null and the answer is false.
bool MVLotScene::isRunning() {
    return dynamic_cast<MVLotScene*>(engine::Director::getInstance().getRunningScene()) != nullptr;
}

void MVLotScene::pushNew() {
    MVLotScene* scene = create();
    if (scene == nullptr) {
        engine::logError("MVLotScene: the daily-draw scene could not be built");
        return;
    }
    // Pushed on top of the current scene rather than replacing it, because the close button pops
    // back to what lies beneath.
    engine::Director::getInstance().pushScene(scene);
}
