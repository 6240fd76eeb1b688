// A fixed session through every screen, in the real game booted in this process (headless,
// offscreen 640 × 1136, its own temporary data directory): the harvest with every friend hired and
// every skill running, each panel of the tab menu, the world map scrolled from end to end, a story,
// the Other screen, the seed store, the daily draw with its result, a field change, and the harvest
// again. Every frame is timed whole (update and render, as the director runs it).
// (SESSION_BENCH_BEFORE_OPENINGS builds it for a tree whose field change has no preload.)
//
// It prints the process's resident memory at launch, its peak and at the end; the decoded picture
// bytes and the renderer's device copies at the end; the font faces open; launch to first frame;
// the worst frame and the screen that made it, as a ratio to the steady harvest frame of the same
// run (its median; the warm-up after the benchmark's hiring of every friend at once is left out); and the
// harvest frame's overdraw (pixels painted per pixel of the screen; also with quads not cut to
// their pictures' ink, for comparison) and draw calls. SESSION_BENCH_SHOTS=DIR
// saves one frame of each screen there; SESSION_BENCH_TEXTURES lists the device copies left at the
// end on stderr.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/boot/AppDelegate.h"
#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameEvents.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVMapScene.h"
#include "Classes/scene/MVStoryScene.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/store/MVLotScene.h"
#include "Classes/store/MVPopupShop.h"
#include "Classes/ui/MVUIMenu.h"
#include "bench/FrameBench.h"
#include "bench/GameBench.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/ui/ScrollView.h"

namespace {

using Clock = std::chrono::steady_clock;
using framebench::ms;

constexpr int kWidth = 640, kHeight = 1136;
constexpr int kStage = 798;          // field 19, as the harvest benchmark
constexpr int kHarvestWarmup = 120;  // coins and effects reach their steady numbers
constexpr int kHarvestFrames = 300;
const engine::Vec2 kFieldTap(200.f, 560.f);  // on the field, clear of the HUD

// Resident and peak resident memory of the process, in MB (from /proc/self/status).
double statusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0.0;
}

// Draws nothing: sums the area of what a frame paints on the screen.
class OverdrawRenderer final : public engine::Renderer {
  public:
    OverdrawRenderer() {
        setPixelSize(engine::Size(float(kWidth), float(kHeight)));
        setDesignResolution(engine::Size(float(kWidth), float(kHeight)), engine::ResolutionPolicy::ShowAll);
    }
    Kind kind() const override { return Kind::Offscreen; }
    double paintedPixels = 0;
    size_t textureRuns = 0;  // runs of commands with one texture: the calls without shared pages

  protected:
    void submit(const Command* cmds, size_t count, const Vertex* v) override {
        if (isRenderingToTarget()) return;
        paintedPixels = 0;
        textureRuns = 0;
        for (size_t i = 0; i < count; ++i)
            textureRuns += i == 0 || cmds[i].texture != cmds[i - 1].texture;
        for (size_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k + 2 < cmds[i].vertexCount; k += 3) {
                const Vertex& a = v[cmds[i].firstVertex + k];
                const Vertex& b = v[cmds[i].firstVertex + k + 1];
                const Vertex& c = v[cmds[i].firstVertex + k + 2];
                paintedPixels += onScreenArea(a, b, c);
            }
        if (const char* path = std::getenv("SESSION_BENCH_DRAWLIST")) dumpDrawList(path, cmds, count, v);
    }
    void bindTarget(engine::Texture2D*, const engine::Color4B*) override {}
    void clearFrame(const engine::Color4B&) override {}

  private:
    // One line per queued command: global z, texture (or "solid"), triangles and on-screen pixels.
    static void dumpDrawList(const char* path, const Command* cmds, size_t count, const Vertex* v) {
        std::FILE* out = std::fopen(path, "w");
        if (!out) return;
        for (size_t i = 0; i < count; ++i) {
            double area = 0;
            for (uint32_t k = 0; k + 2 < cmds[i].vertexCount; k += 3)
                area += onScreenArea(v[cmds[i].firstVertex + k], v[cmds[i].firstVertex + k + 1],
                                     v[cmds[i].firstVertex + k + 2]);
            const engine::Texture2D* t = cmds[i].texture;
            std::fprintf(out, "%g\t%p\t%s\t%u\t%.0f\n", double(cmds[i].globalZ), static_cast<const void*>(t),
                         t ? (t->getPath().empty() ? "(unnamed)" : t->getPath().c_str()) : "solid",
                         cmds[i].vertexCount / 3, area);
        }
        std::fclose(out);
    }
    // The part of a triangle on the screen, cut against its four edges in turn.
    static double onScreenArea(const Vertex& a, const Vertex& b, const Vertex& c) {
        std::vector<std::pair<double, double>> poly{{a.x, a.y}, {b.x, b.y}, {c.x, c.y}}, next;
        auto cut = [&](auto inside, auto cross) {
            next.clear();
            for (size_t i = 0; i < poly.size(); ++i) {
                const auto& p = poly[i];
                const auto& q = poly[(i + 1) % poly.size()];
                if (inside(p)) next.push_back(p);
                if (inside(p) != inside(q)) next.push_back(cross(p, q));
            }
            poly.swap(next);
        };
        auto atX = [](double x) {
            return [x](const auto& p, const auto& q) {
                const double t = (x - p.first) / (q.first - p.first);
                return std::pair<double, double>{x, p.second + (q.second - p.second) * t};
            };
        };
        auto atY = [](double y) {
            return [y](const auto& p, const auto& q) {
                const double t = (y - p.second) / (q.second - p.second);
                return std::pair<double, double>{p.first + (q.first - p.first) * t, y};
            };
        };
        cut([](const auto& p) { return p.first >= 0.0; }, atX(0.0));
        cut([](const auto& p) { return p.first <= double(kWidth); }, atX(double(kWidth)));
        cut([](const auto& p) { return p.second >= 0.0; }, atY(0.0));
        cut([](const auto& p) { return p.second <= double(kHeight); }, atY(double(kHeight)));
        double area = 0.0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto& p = poly[i];
            const auto& q = poly[(i + 1) % poly.size()];
            area += p.first * q.second - q.first * p.second;
        }
        return std::fabs(area) / 2.0;
    }
};

struct Sample {
    double ms;
    std::string screen;
};

struct Figures {
    double launchRss = 0, launchPeak = 0, peak = 0, endRss = 0;
    double launchMs = 0;
    double decodedMb = 0, deviceMb = 0, devicePicturesMb = 0;
    size_t pages = 0;
    size_t fontFaces = 0;
    uint64_t faceChanges = 0;  // sizes and outlines font faces took in the steady harvest frames
    double harvestMedianMs = 0, worstMs = 0;
    std::string worstScreen, nextWorst, everyScreen;
    double overdraw = 0, overdrawWhole = 0;
    size_t drawCalls = 0, opaqueCalls = 0;  // opaque: copied without blending
    std::string callsByScreen;
    int frames = 0;
    bool valid = false;
};
Figures g_figures;
std::string g_failure;

void prepareSave() {
    gamebench::presetSave(kStage);
    auto& store = engine::Store::getInstance();
    store.setDouble("ud_mv_gold_count", 100.0);
    store.flush();
}

void tap(engine::Vec2 at) {
    engine::InputEvent e;
    e.touchId = 0;
    e.designPoint = at;
    e.type = engine::InputEvent::Type::TouchBegan;
    engine::Director::getInstance().dispatchInputEvent(e);
    e.type = engine::InputEvent::Type::TouchEnded;
    engine::Director::getInstance().dispatchInputEvent(e);
}

// A tap on the middle of a button, through the director's input.
void tapButton(engine::Node* button) {
    tap(button->convertToWorldSpace(
        engine::Vec2(button->getContentSize().width / 2.f, button->getContentSize().height / 2.f)));
}

template <class T>
T* findNode(engine::Node* node) {
    if (node == nullptr) return nullptr;
    if (auto* hit = dynamic_cast<T*>(node)) return hit;
    for (engine::Node* child : node->getChildren())
        if (T* hit = findNode<T>(child)) return hit;
    return nullptr;
}

class Session {
  public:
    std::vector<Sample> samples;
    std::string shots;
    std::string calls;  // draw calls of each screen's last frame

    // One director frame, timed, credited to `screen`.
    void frame(const std::string& screen) {
        // The vegetable is never harvested: a harvest would walk on and raise popups over the screens.
        if (MVGameManager* m = MVGameManager::getInstance()) m->enemyHp = m->enemyMaxHp;
        const auto t0 = Clock::now();
        glimmora::stepFrame();
        samples.push_back(Sample{ms(Clock::now() - t0), screen});
        if (samples.size() % 60 == 0) engine::Clock::advance(1);  // a second per 60 frames
    }
    void frames(int n, const std::string& screen) {
        for (int i = 0; i < n; ++i)
            frame(screen);
        // The screen's draw calls, and what they were one texture a call.
        if (engine::Scene* running = engine::Director::getInstance().getRunningScene();
            running && calls.find(screen) == std::string::npos) {
            OverdrawRenderer runs;
            runs.beginFrame(engine::Color4B::BLACK);
            running->visit(&runs, engine::AffineTransform::IDENTITY);
            runs.endFrame();
            calls += (calls.empty() ? "" : ", ") + screen + " " +
                     std::to_string(glimmora::runtimeRenderer()->getLastDrawCalls()) + " (" +
                     std::to_string(runs.textureRuns) + ")";
        }
        if (!shots.empty())
            glimmora::runtimeRenderer()->saveScreenshot(shots + "/" + std::to_string(shotCount_++) + "-" +
                                                        screen + ".png");
    }

  private:
    int shotCount_ = 0;
};

// The last three parts of a path: enough to tell pictures of one name apart.
std::string shortPath(const std::string& path) {
    size_t at = path.size();
    for (int parts = 0; parts < 3 && at != std::string::npos && at > 0; ++parts)
        at = path.rfind('/', at - 1);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// SESSION_BENCH_TEXTURES: every device copy at the end, largest first: bytes, page (or lone),
// references held (the cache's one included), frames since it was last drawn, decoded pixels kept.
void listDeviceCopies(const engine::Renderer& renderer) {
    auto copies = renderer.listDeviceCopies();
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
    const uint64_t now = renderer.getFrameCount();
    for (const auto& c : copies) {
        char where[32];
        if (c.page >= 0)
            std::snprintf(where, sizeof where, "page %d (%dx%d)", c.page, c.pageWidth, c.pageHeight);
        else
            std::snprintf(where, sizeof where, "lone");
        const std::string& path = c.texture->getPath();
        std::fprintf(stderr, "%8.2f MB  %-20s refs %u  undrawn %llu frames  %s  %s\n",
                     double(c.bytes) / (1024.0 * 1024.0), where, c.texture->getReferenceCount(),
                     static_cast<unsigned long long>(now - c.texture->getLastDrawnFrame()),
                     c.texture->hasImageInMemory() ? "decoded" : "-",
                     path.empty() ? (c.texture->isRenderTarget() ? "(render target)" : "(text)")
                                  : shortPath(path).c_str());
    }
}

void BM_Session(benchmark::State& state) {
    engine::setLogLevel(engine::LogLevel::Error);
    const std::string dataDir = gamebench::makeDataDir(state, "session-bench");
    if (dataDir.empty()) return;
    prepareSave();

    Figures& g = g_figures;
    Session session;
    if (const char* shots = std::getenv("SESSION_BENCH_SHOTS")) {
        session.shots = shots;
        std::filesystem::create_directories(shots);
    }
    const auto launchStart = Clock::now();
    if (!gamebench::startGame(state, dataDir)) return;
    glimmora::stepFrame();
    g.launchMs = ms(Clock::now() - launchStart);
    AppDelegate* app = glimmora::runtimeDelegate();
    MVGameScene* scene = app ? app->getGameScene() : nullptr;
    engine::Director& director = engine::Director::getInstance();
    engine::Renderer* renderer = glimmora::runtimeRenderer();
    MVGameManager* manager = MVGameManager::getInstance();
    if (!renderer || !scene || !scene->layer || !scene->layer->menu) {
        state.SkipWithError("no harvest scene or no offscreen renderer");
        gamebench::stopGame(dataDir);
        return;
    }
    MVGameSceneLayer* layer = scene->layer;
    // Launch is over once the first screen is up and the background loads it started are in.
    for (int i = 0; i < 30; ++i)
        glimmora::stepFrame();
    g.launchRss = statusMb("VmRSS");
    g.launchPeak = statusMb("VmHWM");

    for (auto _ : state) {
        (void)_;
        // The harvest at full load: taps every frame, every friend, every skill.
        gamebench::hireEveryone(manager, 49, 50);
        for (int i = 0; i < kHarvestWarmup + kHarvestFrames; ++i) {
            if (i == kHarvestWarmup) g.faceChanges = engine::Label::getFontFaceChangeCount();
            manager->enemyHp = manager->enemyMaxHp;
            tap(kFieldTap);
            session.frame(i < kHarvestWarmup ? "harvest (warming up)" : "harvest");
        }
        g.faceChanges = engine::Label::getFontFaceChangeCount() - g.faceChanges;
        std::vector<double> steady;
        for (const Sample& s : session.samples)
            if (s.screen == "harvest") steady.push_back(s.ms);
        g.harvestMedianMs = framebench::median(steady);
        g.drawCalls = renderer->getLastDrawCalls();
        g.opaqueCalls = renderer->getLastOpaqueDrawCalls();
        {
            OverdrawRenderer whole;  // the same frame with every quad painted whole: the baseline
            whole.setCutToInk(false);
            whole.beginFrame(engine::Color4B::BLACK);
            scene->visit(&whole, engine::AffineTransform::IDENTITY);
            whole.endFrame();
            g.overdrawWhole = whole.paintedPixels / double(kWidth * kHeight);
        }
        OverdrawRenderer overdraw;
        overdraw.beginFrame(engine::Color4B::BLACK);
        scene->visit(&overdraw, engine::AffineTransform::IDENTITY);
        overdraw.endFrame();
        g.overdraw = overdraw.paintedPixels / double(kWidth * kHeight);
        session.frames(1, "harvest");

        // The panels of the tab menu, each opened and closed by its tab.
        const char* panels[] = {"player menu", "friends menu", "seed menu"};
        for (int tab = 0; tab < 3; ++tab) {
            layer->menu->openMenu(tab);
            session.frames(60, panels[tab]);
            layer->menu->openMenu(tab);
            session.frames(10, "harvest after a menu");
        }

        // The world map, scrolled from the current field to the top and back to the first field.
        // The map opens once its pictures are decoded: a few frames.
        layer->menu->openMenu(3);
        for (int i = 0; i < 120 && !dynamic_cast<MVMapScene*>(director.getRunningScene()); ++i)
            session.frame("world map opening");
        session.frames(5, "world map opening");
        if (auto* map = dynamic_cast<MVMapScene*>(director.getRunningScene()); map && map->scrollView) {
            engine::ScrollView* view = map->scrollView;
            const float top = view->minContainerOffset().y, bottom = view->maxContainerOffset().y;
            const int steps = 240;
            for (int i = 0; i <= steps; ++i) {
                float y = view->getContentOffset().y;
                y = i < steps / 2 ? y + (top - y) / float(steps / 2 - i)
                                  : y + (bottom - y) / float(steps - i + 1);
                view->setContentOffset(engine::Vec2(0.f, y));
                session.frame("world map scrolled");
            }
            session.frames(1, "world map scrolled");
            director.popScene();
        } else {
            g_failure = "the world map did not open";
        }
        session.frames(30, "harvest after the map");

        // A story chapter, read a page a second.
        if (MVStoryScene* story = MVStoryScene::create(2, false, false)) {
            director.pushScene(story);
            session.frames(60, "story");
            auto* pages = findNode<MVStorySceneLayer>(story);
            for (int page = 1; pages && page < pages->pageCount && page <= 5; ++page) {
                tapButton(pages->buttons[1]);
                session.frames(60, "story page turned");
            }
            director.popScene();
        }
        session.frames(30, "harvest after the story");

        // The Other screen.
        layer->menu->openMenu(4);
        session.frames(120, "other screen");
        if (director.getSceneStack().size() > 1) director.popScene();
        session.frames(30, "harvest after the other screen");

        // The seed store, from the seed menu.
        layer->menu->openMenu(2);
        session.frames(2, "seed menu");
        tap(engine::Vec2(360.f, 283.f));
        session.frames(60, "store");
        if (auto* shop = findNode<MVPopupShop>(director.getRunningScene())) shop->closePopup();
        session.frames(30, "store closing");
        layer->menu->openMenu(2);
        session.frames(30, "harvest after the store");

        // The daily draw: its intro, the 5 s draw, the result.
        engine::Store::getInstance().setString("ud_mv_lot_time",
                                               std::to_string(gamebench::kStartTime - 2 * 86400));
        engine::Clock::advance(60);
        manager->checkLotScene();
        session.frames(30, "daily draw intro");
        tap(engine::Vec2(320.f, 391.f));
        // The frame that reveals the result counts as the result's.
        for (int i = 0; i < 5 * 60 + 30; ++i) {
            session.frame("daily draw");
            auto* lot = dynamic_cast<MVLotScene*>(director.getRunningScene());
            if (lot && lot->phase == MVLotScene::kResult) session.samples.back().screen = "daily draw result";
        }
        session.frames(60, "daily draw result");
        while (director.getSceneStack().size() > 1)
            director.popScene();
        session.frames(30, "harvest after the draw");

        // A field change: the next field's backgrounds, decoded while the field boss's win effect
        // plays (as the win starts it) and shown once it is over.
        manager->stageNum(0);
#ifndef SESSION_BENCH_BEFORE_OPENINGS
        layer->preloadBGImages();
#endif
        session.frames(60, "field boss won");
        layer->reloadBGImages(0);
        session.frames(120, "field change");
        for (int i = 0; i < 120; ++i) {
            manager->enemyHp = manager->enemyMaxHp;
            tap(kFieldTap);
            session.frame("harvest at the end");
        }
        state.SetIterationTime(0.001);
    }

    // The frames right after the benchmark hires thirty friends at once are no screen of the game.
    for (const Sample& s : session.samples)
        if (s.screen.find("warming up") == std::string::npos && s.ms > g.worstMs)
            g.worstMs = s.ms, g.worstScreen = s.screen;
    std::vector<Sample> byScreen;  // each screen's worst frame, for the report
    for (const Sample& s : session.samples) {
        auto it = std::find_if(byScreen.begin(), byScreen.end(),
                               [&](const Sample& b) { return b.screen == s.screen; });
        if (it == byScreen.end())
            byScreen.push_back(s);
        else
            it->ms = std::max(it->ms, s.ms);
    }
    std::sort(byScreen.begin(), byScreen.end(), [](const Sample& a, const Sample& b) { return a.ms > b.ms; });
    for (size_t i = 0; i < byScreen.size() && i < 4; ++i)
        g.nextWorst +=
            (i ? ", " : "") + byScreen[i].screen + " " + std::to_string(int(byScreen[i].ms + 0.5)) + " ms";
    for (const Sample& s : byScreen) {
        char line[96];
        std::snprintf(line, sizeof line, "%s%s %.2f ms (%.2fx)", g.everyScreen.empty() ? "" : ", ",
                      s.screen.c_str(), s.ms, s.ms / g.harvestMedianMs);
        g.everyScreen += line;
    }
    g.frames = int(session.samples.size());
    g.callsByScreen = session.calls;
    g.endRss = statusMb("VmRSS");
    g.peak = statusMb("VmHWM");
#ifndef SESSION_BENCH_BEFORE_RELEASES
    g.decodedMb = double(engine::Texture2D::getImageBytesInMemory()) / (1024.0 * 1024.0);
    g.deviceMb = double(renderer->getDeviceBytes()) / (1024.0 * 1024.0);
    g.devicePicturesMb = double(renderer->getDevicePictureBytes()) / (1024.0 * 1024.0);
    g.pages = renderer->getSharedPageCount();
    g.fontFaces = engine::Label::getOpenFontFaceCount();
#endif
    if (std::getenv("SESSION_BENCH_TEXTURES")) listDeviceCopies(*renderer);
    g.valid = g_failure.empty();
    gamebench::stopGame(dataDir);
}
BENCHMARK(BM_Session)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& g = g_figures;
    if (!g.valid) {
        std::printf("session: n/a (%s)\n",
                    g_failure.empty() ? "the benchmark did not run" : g_failure.c_str());
        return 1;
    }
    std::printf("session: %d frames through every screen\n", g.frames);
    std::printf("resident memory: %.1f MB at launch, %.1f MB launch peak, %.1f MB peak, %.1f MB at the end\n",
                g.launchRss, g.launchPeak, g.peak, g.endRss);
    std::printf("pictures at the end: %.1f MB decoded + %.1f MB device copies = %.1f MB\n", g.decodedMb,
                g.deviceMb, g.decodedMb + g.deviceMb);
    std::printf("device copies: %.1f MB of pictures, %zu shared pages\n", g.devicePicturesMb, g.pages);
    std::printf("font faces open: %zu; %llu size or outline changes of a face in %d steady harvest frames\n",
                g.fontFaces, static_cast<unsigned long long>(g.faceChanges), kHarvestFrames);
    std::printf("launch to first frame: %.1f ms\n", g.launchMs);
    std::printf("steady harvest frame: %.2f ms (median)\n", g.harvestMedianMs);
    std::printf("worst frame: %.2f ms on \"%s\" = %.2f x the steady harvest frame\n", g.worstMs,
                g.worstScreen.c_str(), g.worstMs / g.harvestMedianMs);
    std::printf("worst frames by screen: %s\n", g.nextWorst.c_str());
    std::printf("worst frame of every screen: %s\n", g.everyScreen.c_str());
    std::printf(
        "harvest frame: overdraw %.2f (%.2f with every quad painted whole), %zu draw calls (%zu of them "
        "opaque pictures copied without blending)\n",
        g.overdraw, g.overdrawWhole, g.drawCalls, g.opaqueCalls);
    std::printf("draw calls by screen (one texture a call): %s\n", g.callsByScreen.c_str());
    return 0;
}
