/*
 * Builds a scrolling page of shortcuts, promoted apps, an about section, a notice and banners
 * under a fixed navigation bar, and sends its taps to popups, the daily draw or the browser.
 * init() lays everything out once: each section builder takes the current y, adds its nodes and
 * returns the y where the next section starts, and the last y gives the scroll height. The app and
 * banner pages are built only when promotion settings exist, and timers turn them. Buttons inside
 * the scrolling page ask tapsIgnored() first, which relies on state kept by update().
 */
#include "Classes/store/MVOtherScene.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "Classes/model/MVGameManager.h"
#include "Classes/services/MVAdFunc.h"
#include "Classes/shell/Glimmora.h"
#include "Classes/shell/MVNativeManager.h"
#include "Classes/shell/MVUtil.h"
#include "Classes/shell/NativeManager.h"
#include "Classes/store/MVLotScene.h"
#include "Classes/store/MVPopupSetting.h"
#include "Classes/ui/MVPopupReview.h"
#include "Classes/ui/MVUIHelpers.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/ui/Button.h"

// The maker's pages (build settings).
#ifndef GLIMMORA_HELP_URL
#define GLIMMORA_HELP_URL "https://glimmora.example/help"
#endif
#ifndef GLIMMORA_BLOG_URL
// An override has to be an http or https address like the default, because openLink() refuses
// anything else and the button would then do nothing but log a warning.
#define GLIMMORA_BLOG_URL "https://glimmora.example/blog"
#endif
#ifndef GLIMMORA_FACEBOOK_URL
#define GLIMMORA_FACEBOOK_URL "https://glimmora.example/facebook"
#endif
#ifndef GLIMMORA_TWITTER_URL
#define GLIMMORA_TWITTER_URL "https://glimmora.example/twitter"
#endif
// The licensor's notice under the about section (a build setting like the pages above). It stays in
// English in every language, as such notices usually do.
#ifndef GLIMMORA_LICENSOR_NOTICE
#define GLIMMORA_LICENSOR_NOTICE \
    "Glimmora \u00a9 2026 the Glimmora developers.\nFonts: Noto Sans CJK (SIL Open Font License 1.1)."
#endif

using engine::Vec2;
using MVUIHelpers::place;

namespace {

// Row numbers handed to MVUIHelpers::text() or, for the title, to makeNavigationBar().
constexpr int kTextTitle = 354;
constexpr int kTextSettings = 257;
constexpr int kTextRate = 262;
constexpr int kTextApps = 263;
constexpr int kTextAbout = 264;
constexpr int kTextBlog = 265;
constexpr int kTextDraw = 286;
// Every section centres itself on this width, and it is also the width of the scroll content; the
// viewport takes the visible width instead.
constexpr float kWidth = 640.f;
// Centred in 640, an app page leaves (640 − 600) / 2 = 20 on each side; a banner page leaves 28.
constexpr float kAppsPageWidth = 600.f;
constexpr float kAppsPageHeight = 200.f;
constexpr float kBannerWidth = 584.f;
constexpr float kBannerHeight = 184.f;
// Above the navigation bar (2) and the scroll view (0), so a popup covers both.
constexpr int kZPopup = 300;

// No separator is inserted, so getWritablePath() has to end with one.
std::string writableFile(const std::string& name) {
    return engine::FileUtils::getInstance().getWritablePath() + name;
}

bool fileExists(const std::string& path) {
    // The error_code overload reports failure instead of throwing, so an unreadable path simply
    // counts as no file. A directory of that name is no file either.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

engine::Button* makeShortcut(const std::string& normal, const std::string& pressed, int textRow,
                             const char* name) {
    auto* button = engine::Button::create(normal, pressed);
    button->setName(name);
    engine::Label* label = MVUIHelpers::makeLabel(MVUIHelpers::text(textRow), 32.f, engine::Color3B::WHITE);
    label->setName("title");
    const engine::Size size = button->getContentSize();
    // The label is a child of the button, so its position is in the button's own coordinates and
    // half the size is the centre. The 24 taken off below keeps 12 free on each side.
    label->setPosition(size.width / 2.f, size.height / 2.f);
    MVUIHelpers::shrinkToWidth(label, size.width - 24.f);
    button->addChild(label);
    return button;
}

// A header strip with its title in the middle.
engine::Sprite* makeHeader(const std::string& picture, int textRow, const char* name) {
    // The title is limited to the picture's width minus 40, which leaves 20 at either end for a
    // long translation.
    engine::Sprite* header = MVUIHelpers::makeSprite(picture);
    header->setName(name);
    const engine::Size size = header->getContentSize();
    engine::Label* title = MVUIHelpers::makeLabel(MVUIHelpers::text(textRow), 34.f, engine::Color3B::WHITE);
    title->setName("title");
    title->setPosition(size.width / 2.f, size.height / 2.f);
    MVUIHelpers::shrinkToWidth(title, size.width - 40.f);
    header->addChild(title);
    return header;
}

// Returns a reference into `app`, valid only as long as that object. Any language other than
// Japanese or English gets the Chinese text.
const std::string& appText(const MVServerSetting::App& app) {
    switch (MVUtil::getLang()) {
        case eMVLanguageJapanese:
            return app.textJa;
        case eMVLanguageEnglish:
            return app.textEn;
        default:
            return app.textZh;
    }
}

// `text` up to kMaxAppTextWidth, and "…" when there was more. A character of three or four UTF-8
// bytes (kana, ideographs) is a wide one.
std::string shownText(const std::string& text) {
    // Width is counted in half-width columns. With a limit of 5, "abかな" reaches 1 + 1 + 2 = 4, な
    // would make it 6, and the result is "abか…". Text that exactly fills the limit is returned
    // whole, and the ellipsis itself is not counted.
    size_t width = 0;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the sequence. A stray continuation byte (0x80–0xbf)
        // counts as one, so the loop moves forward even on malformed text.
        const size_t bytes = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        width += bytes >= 3 ? 2 : 1;
        // `at` is still the start of the character that did not fit, so the cut never falls inside
        // a well-formed sequence.
        if (width > MVOtherScene::kMaxAppTextWidth) return text.substr(0, at) + "…";
        at += bytes;
    }
    return text;
}

// Next page of `n` after `c`, wrapping to the first.
void advance(engine::PageView* view) {
    if (view == nullptr) return;
    // A promotion with an empty list still creates its page view, and without the check below the
    // modulo would divide by zero. With three pages, index 2 goes to (2 + 1) % 3 = 0.
    const int n = static_cast<int>(view->getPageCount());
    if (n <= 0) return;
    view->scrollToPage((view->getCurrentPageIndex() + 1) % n);
}

}  // namespace

MVOtherScene* MVOtherScene::create() {
    return MVUIHelpers::finishCreate(new MVOtherScene());
}

MVOtherScene::~MVOtherScene() {
    // The scroll view holds this scene as its delegate; clearing it means a view that is still
    // referenced elsewhere cannot call back into a destroyed scene.
    if (scrollView != nullptr) scrollView->setDelegate(nullptr);
}

// Returns whether the address was handed to the browser. App and banner links come from the server
// settings, so the scheme is checked here, at the one place all links of this page pass through.
bool MVOtherScene::openLink(const std::string& url) {
    if (!MVServerSettingUtil::isWebUrl(url)) {
        engine::logWarn("MVOtherScene: the link \"%s\" is not an http or https address; not opened",
                        url.c_str());
        return false;
    }
    NativeManager::openBrowser(url);
    return true;
}

// The picture is found by the banner's position in the list plus a language suffix, so `index`
// must be the same one used for setting.banners. Languages other than Japanese and English share
// "_zh_rTW".
std::string MVOtherScene::bannerPicturePath(size_t index) {
    const char* suffix = "_zh_rTW";
    switch (MVUtil::getLang()) {
        case eMVLanguageJapanese:
            suffix = "_ja";
            break;
        case eMVLanguageEnglish:
            suffix = "_en";
            break;
        default:
            break;
    }
    return writableFile(MVServerSettingUtil::bannerFileName(index, suffix));
}

bool MVOtherScene::init() {
    if (!Scene::init()) return false;
    setName("MVOtherScene");
    MVNativeManager::sendScreenTracking("other");
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();

    // Has to come first: it sets naviHeight_, which the scroll view's size below depends on.
    buildNavigationBar();

    // The extra point makes the view reach slightly under the bar, so no gap can show between
    // them; the bar is drawn above it at z 2.
    scrollView = engine::ScrollView::create(engine::Size(visible.width, visible.height - naviHeight_ + 1.f));
    scrollView->setName("scroll");
    scrollView->setDirection(engine::ScrollView::Direction::Vertical);
    scrollView->setDelegate(this);
    engine::Node* container = engine::Node::create();
    container->setName("page");
    scrollView->setContainer(container);

    // Sections are laid out downwards from y = 0 in `content`, which is then lifted by the height.
    engine::Node* content = engine::Node::create();
    content->setName("content");
    // Without a promotion both page views stay unbuilt, and the null checks at the end of init()
    // then skip their timers.
    const bool promotion = MVServerSettingUtil::exists(MVServerSettingUtil::ePromotion);
    const MVServerSetting setting = MVServerSettingUtil::get(MVServerSettingUtil::ePromotion);
    float y = -24.f;
    y = buildShortcuts(content, y);
    if (promotion) y = buildApps(content, y, setting);
    y = buildAbout(content, y);
    y = buildNotice(content, y);
    if (promotion) y = buildBanners(content, y, setting);
    // y has gone negative on the way down, so −y is the length used. With y = −1500 and an ad
    // height of 100 the page is 1500 + 40 + 100 = 1640 high; the ad's share lets the last section
    // scroll clear of it. A short page is stretched to the view's height, so the backgrounds still
    // fill it.
    const float height = std::max(-y + 40.f + Glimmora::ad_height, scrollView->getViewSize().height);

    // Backgrounds, the two pictures in turn from the top down.
    engine::Node* backgrounds = engine::Node::create();
    backgrounds->setName("backgrounds");
    int n = 0;
    for (float top = height; top > 0.f; ++n) {
        engine::Sprite* bg = MVUIHelpers::makeSprite(n % 2 == 0 ? "other/bg01.png" : "other/bg02.png");
        // At least 1, so that a picture without height cannot keep the loop from ending. For a
        // page of 1640 and pictures 500 high, the tops are 1640, 1140, 640 and 140, and the fourth
        // runs past the bottom edge.
        const float h = std::max(1.f, bg->getContentSize().height);
        place(bg, Vec2::ANCHOR_TOP_LEFT, 0.f, top);
        backgrounds->addChild(bg);
        top -= h;
    }
    container->addChild(backgrounds, -1);
    // Moves the sections' y = 0 to the top edge of the page: the first one, at −24, ends up at
    // height − 24.
    content->setPosition(0.f, height);
    container->addChild(content);
    scrollView->setContentSize(engine::Size(kWidth, height));
    // The page opens at its top.
    scrollView->setContentOffset(Vec2(0.f, scrollView->minContainerOffset().y), false);
    addChild(scrollView, 0);

    if (pageviewApps != nullptr)
        schedule(&MVOtherScene::updatePageviewApps, kPageInterval, engine::REPEAT_FOREVER, kAppsFirstDelay);
    if (pageviewBanners != nullptr) schedule(&MVOtherScene::updatePageviewBanners, kPageInterval);
    // Drives update(), without which tapsIgnored() could not tell that a touch had stopped a
    // gliding page.
    scheduleUpdate();
    return true;
}

void MVOtherScene::buildNavigationBar() {
    engine::Sprite* bar = MVUIHelpers::makeNavigationBar(kTextTitle, 8.f, [this] { onClose(); });
    const engine::Size size = bar->getContentSize();
    naviHeight_ = size.height;

    auto* help = engine::Button::create("ui/btn/help.png");
    help->setName("help");
    help->setPosition(help->getContentSize().width / 2.f + 12.f, size.height / 2.f);
    // The bar does not scroll, so this button needs no tapsIgnored() check.
    help->addClickEventListener([](engine::Ref*) { openLink(GLIMMORA_HELP_URL); });
    bar->addChild(help);
    addChild(bar, 2);
}

float MVOtherScene::buildShortcuts(engine::Node* content, float top) {
    engine::Button* draw = makeShortcut("other/btn_gold.png", "other/btn_gold_on.png", kTextDraw, "draw");
    place(draw, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f, top);
    draw->addClickEventListener([this](engine::Ref*) {
        if (tapsIgnored()) return;
        MVLotScene::pushNew();
    });
    content->addChild(draw);
    top -= draw->getContentSize().height + 20.f;

    // Settings and rate share one row, 150 to either side of the centre (x = 170 and 470). `top`
    // is therefore lowered once for both, by the height of a button; the two use the same
    // pictures.
    engine::Button* settings =
        makeShortcut("other/button.png", "other/button_on.png", kTextSettings, "settings");
    place(settings, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f - 150.f, top);
    settings->addClickEventListener([this](engine::Ref*) {
        if (tapsIgnored()) return;
        MVPopupSetting* popup = MVPopupSetting::create();
        if (popup != nullptr) addChild(popup, kZPopup);
    });
    content->addChild(settings);

    engine::Button* rate = makeShortcut("other/button.png", "other/button_on.png", kTextRate, "rate");
    place(rate, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f + 150.f, top);
    rate->addClickEventListener([this](engine::Ref*) {
        if (tapsIgnored()) return;
        MVPopupReview* review = MVPopupReview::create(true);
        if (review != nullptr) addChild(review, kZPopup);
    });
    content->addChild(rate);
    return top - settings->getContentSize().height - 36.f;
}

float MVOtherScene::buildApps(engine::Node* content, float top, const MVServerSetting& setting) {
    engine::Sprite* header = makeHeader("other/img01.png", kTextApps, "appsHeader");
    place(header, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f, top);
    content->addChild(header);
    top -= header->getContentSize().height + 8.f;

    // The page view is anchored at its bottom left, hence top − 200 for its y, whereas the header
    // and the line hang from their top edge.
    pageviewApps = engine::PageView::create();
    pageviewApps->setName("apps");
    pageviewApps->setContentSize(engine::Size(kAppsPageWidth, kAppsPageHeight));
    place(pageviewApps, Vec2::ANCHOR_BOTTOM_LEFT, (kWidth - kAppsPageWidth) / 2.f, top - kAppsPageHeight);
    for (size_t i = 0; i < setting.apps.size(); ++i) {
        const MVServerSetting::App& app = setting.apps[i];
        auto* page = engine::Button::create();
        page->setName("app" + std::to_string(i));
        page->ignoreContentAdaptWithSize(true);
        page->setContentSize(engine::Size(kAppsPageWidth, kAppsPageHeight));
        // Matched to the app by list position. If the file is missing or cannot be loaded, the
        // page still gets its badge, text and link.
        const std::string picture = writableFile(MVServerSettingUtil::appFileName(i));
        if (fileExists(picture)) {
            engine::Sprite* icon = engine::Sprite::create(picture);
            if (icon != nullptr) {
                icon->setName("picture");
                const engine::Size s = icon->getContentSize();
                const float side = kAppsPageHeight - 30.f;
                // Fits the picture into a 170 square keeping its proportions: 340 × 170 gives
                // min(0.5, 1) = 0.5, while 85 × 85 is enlarged by 2. The size check avoids a
                // division by zero.
                if (s.width > 0.f && s.height > 0.f)
                    icon->setScale(std::min(side / s.width, side / s.height));
                // Centred at x = 105, the square spans 20 to 190 and stays left of the text, which
                // starts at 200.
                icon->setPosition(20.f + side / 2.f, kAppsPageHeight / 2.f);
                page->addChild(icon);
            }
        }
        // Any type other than "new" gets the recommendation badge.
        engine::Sprite* badge =
            MVUIHelpers::makeSprite(app.type == "new" ? "other/app_new.png" : "other/app_recommend.png");
        badge->setName("badge");
        place(badge, Vec2::ANCHOR_TOP_LEFT, 10.f, kAppsPageHeight - 6.f);
        page->addChild(badge);
        const float textLeft = kAppsPageHeight;
        const float textWidth = kAppsPageWidth - textLeft - 16.f;
        engine::Label* text = MVUIHelpers::makeLabel(shownText(appText(app)), 26.f, MVUIHelpers::kBrown);
        text->setName("text");
        // 600 − 200 − 16 = 384 remain beside the picture. The width is set before the fitting
        // calls because it decides where lines wrap, and so how high the text becomes.
        text->setWidth(textWidth);
        text->setHorizontalAlignment(engine::TextHAlignment::LEFT);
        place(text, Vec2::ANCHOR_MIDDLE_LEFT, textLeft, kAppsPageHeight / 2.f);
        MVUIHelpers::fitWrappedText(text, kAppsPageHeight - 20.f, 16.f);
        MVUIHelpers::shrinkToBox(text, textWidth, kAppsPageHeight - 20.f);
        page->addChild(text);
        // Copied into the listener, because `setting` is a local of init() and is gone by the time
        // the button is tapped.
        const std::string link = app.link;
        page->addClickEventListener([this, link](engine::Ref*) {
            if (tapsIgnored()) return;
            openLink(link);
        });
        pageviewApps->addPage(page);
    }
    content->addChild(pageviewApps);
    top -= kAppsPageHeight + 8.f;

    engine::Sprite* line = MVUIHelpers::makeSprite("other/line01.png");
    line->setName("appsLine");
    place(line, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f, top);
    content->addChild(line);
    return top - line->getContentSize().height - 36.f;
}

float MVOtherScene::buildAbout(engine::Node* content, float top) {
    engine::Sprite* header = makeHeader("other/about.png", kTextAbout, "about");
    place(header, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f, top);
    content->addChild(header);
    top -= header->getContentSize().height + 16.f;

    engine::Sprite* icon = MVUIHelpers::makeSprite("other/about_icon.png");
    icon->setName("aboutIcon");
    place(icon, Vec2::ANCHOR_TOP_LEFT, 40.f, top);
    content->addChild(icon);
    // The icon sets the height of the row: the three buttons are centred on its middle, and the
    // next section starts below it. Buttons taller than the icon would not push that section down.
    const float iconHeight = icon->getContentSize().height;

    auto* blog = engine::Button::create("ui/btn/brown_middle.png", "ui/btn/brown_middle_on.png");
    blog->setName("blog");
    engine::Label* blogTitle =
        MVUIHelpers::makeLabel(MVUIHelpers::text(kTextBlog), 30.f, engine::Color3B::WHITE);
    blogTitle->setName("title");
    const engine::Size blogSize = blog->getContentSize();
    blogTitle->setPosition(blogSize.width / 2.f, blogSize.height / 2.f);
    MVUIHelpers::shrinkToWidth(blogTitle, blogSize.width - 24.f);
    blog->addChild(blogTitle);
    place(blog, Vec2::ANCHOR_MIDDLE_LEFT, 190.f, top - iconHeight / 2.f);
    blog->addClickEventListener([this](engine::Ref*) {
        if (tapsIgnored()) return;
        openLink(GLIMMORA_BLOG_URL);
    });
    content->addChild(blog);

    auto* facebook = engine::Button::create("common/share_fb.png");
    facebook->setName("facebook");
    place(facebook, Vec2::ANCHOR_MIDDLE_LEFT, 450.f, top - iconHeight / 2.f);
    facebook->addClickEventListener([this](engine::Ref*) {
        if (tapsIgnored()) return;
        openLink(GLIMMORA_FACEBOOK_URL);
    });
    content->addChild(facebook);

    auto* twitter = engine::Button::create("common/share_tw.png");
    twitter->setName("twitter");
    place(twitter, Vec2::ANCHOR_MIDDLE_LEFT, 540.f, top - iconHeight / 2.f);
    twitter->addClickEventListener([this](engine::Ref*) {
        if (tapsIgnored()) return;
        openLink(GLIMMORA_TWITTER_URL);
    });
    content->addChild(twitter);
    return top - iconHeight - 36.f;
}

float MVOtherScene::buildNotice(engine::Node* content, float top) {
    constexpr float kNoticeWidth = 560.f;
    engine::Label* notice = MVUIHelpers::makeLabel(GLIMMORA_LICENSOR_NOTICE, 20.f, MVUIHelpers::kBrown);
    notice->setName("notice");
    // A height of 0 leaves the label free to grow with its wrapped lines, so the content height
    // read below covers the whole notice, however long the build setting makes it.
    notice->setDimensions(kNoticeWidth, 0.f);
    notice->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    place(notice, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f, top);
    content->addChild(notice);
    return top - notice->getContentSize().height - 36.f;
}

float MVOtherScene::buildBanners(engine::Node* content, float top, const MVServerSetting& setting) {
    engine::Sprite* bg = MVUIHelpers::makeSprite("other/bannerbg.png");
    bg->setName("bannerBg");
    place(bg, Vec2::ANCHOR_MIDDLE_TOP, kWidth / 2.f, top);
    content->addChild(bg);
    const engine::Size bgSize = bg->getContentSize();

    pageviewBanners = engine::PageView::create();
    pageviewBanners->setName("banners");
    pageviewBanners->setContentSize(engine::Size(kBannerWidth, kBannerHeight));
    // Centres the pages vertically on the background. With the background 220 high and its top at
    // −1000, the middle is −1110 and the bottom edge of the pages −1110 − 92 = −1202.
    place(pageviewBanners, Vec2::ANCHOR_BOTTOM_LEFT, (kWidth - kBannerWidth) / 2.f,
          top - bgSize.height / 2.f - kBannerHeight / 2.f);
    for (size_t i = 0; i < setting.banners.size(); ++i) {
        const std::string picture = bannerPicturePath(i);
        // A picture not downloaded leaves the button without one.
        auto* page = fileExists(picture) ? engine::Button::create(picture) : engine::Button::create();
        page->setName("banner" + std::to_string(i));
        page->ignoreContentAdaptWithSize(true);
        page->setContentSize(engine::Size(kBannerWidth, kBannerHeight));
        // A copy for the same reason as in buildApps(): the listener outlives the settings object.
        const std::string link = setting.banners[i].link;
        page->addClickEventListener([this, link](engine::Ref*) {
            if (tapsIgnored()) return;
            openLink(link);
        });
        pageviewBanners->addPage(page);
    }
    content->addChild(pageviewBanners);
    return top - bgSize.height - 36.f;
}

void MVOtherScene::scrollViewDidScroll(engine::ScrollView* view) {
    // Holds the drag state as of the latest scroll callback. tapsIgnored() asks the view directly
    // instead of reading this.
    if (view == scrollView) isDragging = view->isDragging();
}

// The flag is frozen while a finger drags. When a touch stops a glide, isScrolling() turns false,
// but the value from the frame before stays true, so tapsIgnored() rejects a tap that only halted
// the page. The first frame without a drag refreshes it.
void MVOtherScene::update(float) {
    // A finger that lands on a gliding page stops it at once: remember whether it was moving.
    if (scrollView != nullptr && !scrollView->isDragging()) movingBeforeTouch_ = scrollView->isScrolling();
}

bool MVOtherScene::tapsIgnored() const {
    if (scrollView == nullptr) return false;
    // A touch that moved far enough is a drag, and a page still gliding is not ready for taps.
    return scrollView->isTouchMoved() || scrollView->isScrolling() || movingBeforeTouch_;
}

void MVOtherScene::updatePageviewBanners(float) {
    advance(pageviewBanners);
}

void MVOtherScene::updatePageviewApps(float) {
    advance(pageviewApps);
}

// The scene is popped before checkLotScene() runs, so that call already finds this one taken off
// the director. If it returns true, both the interstitial and the "game" screen report are
// skipped.
void MVOtherScene::onClose() {
    // Keep this scene alive until the steps below are done: popping releases it.
    engine::RefPtr<MVOtherScene> keep(this);
    engine::Director::getInstance().popScene();
    if (MVGameManager::getInstance()->checkLotScene()) return;
    MVAdFunc::showInterstitialAd();
    MVNativeManager::sendScreenTracking("game");
}
