// The harvest scene at its busiest against hand-written SDL: the real game booted in this process
// (headless, offscreen 640 × 1136, its own temporary data directory), all 30 friends hired at level
// 50 (the squid among them), every skill learned and running, the magic cat called, 100 coins kept
// in flight, a tap on the field every frame, so damage numbers and the three tap effects never rest.
//
// Each of 600 frames is timed three ways in turn: our update (main-thread queue, the tap through
// the director's input dispatch, the coin requests, scheduler with actions and the layer's clocks,
// autorelease drain), our render (visit, queue, sort, flush through the engine's offscreen
// renderer), and the very quads our renderer drew that frame, captured and drawn again directly
// with SDL_RenderGeometry on a second software renderer of the same size with the same textures.
// Heap allocations of our update and render are counted in steady state through the counting
// operator new linked in.
//
// The vegetable's hit points are topped up before every frame (not timed) so that it is never
// harvested: a harvest walks the pair to the next stage, which is a different scene to measure.
// Besides the mean, the worst steady frame and the 99th percentile of our update + render.
// SCENE_BENCH_FRAMES=N runs N steady frames instead of 600 (quick checks while profiling);
// SCENE_BENCH_MENU=1 keeps the friends menu open: a tap on the field would close it, so each frame
// pulls through the layer's attack() instead of a tap. SCENE_BENCH_SHOT=FILE.png saves the last frame.
// SCENE_BENCH_TRACE=N prints the N call stacks that allocated most in steady state (addresses relative to the
// program, for addr2line -f -C -i).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Classes/boot/AppDelegate.h"
#include "Classes/boot/GameRuntime.h"
#include "Classes/model/MVGameManager.h"
#include "Classes/model/MVSkillData.h"
#include "Classes/scene/MVGameScene.h"
#include "Classes/scene/MVParticleManager.h"
#include "Classes/scene/MVTutorialManager.h"
#include "Classes/shell/MVEventNames.h"
#include "Classes/ss/Player.h"
#include "Classes/ui/MVShowGold.h"
#include "Classes/ui/MVUIMenu.h"
#include "bench/FrameBench.h"
#include "bench/GameBench.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/DataDir.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Scheduler.h"
#include "tests/support/AllocationCount.h"

// --- allocation tracing ----------------------------------------------------------------------

namespace {

// Stack tracing of allocations, for finding where they come from: a fixed table, so that recording
// allocates nothing itself.
constexpr int kTraceDepth = 14;
constexpr size_t kTraceSlots = 4096;
struct TraceSlot {
    void* frames[kTraceDepth];
    int depth;
    unsigned long long count;
};
TraceSlot g_traceSlots[kTraceSlots];
bool g_tracing = false;
thread_local bool t_inTrace = false;

void traceAllocation() {
    if (!g_tracing || t_inTrace) return;
    t_inTrace = true;
    void* frames[kTraceDepth + 2];
    int depth = backtrace(frames, kTraceDepth + 2) - 2;
    if (depth > 0) {
        size_t hash = 1469598103934665603ull;
        for (int i = 0; i < depth; ++i)
            hash = (hash ^ reinterpret_cast<size_t>(frames[i + 2])) * 1099511628211ull;
        for (size_t probe = 0; probe < kTraceSlots; ++probe) {
            TraceSlot& slot = g_traceSlots[(hash + probe) % kTraceSlots];
            if (slot.count == 0) {
                std::copy(frames + 2, frames + 2 + depth, slot.frames);
                slot.depth = depth;
            } else if (slot.depth != depth || !std::equal(frames + 2, frames + 2 + depth, slot.frames)) {
                continue;
            }
            ++slot.count;
            break;
        }
    }
    t_inTrace = false;
}

void printTraces(int top, int frames) {
    std::vector<const TraceSlot*> used;
    for (const TraceSlot& slot : g_traceSlots)
        if (slot.count) used.push_back(&slot);
    std::sort(used.begin(), used.end(), [](auto* a, auto* b) { return a->count > b->count; });
    for (int i = 0; i < top && i < int(used.size()); ++i) {
        std::printf("trace %.2f per frame:", double(used[size_t(i)]->count) / frames);
        for (int k = 0; k < used[size_t(i)]->depth; ++k) {
            Dl_info info;
            void* pc = used[size_t(i)]->frames[k];
            size_t offset = reinterpret_cast<size_t>(pc);
            if (dladdr(pc, &info) && info.dli_fbase) offset -= reinterpret_cast<size_t>(info.dli_fbase);
            std::printf(" 0x%zx", offset - 1);
        }
        std::printf("\n");
    }
}

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 1136;
// Frames before steady state: the cat's first per-second check and its 1 s flight in, the coins
// reaching 100, the level-up effects of the hiring ending, first uploads and buffers growing.
constexpr int kWarmup = 180;
const int kFrames =
    std::max(1, std::getenv("SCENE_BENCH_FRAMES") ? std::atoi(std::getenv("SCENE_BENCH_FRAMES")) : 600);

constexpr int kStage = 798;       // field 19, an ordinary vegetable (not a boss), well past stage 21
constexpr int kFriendLevel = 50;  // every friend, the squid among them
constexpr int kPairLevel = 49;    // the last level before the first new style and its popup
constexpr int kCoinsInFlight = 100;
constexpr int kCoinZ = 71;                   // coins on the harvest layer
constexpr int kCoinRequestsPerFrame = 4;     // spreads the coins' arrivals over the frames
const engine::Vec2 kTapPoint(200.f, 560.f);  // on the field, clear of the cat's path and the HUD

// --- the renderer glue: the only place that knows the renderer's insides ----------------------

// A renderer that draws nothing and keeps what a frame queued: the same visit as the real one
// gives the same quads, textures and order, in output pixels after the engine's z sort and clips.
class CaptureRenderer final : public engine::Renderer {
  public:
    CaptureRenderer() {
        setPixelSize(engine::Size(float(kWidth), float(kHeight)));
        setDesignResolution(engine::Size(float(kWidth), float(kHeight)), engine::ResolutionPolicy::ShowAll);
    }
    Kind kind() const override { return Kind::Offscreen; }

    struct Batch {
        const engine::Texture2D* texture;
        int first, count;  // vertices
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<Batch> batches;
    size_t texturedQuads = 0, solidQuads = 0;

  protected:
    void submit(const Command* cmds, size_t count, const Vertex* v) override {
        if (isRenderingToTarget()) return;  // only the frame itself is compared
        vertices.clear();
        batches.clear();
        texturedQuads = solidQuads = 0;
        for (size_t i = 0; i < count; ++i) {
            const Command& c = cmds[i];
            (c.texture ? texturedQuads : solidQuads) += c.vertexCount / 6;
            // Back-to-back draws of one texture go in one call, as a hand-written loop would.
            if (!batches.empty() && batches.back().texture == c.texture)
                batches.back().count += int(c.vertexCount);
            else
                batches.push_back(Batch{c.texture, int(vertices.size()), int(c.vertexCount)});
            for (uint32_t k = 0; k < c.vertexCount; ++k) {
                const Vertex& s = v[c.firstVertex + k];
                vertices.push_back(
                    SDL_Vertex{{s.x, s.y}, {s.color.r, s.color.g, s.color.b, s.color.a}, {s.u, s.v}});
            }
        }
    }
    void bindTarget(engine::Texture2D*, const engine::Color4B*) override {}
    void clearFrame(const engine::Color4B&) override {}
};

// The captured quads drawn with nothing in between, on its own software renderer of the same size,
// with its own copies of the same textures (uploaded outside the timed part, refreshed when a
// label's picture changes). It watches the textures rather than holding them: a hold would keep
// a label from redrawing its own texture in place and make the game allocate a new one.
class DirectDrawer final : public engine::TextureObserver {
  public:
    DirectDrawer() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        engine::Texture2D::addObserver(this);
    }
    void textureDestroyed(const engine::Texture2D* texture) override {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        if (it->second.sdl) SDL_DestroyTexture(it->second.sdl);
        textures_.erase(it);
    }
    ~DirectDrawer() {
        engine::Texture2D::removeObserver(this);
        for (auto& entry : textures_)
            if (entry.second.sdl) SDL_DestroyTexture(entry.second.sdl);
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return sdl_ != nullptr; }

    // Not timed: the device copies a program would have made once, at loading.
    void prepare(const CaptureRenderer& frame) {
        sdlTextures_.resize(frame.batches.size());
        for (size_t i = 0; i < frame.batches.size(); ++i)
            sdlTextures_[i] = frame.batches[i].texture ? upload(frame.batches[i].texture) : nullptr;
    }

    void draw(const CaptureRenderer& frame) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        for (size_t i = 0; i < frame.batches.size(); ++i) {
            const CaptureRenderer::Batch& b = frame.batches[i];
            if (b.texture && !sdlTextures_[i]) continue;
            SDL_RenderGeometry(sdl_, sdlTextures_[i], frame.vertices.data() + b.first, b.count, nullptr, 0);
        }
        SDL_RenderFlush(sdl_);
    }

    uint32_t pixel(int x, int y) const {
        return static_cast<const uint32_t*>(surface_->pixels)[y * kWidth + x];
    }

  private:
    struct Copy {
        SDL_Texture* sdl = nullptr;  // dropped when the texture goes, before its address is reused
        uint64_t version = 0;
    };

    SDL_Texture* upload(const engine::Texture2D* tex) {
        Copy& copy = textures_[tex];
        if (copy.sdl && copy.version == tex->getContentVersion()) return copy.sdl;
        SDL_Surface* s = tex->getImage().getSurface();
        if (!s) return copy.sdl;
        if (copy.sdl) SDL_DestroyTexture(copy.sdl);
        copy.sdl = SDL_CreateTextureFromSurface(sdl_, s);
        copy.version = tex->getContentVersion();
        if (copy.sdl) {
            SDL_SetTextureBlendMode(copy.sdl, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(copy.sdl,
                                    tex->isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        return copy.sdl;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::map<const engine::Texture2D*, Copy> textures_;
    std::vector<SDL_Texture*> sdlTextures_;
};

// --- the scene ---------------------------------------------------------------------------------

struct Figures {
    double updateMs = 0, updateMedianMs = 0, inputMs = 0, renderMs = 0, directMs = 0;
    double allocationsPerFrame = 0, updateAllocationsPerFrame = 0, inputAllocationsPerFrame = 0;
    double coinsInFlight = 0, tapEffectsBusy = 0, numbersRising = 0;
    size_t texturedQuads = 0, solidQuads = 0, drawCalls = 0, directCalls = 0, friends = 0;
    int catShownFrames = 0, steadyFrames = 0, pausedFrames = 0, harvests = 0;
    double worstFrameMs = 0, p99FrameMs = 0;  // our update + render, steady state
    double differingPixels = 1.0;
    std::string pausedBy;  // the pause reasons seen in steady state, if any
    bool valid = false;
};
Figures g_figures;
std::string g_failure;

using framebench::ms;

// Writes what a long-played save holds before the game reads it: the opening story and every
// tutorial seen (no story scene, no tutorial pause), today's daily draw taken, the stage.
void prepareSave() {
    gamebench::presetSave(kStage);
    auto& store = engine::Store::getInstance();
    store.setDouble("ud_mv_bonus_chara_time", 0.0);  // the cat is due at the first check
    store.flush();
}

int visibleChildrenAt(engine::Node* layer, int z) {
    int n = 0;
    for (engine::Node* child : layer->getChildren())
        if (child->getLocalZOrder() == z && child->isVisible()) ++n;
    return n;
}

// A paused scene measures nothing useful: say which pause it was.
void notePause(const MVGameManager* m, std::string& seen) {
    const std::pair<bool, const char*> reasons[] = {{m->transitionPause, "transition"},
                                                    {m->popupPause, "popup"},
                                                    {m->tutorialPause, "tutorial"},
                                                    {m->adPause, "ad"},
                                                    {m->dialogPause, "dialog"}};
    for (const auto& [on, name] : reasons)
        if (on && seen.find(name) == std::string::npos)
            seen += seen.empty() ? name : std::string(", ") + name;
}

void tap() {
    engine::InputEvent e;
    e.touchId = 0;
    e.designPoint = kTapPoint;
    e.type = engine::InputEvent::Type::TouchBegan;
    engine::Director::getInstance().dispatchInputEvent(e);
    e.type = engine::InputEvent::Type::TouchEnded;
    engine::Director::getInstance().dispatchInputEvent(e);
}

// Keeps 100 coins in the air: acorn coins flying straight to the counter (the bubble skill's taps
// add theirs), a few requests a frame so that arrivals spread instead of landing in waves.
void topUpCoins(int inFlight) {
    auto& events = engine::EventDispatcher::getInstance();
    for (int i = 0; i < kCoinRequestsPerFrame && inFlight + i < kCoinsInFlight; ++i) {
        ShowGold coin;
        coin.amount = 1.0;
        coin.single = true;
        coin.direct = true;
        coin.position = engine::Vec2(float(120 + (i * 97) % 400), 600.f);
        events.dispatchCustomEvent(MVEvent::kShowGold, &coin);
    }
}

void BM_PeakHarvestScene(benchmark::State& state) {
    engine::setLogLevel(engine::LogLevel::Warn);
    const std::string dataDir = gamebench::makeDataDir(state, "scene-bench");
    if (dataDir.empty()) return;
    prepareSave();
    if (!gamebench::startGame(state, dataDir)) return;
    engine::Director& director = engine::Director::getInstance();
    engine::Renderer* renderer = glimmora::runtimeRenderer();
    AppDelegate* app = glimmora::runtimeDelegate();
    MVGameScene* scene = app ? app->getGameScene() : nullptr;
    MVGameManager* manager = MVGameManager::getInstance();
    DirectDrawer direct;
    CaptureRenderer capture;
    if (!renderer || !scene || !scene->layer || !direct.ok()) {
        state.SkipWithError("no harvest scene or no offscreen renderer");
        gamebench::stopGame(dataDir);
        return;
    }
    glimmora::stepFrame();
    if (director.getRunningScene() != scene) {
        g_failure = "the harvest scene is not the running scene after launch";
        state.SkipWithError(g_failure.c_str());
        gamebench::stopGame(dataDir);
        return;
    }
    MVGameSceneLayer* layer = scene->layer;
    gamebench::hireEveryone(manager, kPairLevel, kFriendLevel);
    glimmora::stepFrame();
    const bool menuOpen = std::getenv("SCENE_BENCH_MENU") != nullptr;
    if (menuOpen && layer->menu != nullptr) {
        layer->menu->openMenu(1);
        glimmora::stepFrame();
    }

    engine::Scheduler* scheduler = director.getScheduler();
    const float dt = 1.f / 60.f;
    Clock::duration update{}, input{}, render{}, directTime{};
    unsigned long long steadyAllocations = 0, updateAllocations = 0, inputAllocations = 0;
    std::vector<double> updateSamples, frameSamples;
    updateSamples.reserve(size_t(kFrames));
    frameSamples.reserve(size_t(kFrames));
    double coinSum = 0, effectSum = 0, numberSum = 0;
    const unsigned startStage = manager->stageNum();
    int frame = 0, steady = 0, catFrames = 0, paused = 0;
    const int traceTop = std::getenv("SCENE_BENCH_TRACE") ? std::atoi(std::getenv("SCENE_BENCH_TRACE")) : 0;
    if (traceTop > 0) setAllocationHook(traceAllocation);
    state.SetIterationTime(0);
    for (auto _ : state) {
        (void)_;
        for (int f = 0; f < kWarmup + kFrames; ++f, ++frame) {
            // Not timed: the wall clock moves a second per 60 frames; the vegetable keeps its hit
            // points; the coins in the air are counted.
            if (frame > 0 && frame % 60 == 0) engine::Clock::advance(1);
            manager->enemyHp = manager->enemyMaxHp;
            const int inFlight = visibleChildrenAt(layer, kCoinZ);

            g_tracing = f >= kWarmup && traceTop > 0;
            auto t0 = Clock::now();
            const long a0 = allocationCount();
            engine::MainThreadQueue::getInstance().runPending();
            auto ti0 = Clock::now();
            const long ai0 = allocationCount();
            if (menuOpen)
                layer->attack();
            else
                tap();
            const long ai1 = allocationCount();
            auto ti1 = Clock::now();
            topUpCoins(inFlight);
            scheduler->update(dt);
            engine::AutoreleasePool::current().clear();
            const long aMid = allocationCount();
            auto t1 = Clock::now();
            renderer->beginFrame(engine::Color4B::BLACK);
            scene->visit(renderer, engine::AffineTransform::IDENTITY);
            renderer->endFrame();
            auto t2 = Clock::now();
            const long a1 = allocationCount();
            g_tracing = false;

            // The same frame captured (not timed), then drawn directly.
            capture.beginFrame(engine::Color4B::BLACK);
            scene->visit(&capture, engine::AffineTransform::IDENTITY);
            capture.endFrame();
            direct.prepare(capture);
            auto t3 = Clock::now();
            direct.draw(capture);
            auto t4 = Clock::now();

            if (f < kWarmup) continue;
            ++steady;
            update += t1 - t0;
            input += ti1 - ti0;
            inputAllocations += ai1 - ai0;
            updateSamples.push_back(ms(t1 - t0));
            frameSamples.push_back(ms(t2 - t0));
            render += t2 - t1;
            directTime += t4 - t3;
            steadyAllocations += a1 - a0;
            updateAllocations += aMid - a0;
            coinSum += inFlight;
            int busy = 0;
            for (auto& effect : layer->tapEffects)
                if (!effect->getCurrentAnimationName().empty()) ++busy;
            effectSum += busy;
            if (MVParticleManager* particles = MVParticleManager::getInstance()) {
                int rising = 0;
                for (engine::Label* label : particles->labelPool)
                    if (label->getOpacity() > 0) ++rising;
                numberSum += rising;
            }
            if (layer->bonusChara != nullptr && manager->bonusCharaShown) ++catFrames;
            if (manager->isNowPause()) {
                ++paused;
                notePause(manager, g_figures.pausedBy);
            }
        }
        state.SetIterationTime(ms(update + render) / 1000.0);
    }
    g_tracing = false;
    if (traceTop > 0) printTraces(traceTop, std::max(1, steady));

    // SCENE_BENCH_SHOT=FILE.png keeps the last frame, to see what was measured.
    if (const char* shot = std::getenv("SCENE_BENCH_SHOT")) renderer->saveScreenshot(shot);
    // Both paths drew the same last frame: compare the pictures.
    if (auto share = framebench::differingPixelShare(*renderer, direct, kWidth, kHeight))
        g_figures.differingPixels = *share;
    if (steady > 0) {
        Figures& g = g_figures;
        g.updateMs = ms(update) / steady;
        g.updateMedianMs = framebench::median(updateSamples);
        g.inputMs = ms(input) / steady;
        g.inputAllocationsPerFrame = double(inputAllocations) / steady;
        g.renderMs = ms(render) / steady;
        std::sort(frameSamples.begin(), frameSamples.end());
        g.worstFrameMs = frameSamples.back();
        g.p99FrameMs = frameSamples[std::min(frameSamples.size() - 1, frameSamples.size() * 99 / 100)];
        g.directMs = ms(directTime) / steady;
        g.allocationsPerFrame = double(steadyAllocations) / steady;
        g.updateAllocationsPerFrame = double(updateAllocations) / steady;
        g.coinsInFlight = coinSum / steady;
        g.tapEffectsBusy = effectSum / steady;
        g.numbersRising = numberSum / steady;
        g.texturedQuads = capture.texturedQuads;
        g.solidQuads = capture.solidQuads;
        g.drawCalls = renderer->getLastDrawCalls();
        g.directCalls = capture.batches.size();
        g.friends = layer->partyList.size();
        g.catShownFrames = catFrames;
        g.steadyFrames = steady;
        g.pausedFrames = paused;
        g.harvests = int(manager->stageNum() - startStage);
        g.valid = true;
        state.counters["update_ms"] = g.updateMs;
        state.counters["render_ms"] = g.renderMs;
        state.counters["direct_ms"] = g.directMs;
        state.counters["allocs_per_frame"] = g.allocationsPerFrame;
    }
    gamebench::stopGame(dataDir);
}
BENCHMARK(BM_PeakHarvestScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figures& g = g_figures;
    if (!g.valid) {
        std::printf("scene frame ratio: n/a (%s)\n",
                    g_failure.empty() ? "the benchmark did not run" : g_failure.c_str());
        return 1;
    }
    std::printf("frames: %d steady (first %d not counted), %zu friends on the field\n", g.steadyFrames,
                kWarmup, g.friends);
    std::printf(
        "scene: %.1f coins in flight, %.2f of 3 tap effects playing, %.1f damage numbers rising, "
        "cat out %d of %d frames, %d frames paused, %d harvests\n",
        g.coinsInFlight, g.tapEffectsBusy, g.numbersRising, g.catShownFrames, g.steadyFrames, g.pausedFrames,
        g.harvests);
    if (!g.pausedBy.empty()) std::printf("warning: the scene was paused (%s)\n", g.pausedBy.c_str());
    std::printf(
        "last frame: %zu textured + %zu solid quads; %zu draw calls ours, %zu direct; %.2f %% of "
        "pixels differ between the two\n",
        g.texturedQuads, g.solidQuads, g.drawCalls, g.directCalls, 100.0 * g.differingPixels);
    std::printf("update per frame: %.3f ms (median %.3f ms; the tap's dispatch %.3f ms of it)\n", g.updateMs,
                g.updateMedianMs, g.inputMs);
    std::printf("render per frame: %.3f ms (the same quads directly with SDL: %.3f ms)\n", g.renderMs,
                g.directMs);
    std::printf(
        "heap allocations per frame (steady state): %.2f (update %.2f, of which the tap's dispatch %.2f; "
        "render %.2f)\n",
        g.allocationsPerFrame, g.updateAllocationsPerFrame, g.inputAllocationsPerFrame,
        g.allocationsPerFrame - g.updateAllocationsPerFrame);
    std::printf("frame (update + render): worst %.3f ms, 99th percentile %.3f ms, mean %.3f ms\n",
                g.worstFrameMs, g.p99FrameMs, g.updateMs + g.renderMs);
    std::printf("scene frame ratio: %.3f\n", (g.updateMs + g.renderMs) / g.directMs);
    return 0;
}
