/*
 * Keeps one process-wide record of the running game and takes it through start, frames and stop.
 * Starting goes in a fixed order: options and data directory, renderer, message box and audio
 * modes, search paths, host, language, then a new application object whose launch decides whether
 * the start counts. Frames and the main loop are passed to the director, and only once a launch
 * has succeeded. Stopping drops the application object but keeps the renderer, so a later start in
 * the same process can reuse it.
 */
#include "Classes/shell/GameRuntime.h"

#include <cstdlib>
#include <filesystem>

#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/Host.h"
#include "Classes/shell/MVNativeBridge.h"
#include "Classes/shell/ProcessState.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/MessageBox.h"

namespace fs = std::filesystem;

namespace glimmora {
namespace {

constexpr float kDesignWidth = 640.f;
constexpr float kDesignHeight = 1136.f;

// Owns the renderer and the application object; the director and the application singleton are
// handed raw pointers to them, so those must be detached before either object is freed.
struct Runtime {
    RuntimeOptions options;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Renderer::Kind rendererKind = engine::Renderer::Kind::Null;
    // Zero never matches a request, because prepareRenderer turns any scale that is not positive
    // into 1.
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
    // Linux only: the link names the running executable. With /opt/g/bin/glimmora the result is
    // /opt/g/assets; if the link cannot be read, the build's folder is returned even though it
    // holds no pack.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return built;
    return (exe.parent_path() / ".." / "assets").lexically_normal().string();
}

// noRender wins over headless, so setting both gives the null renderer.
engine::Renderer::Kind wantedKind(const RuntimeOptions& o) {
    if (o.noRender) return engine::Renderer::Kind::Null;
    return o.headless ? engine::Renderer::Kind::Offscreen : engine::Renderer::Kind::Window;
}

// The renderer stands for the device: it is kept across restarts as long as the same kind is asked for.
bool prepareRenderer(Runtime& rt) {
    const engine::Renderer::Kind kind = wantedKind(rt.options);
    const float scale = rt.options.scale > 0.f ? rt.options.scale : 1.f;
    if (rt.renderer && rt.rendererKind == kind && rt.rendererScale == scale) return true;
    // The director must let go of its raw pointer before the renderer behind it is destroyed. If
    // creation then fails, rt.renderer stays empty and the next start tries again instead of
    // taking the early return.
    engine::Director::getInstance()->setRenderer(nullptr);
    rt.renderer.reset();
    // Adding 0.5 rounds to the nearest pixel instead of cutting off: a scale of 0.33 gives 211 by
    // 375, not 211 by 374.
    const int width = static_cast<int>(kDesignWidth * scale + 0.5f);
    const int height = static_cast<int>(kDesignHeight * scale + 0.5f);
    switch (kind) {
        case engine::Renderer::Kind::Window: {
            engine::WindowOptions window;
            window.title = "Glimmora";
            window.scale = scale;
            rt.renderer = engine::createWindowRenderer(window);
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
        return false;
    }
    rt.rendererKind = kind;
    rt.rendererScale = scale;
    engine::Director::getInstance()->setRenderer(rt.renderer.get());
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
        // A missing folder only earns a warning; it is still added to the search paths.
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
    auto* app = engine::Application::getInstance();
    // The delegate goes first, so the return to the foreground below is not reported to an
    // application object that is about to be replaced or freed.
    app->setDelegate(nullptr);
    if (app->isInBackground()) app->enterForeground();
}

}  // namespace

// The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives
// 1, not 0. Only the start of the value is compared.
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

// While the game runs, a second call returns true but ignores its options and host. A renderer
// failure returns before the host is installed, though the stored options have already been
// replaced.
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
    // Installed before launch, so that host calls made during the launch sequence find it.
    setHost(std::move(host));
    // The language as the host would announce it before the game starts; without one, whatever
    // the host itself said (through setLang) stays.
    if (options.lang >= 0) bridge::setLang(options.lang);

    resetApplicationState();
    rt.app = std::make_unique<AppDelegate>();
    auto* app = engine::Application::getInstance();
    app->setDelegate(rt.app.get());
    if (!app->launch()) {
        engine::logError("glimmora: launch failed");
        stopRuntime();
        return false;
    }
    // Set only after launch returns, so stepFrame does nothing if called during the launch, while
    // runtimeDelegate already returns the new object.
    rt.started = true;
    return true;
}

bool runtimeStarted() {
    return runtime().started;
}

void stepFrame(float dt) {
    if (!runtime().started) return;
    engine::Director::getInstance()->stepFrames(1, dt);
}

int runMainLoop() {
    if (!runtime().started) return 1;
    engine::Director::getInstance()->run();
    return 0;
}

// Not guarded by the started flag; a background state left over here is cleared by the next start
// or stop.
void enterBackground() {
    engine::Application::getInstance()->enterBackground();
}

void enterForeground() {
    engine::Application::getInstance()->enterForeground();
}

// Also cleans up after a failed launch, when started is still false. The delegate is detached
// first and the application object freed last, so it still exists while the process state is
// reset.
void stopRuntime() {
    Runtime& rt = runtime();
    resetApplicationState();
    resetProcessState();
    rt.app.reset();
    rt.started = false;
}

// The reference shows the live record: it keeps the last options after a stop and changes with the
// next start.
const RuntimeOptions& runtimeOptions() {
    return runtime().options;
}

AppDelegate* runtimeDelegate() {
    return runtime().app.get();
}

// Do not keep this pointer across a restart: a start with another renderer kind or scale destroys
// the object.
engine::Renderer* runtimeRenderer() {
    return runtime().renderer.get();
}

}  // namespace glimmora
