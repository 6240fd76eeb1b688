#include "Classes/boot/GameRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Classes/boot/AppDelegate.h"
#include "Classes/boot/GameWiring.h"
#include "Classes/boot/MVNativeBridge.h"
#include "Classes/boot/ProcessState.h"
#include "Classes/shell/Host.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/FontMap.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/Button.h"
#include "engine/ui/MessageBox.h"

namespace fs = std::filesystem;

namespace glimmora {
namespace {

struct Runtime {
    RuntimeOptions options;
    // The window is the one the director polls (wrapped by the desktop side when it asks); the
    // renderer draws into the SDL window inside it, so it goes first.
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Renderer::Kind rendererKind = engine::Renderer::Kind::Null;
    float rendererScale = 0.f;
    std::unique_ptr<AppDelegate> app;
    bool started = false;
};

Runtime& runtime() {
    static Runtime instance;
    return instance;
}

// The folder the generated pack ("morvel") lives in: where the build wrote it, else beside the
// executable's folder (a copied build).
std::string assetRoot() {
    std::error_code ec;
#ifdef GLIMMORA_ASSET_DIR
    const std::string built = GLIMMORA_ASSET_DIR;
#else
    const std::string built = engine::FileUtils::getInstance().getDefaultResourceRootPath();
#endif
    if (fs::is_directory(fs::path(built) / "morvel", ec)) return built;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return built;
    return (exe.parent_path() / ".." / "assets").lexically_normal().string();
}

engine::Renderer::Kind wantedKind(const RuntimeOptions& o) {
    if (o.noRender) return engine::Renderer::Kind::Null;
    return o.headless ? engine::Renderer::Kind::Offscreen : engine::Renderer::Kind::Window;
}

void releaseOutput(Runtime& rt) {
    auto& director = engine::Director::getInstance();
    director.setWindow(nullptr);
    director.setRenderer(nullptr);
    rt.renderer.reset();
    rt.window.reset();
}

// The window and renderer stand for the device: they are kept across restarts as long as the same
// kind and scale are asked for. This is the only place the game makes them.
bool prepareRenderer(Runtime& rt) {
    const engine::Renderer::Kind kind = wantedKind(rt.options);
    const float scale = rt.options.scale > 0.f ? rt.options.scale : 1.f;
    if (rt.renderer && rt.rendererKind == kind && rt.rendererScale == scale) return true;
    releaseOutput(rt);
    const int width = static_cast<int>(kDesignWidth * scale + 0.5f);
    const int height = static_cast<int>(kDesignHeight * scale + 0.5f);
    switch (kind) {
        case engine::Renderer::Kind::Window: {
            engine::WindowOptions options;
            options.title = "Glimmora";
            options.width = width;
            options.height = height;
            rt.window = engine::createSdlWindow(options);
            if (rt.window) rt.renderer = engine::createWindowRenderer(*rt.window);
            if (rt.renderer && rt.options.wrapWindow) rt.window = rt.options.wrapWindow(std::move(rt.window));
            break;
        }
        case engine::Renderer::Kind::Offscreen:
            rt.renderer = engine::createOffscreenRenderer(width, height);
            break;
        case engine::Renderer::Kind::Null:
            rt.renderer = engine::createNullRenderer(width, height);
            break;
    }
    if (!rt.renderer) {
        engine::logError("glimmora: the %s renderer could not be started",
                         kind == engine::Renderer::Kind::Window ? "window" : "offscreen");
        releaseOutput(rt);
        return false;
    }
    rt.rendererKind = kind;
    rt.rendererScale = scale;
    auto& director = engine::Director::getInstance();
    director.setWindow(rt.window.get());
    director.setRenderer(rt.renderer.get());
    applyDesignResolution();
    return true;
}

void prepareSearchPaths(const RuntimeOptions& o) {
    auto& files = engine::FileUtils::getInstance();
    files.setDefaultResourceRootPath(assetRoot());
    std::vector<std::string> paths;
    std::string extra = o.assetsDir;
    if (extra.empty()) {
        if (const char* env = std::getenv("GLIMMORA_ASSETS")) extra = env;
    }
    if (!extra.empty()) {
        std::error_code ec;
        fs::path dir = fs::absolute(extra, ec);
        if (!fs::is_directory(dir, ec))
            engine::logWarn("glimmora: asset folder %s does not exist", extra.c_str());
        std::string folder = dir.string();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        paths.push_back(folder);
    }
    files.setSearchPaths(paths);  // launch adds "morvel" after these
}

// Leaves the application's background flag as a fresh process has it (in the foreground).
void resetApplicationState() {
    auto& app = engine::Application::getInstance();
    app.setDelegate(nullptr);
    if (app.isInBackground()) app.enterForeground();
}

}  // namespace

void applyDesignResolution() {
    auto& director = engine::Director::getInstance();
    const engine::Size frame = director.getFrameSize();
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    if (frame.width > 0.f && frame.height > 0.f)
        director.setContentScaleFactor(std::min(kDesignWidth / frame.width, kDesignHeight / frame.height));
}

void registerGameIdentity() {
    // Face order inside the Noto CJK collections: JP, KR, SC, TC, HK. The title font is a bold
    // Japanese headline face; LiHei Pro is a traditional Chinese sans. Any other missing font is
    // drawn as the title font is.
    constexpr long kFaceJP = 0;
    constexpr long kFaceTC = 3;
    const std::vector<engine::FontFace> title = {{"NotoSansCJK-Bold.ttc", kFaceJP},
                                                 {"NotoSansCJK-Regular.ttc", kFaceJP},
                                                 {"NotoSerifCJK-Bold.ttc", kFaceJP}};
    const std::vector<engine::FontFace> chinese = {{"NotoSansCJK-Regular.ttc", kFaceTC},
                                                   {"NotoSansCJK-Bold.ttc", kFaceTC},
                                                   {"NotoSerifCJK-Regular.ttc", kFaceTC}};
    auto& fonts = engine::FontMap::getInstance();
    fonts.setSubstitutes("MiuraLiner-Midashi.ttf", title);
    fonts.setSubstitutes("LiHei Pro.ttf", chinese);
    fonts.setFallback(title);
    engine::Button::setDefaultTitleFont("MiuraLiner-Midashi.ttf", 24.f);
    engine::HttpClient::getInstance().setUserAgent("Glimmora/1.0");
}

int systemLanguageNumber() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string locale(value);
        if (locale.rfind("ja", 0) == 0) return 0;
        if (locale.rfind("zh", 0) == 0) return 2;
        return 1;
    }
    return 1;
}

bool startRuntime(const RuntimeOptions& options, std::shared_ptr<Host> host) {
    Runtime& rt = runtime();
    if (rt.started) {
        engine::logWarn("glimmora: the game is already running");
        return true;
    }
    rt.options = options;
    if (!options.dataDir.empty()) engine::setDataDirectory(options.dataDir);
    engine::logInfo("glimmora: data directory %s", engine::dataDirectory().c_str());

    if (!prepareRenderer(rt)) return false;
    engine::MessageBox::setHeadless(options.headless || options.noRender);
    engine::AudioEngine::getInstance().selectBackend(options.headless || options.noRender
                                                         ? engine::AudioEngine::BackendKind::Silent
                                                         : engine::AudioEngine::BackendKind::Auto);
    prepareSearchPaths(options);
    setHost(std::move(host));
    // The language as the host would announce it before the game starts; without one, whatever
    // the host itself said (through setLang) stays.
    if (options.lang >= 0) bridge::setLang(options.lang);

    resetApplicationState();
    wireGame();
    rt.app = std::make_unique<AppDelegate>();
    auto& app = engine::Application::getInstance();
    app.setDelegate(rt.app.get());
    if (!app.launch()) {
        engine::logError("glimmora: launch failed");
        stopRuntime();
        return false;
    }
    rt.started = true;
    return true;
}

bool runtimeStarted() {
    return runtime().started;
}

void stepFrame(float dt) {
    if (!runtime().started) return;
    engine::Director::getInstance().stepFrames(1, dt);
}

int runMainLoop() {
    if (!runtime().started) return 1;
    engine::Director::getInstance().run();
    return 0;
}

void enterBackground() {
    engine::Application::getInstance().enterBackground();
}

void enterForeground() {
    engine::Application::getInstance().enterForeground();
}

void stopRuntime() {
    Runtime& rt = runtime();
    resetApplicationState();
    // The application lets go of its scenes first, so that every node is gone (and whatever a
    // node saves as it goes is written) while the store of this run is still open; a node freed
    // after the reset would open a new store on the default data directory.
    rt.app.reset();
    resetProcessState();
    rt.started = false;
}

void quitRuntime() {
    if (!runtime().started) return;
    enterBackground();  // nothing more when the game is in the background already
    stopRuntime();
}

const RuntimeOptions& runtimeOptions() {
    return runtime().options;
}

AppDelegate* runtimeDelegate() {
    return runtime().app.get();
}

engine::Window* runtimeWindow() {
    return runtime().window.get();
}

engine::Renderer* runtimeRenderer() {
    return runtime().renderer.get();
}

}  // namespace glimmora
