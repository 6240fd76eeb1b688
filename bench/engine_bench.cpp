// The engine's frame against hand-written SDL: 2,000 sprites with running actions, 600 frames
// offscreen at 640 × 1136. Each frame is timed three ways in turn: our update (main-thread queue,
// scheduler and actions, autorelease drain), our render (visit, queue, flush through
// SDL_RenderGeometryRaw), and the same quads drawn directly with SDL_RenderGeometry from a plain
// array of sprite states on a second software renderer of the same size. Heap allocations of our
// update and render are counted in steady state through the counting operator new linked in.
// ENGINE_BENCH_FRAMES=N runs N frames instead of 600 (quick checks while profiling).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/boot/GameRuntime.h"
#include "bench/FrameBench.h"
#include "engine/actions/ActionInterval.h"
#include "engine/assets/FontMap.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Scheduler.h"
#include "tests/support/AllocationCount.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace engine;

constexpr int kSprites = 2000;
constexpr int kWarmup = 60;  // frames before steady state (first uploads, buffers growing)
const int kFrames = std::max(
    kWarmup + 1, std::getenv("ENGINE_BENCH_FRAMES") ? std::atoi(std::getenv("ENGINE_BENCH_FRAMES")) : 600);
constexpr int kWidth = 640, kHeight = 1136;
constexpr int kSheet = 128, kCell = 32;  // a 4 × 4 sprite sheet of 32-point pictures

// What a hand-written SDL program would keep per sprite.
struct PlainSprite {
    float x, y, rotation, scaleX, scaleY;
    float u0, v0, u1, v1;  // normalised texture rectangle
    SDL_Color color;
};

// The sheet's pixels: each cell a filled disc of its own colour on transparency.
std::vector<uint8_t> sheetPixels() {
    std::vector<uint8_t> rgba(size_t(kSheet) * kSheet * 4, 0);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            int cell = (y / kCell) * 4 + x / kCell;
            float cx = float(x % kCell) - kCell / 2.f + 0.5f, cy = float(y % kCell) - kCell / 2.f + 0.5f;
            if (cx * cx + cy * cy > (kCell / 2.f) * (kCell / 2.f)) continue;
            uint8_t* p = &rgba[(size_t(y) * kSheet + x) * 4];
            p[0] = uint8_t(60 + 12 * cell);
            p[1] = uint8_t(250 - 10 * cell);
            p[2] = uint8_t(40 * (cell % 6));
            p[3] = 255;
        }
    return rgba;
}

// The same quads with nothing in between: corners from position, rotation and scale, two
// triangles each, one SDL_RenderGeometry call (one texture).
class DirectDrawer {
  public:
    DirectDrawer() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        std::vector<uint8_t> rgba = sheetPixels();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSheet, kSheet, 32, kSheet * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        if (sdl_ && s) texture_ = SDL_CreateTextureFromSurface(sdl_, s);
        if (s) SDL_FreeSurface(s);
        if (texture_) {
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        }
        vertices_.resize(size_t(kSprites) * 6);
    }
    ~DirectDrawer() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return texture_ != nullptr; }

    void draw(const std::vector<PlainSprite>& sprites) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 20, 30, 40, 255);
        SDL_RenderClear(sdl_);
        SDL_Vertex* v = vertices_.data();
        for (const PlainSprite& s : sprites) {
            float r = -s.rotation * 3.14159265358979f / 180.f;
            float cs = std::cos(r), sn = std::sin(r);
            float hw = kCell * 0.5f * s.scaleX, hh = kCell * 0.5f * s.scaleY;
            auto corner = [&](float lx, float ly, float u, float vv) {
                float wx = s.x + lx * cs - ly * sn, wy = s.y + lx * sn + ly * cs;
                return SDL_Vertex{{wx, float(kHeight) - wy}, s.color, {u, vv}};
            };
            SDL_Vertex bl = corner(-hw, -hh, s.u0, s.v1), br = corner(hw, -hh, s.u1, s.v1);
            SDL_Vertex tl = corner(-hw, hh, s.u0, s.v0), tr = corner(hw, hh, s.u1, s.v0);
            *v++ = bl, *v++ = br, *v++ = tl, *v++ = br, *v++ = tr, *v++ = tl;
        }
        SDL_RenderGeometry(sdl_, texture_, vertices_.data(), int(v - vertices_.data()), nullptr, 0);
        SDL_RenderFlush(sdl_);
    }

    uint32_t pixel(int x, int y) const {
        return static_cast<const uint32_t*>(surface_->pixels)[y * kWidth + x];
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
};

struct Figures {
    double updateMs = 0, updateMedianMs = 0, updateAloneMs = 0, renderMs = 0, directMs = 0;
    double allocationsPerFrame = 0, updateAllocationsPerFrame = 0;
    size_t drawCalls = 0, quads = 0;
    double differingPixels = 1.0;  // share of the last frame where the two paths disagree
    bool valid = false;
};
Figures g_figures;

using framebench::ms;

// Gives every sprite a looping action of one of four kinds, as coins, leaves and friends move.
void startActions(Sprite* s, int i) {
    float period = 0.5f + float(i % 7) * 0.15f;
    ActionInterval* a = nullptr;
    switch (i % 4) {
        case 0: {
            auto* there = MoveBy::create(period, Vec2(float(40 + i % 50), float(30 - i % 60)));
            a = Sequence::create(there, there->reverse(), nullptr);
            break;
        }
        case 1:
            a = RotateBy::create(period, 90.f);
            break;
        case 2:
            a = Sequence::create(ScaleTo::create(period, 1.3f), ScaleTo::create(period, 0.7f), nullptr);
            break;
        default:
            a = Sequence::create(FadeTo::create(period, 80), FadeTo::create(period, 255), nullptr);
            break;
    }
    s->runAction(RepeatForever::create(a));
}

void BM_EngineFrameAgainstDirectSdl(benchmark::State& state) {
    setLogLevel(LogLevel::Warn);
    Director& director = Director::getInstance();
    director.reset();
    std::unique_ptr<Renderer> renderer = createOffscreenRenderer(kWidth, kHeight);
    DirectDrawer direct;
    if (!renderer || !direct.ok()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    director.setDesignResolutionSize(float(kWidth), float(kHeight), ResolutionPolicy::ShowAll);
    director.setRenderer(renderer.get());
    director.setClearColor(Color4B(20, 30, 40, 255));

    std::vector<uint8_t> rgba = sheetPixels();
    RefPtr<Texture2D> sheet = Texture2D::createWithRGBA(rgba.data(), kSheet, kSheet);
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    Layer* layer = Layer::create();
    scene->addChild(layer);
    std::vector<Sprite*> sprites;
    sprites.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        int cell = i % 16;
        Rect rect(float((cell % 4) * kCell), float((cell / 4) * kCell), float(kCell), float(kCell));
        Sprite* s = Sprite::createWithTexture(sheet.get(), rect);
        s->setPosition(float(20 + (i * 37) % (kWidth - 40)), float(20 + (i * 53) % (kHeight - 40)));
        startActions(s, i);
        layer->addChild(s);
        sprites.push_back(s);
    }
    AutoreleasePool::current().clear();

    std::vector<PlainSprite> plain(kSprites);
    std::vector<double> updateSamples;
    updateSamples.reserve(size_t(kFrames));
    Scheduler* scheduler = director.getScheduler();
    const float dt = 1.f / 60.f;
    Clock::duration update{}, render{}, directTime{};
    unsigned long long steadyAllocations = 0, updateAllocations = 0;
    int frame = 0, steadyFrames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const long a0 = allocationCount();
        MainThreadQueue::getInstance().runPending();
        scheduler->update(dt);
        AutoreleasePool::current().clear();
        const long aMid = allocationCount();
        auto t1 = Clock::now();
        renderer->beginFrame(Color4B(20, 30, 40, 255));
        scene->visit(renderer.get(), AffineTransform::IDENTITY);
        renderer->endFrame();
        auto t2 = Clock::now();
        const long a1 = allocationCount();

        // The same sprites as plain data (not timed), then drawn directly.
        for (int i = 0; i < kSprites; ++i) {
            const Sprite* s = sprites[size_t(i)];
            const Rect& r = s->getTextureRect();
            plain[size_t(i)] =
                PlainSprite{s->getPositionX(),    s->getPositionY(),
                            s->getRotation(),     s->getScaleX(),
                            s->getScaleY(),       r.getMinX() / kSheet,
                            r.getMinY() / kSheet, r.getMaxX() / kSheet,
                            r.getMaxY() / kSheet, SDL_Color{255, 255, 255, s->getDisplayedOpacity()}};
        }
        auto t3 = Clock::now();
        direct.draw(plain);
        auto t4 = Clock::now();

        if (frame >= kWarmup) {
            update += t1 - t0;
            updateSamples.push_back(ms(t1 - t0));
            render += t2 - t1;
            directTime += t4 - t3;
            steadyAllocations += a1 - a0;
            updateAllocations += aMid - a0;
            ++steadyFrames;
        }
        ++frame;
    }
    // The same update with no software rasterising in between (which evicts the caches every
    // frame): how much of the update time above is memory rather than work.
    Clock::duration updateAlone{};
    for (int i = 0; i < kFrames / 2; ++i) {
        auto u0 = Clock::now();
        MainThreadQueue::getInstance().runPending();
        scheduler->update(dt);
        AutoreleasePool::current().clear();
        updateAlone += Clock::now() - u0;
    }
    g_figures.updateAloneMs = ms(updateAlone) / (kFrames / 2);

    // Both paths drew the same last frame: compare the pictures.
    if (auto share = framebench::differingPixelShare(*renderer, direct, kWidth, kHeight))
        g_figures.differingPixels = *share;
    if (steadyFrames > 0) {
        g_figures.updateMs = ms(update) / steadyFrames;
        g_figures.updateMedianMs = framebench::median(updateSamples);
        g_figures.renderMs = ms(render) / steadyFrames;
        g_figures.directMs = ms(directTime) / steadyFrames;
        g_figures.allocationsPerFrame = double(steadyAllocations) / steadyFrames;
        g_figures.updateAllocationsPerFrame = double(updateAllocations) / steadyFrames;
        g_figures.drawCalls = renderer->getLastDrawCalls();
        g_figures.quads = renderer->getLastQuadCount();
        g_figures.valid = true;
        state.counters["update_ms"] = g_figures.updateMs;
        state.counters["render_ms"] = g_figures.renderMs;
        state.counters["direct_ms"] = g_figures.directMs;
        state.counters["allocs_per_frame"] = g_figures.allocationsPerFrame;
    }
    director.reset();
    director.setRenderer(nullptr);
    AutoreleasePool::current().clear();
}
BENCHMARK(BM_EngineFrameAgainstDirectSdl)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// A counter label changing its text (the HUD's balance): our layout and per-glyph composition
// against SDL_ttf rendering the same string in one call.
const char* const kCounterTexts[] = {"1,234,567", "1,234,568", "12.5M", "987,654"};
double g_labelNs = 0, g_ttfNs = 0;

void BM_LabelSetString(benchmark::State& state) {
    RefPtr<Label> label = Label::createWithTTF("0", "MiuraLiner-Midashi.ttf", 32);
    if (!label || !label->getFontFace().isValid()) {
        state.SkipWithError("no font");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        label->setString(kCounterTexts[i++ % 4]);
        benchmark::DoNotOptimize(label->getTexture());
        // A frame drains the pool; without frames the textures made here would pile up to the end.
        if (i % 256 == 0) AutoreleasePool::current().clear();
    }
    AutoreleasePool::current().clear();
}
BENCHMARK(BM_LabelSetString)->Unit(benchmark::kMicrosecond);

void BM_TtfRenderSameString(benchmark::State& state) {
    FontFace face = FontMap::getInstance().resolve("MiuraLiner-Midashi.ttf");
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* font = face.isValid() ? TTF_OpenFontIndex(face.path.c_str(), 32, face.faceIndex) : nullptr;
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, kCounterTexts[i++ % 4], SDL_Color{255, 255, 255, 255});
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    TTF_CloseFont(font);
}
BENCHMARK(BM_TtfRenderSameString)->Unit(benchmark::kMicrosecond);

// Keeps the per-iteration times of the label pair for the summary.
class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            if (name.rfind("BM_LabelSetString", 0) == 0) g_labelNs = r.GetAdjustedRealTime();
            if (name.rfind("BM_TtfRenderSameString", 0) == 0) g_ttfNs = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The labels are the game's: its fonts and what stands in for them here.
    glimmora::registerGameIdentity();
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_figures.valid) {
        std::printf("engine render ratio: n/a (the benchmark did not run)\n");
        return 1;
    }
    std::printf("sprites: %d, frames: %d (first %d not counted), %zu quads in %zu draw call(s)\n", kSprites,
                kFrames, kWarmup, g_figures.quads, g_figures.drawCalls);
    std::printf("last frame: %.2f %% of pixels differ between our render and the direct one\n",
                100.0 * g_figures.differingPixels);
    std::printf("update per frame: %.3f ms (median %.3f ms; %.3f ms with no rendering in between)\n",
                g_figures.updateMs, g_figures.updateMedianMs, g_figures.updateAloneMs);
    std::printf("render per frame: %.3f ms (direct SDL: %.3f ms)\n", g_figures.renderMs, g_figures.directMs);
    std::printf("heap allocations per frame (steady state): %.2f (update %.2f, render %.2f)\n",
                g_figures.allocationsPerFrame, g_figures.updateAllocationsPerFrame,
                g_figures.allocationsPerFrame - g_figures.updateAllocationsPerFrame);
    if (g_labelNs > 0 && g_ttfNs > 0)
        std::printf("label text change: %.1f us (SDL_ttf alone: %.1f us), label ratio: %.2f\n", g_labelNs,
                    g_ttfNs, g_labelNs / g_ttfNs);
    std::printf("engine render ratio: %.3f\n", g_figures.renderMs / g_figures.directMs);
    return 0;
}
