// The dress-up room: one frame with every child out of the bar and standing in the room (their
// animators, arm solvers and skinned arms all running), its software drawing, and one placement
// of a child let go among ten others (the circle, the ground and the neighbours' re-sort).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "backend/Draw.h"
#include "engine/Engine.h"
#include "game/characters/CharacterBarController.h"
#include "game/characters/CharacterManager.h"

namespace playset {
namespace {

constexpr int kDressUp = 4;
const char* const kKids[] = {"mia", "leo", "zoe", "sam", "ava", "kai", "noor", "ben"};

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    return c;
}

void frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0f / 60.0f);
}

// Opens the bar and lets every child in it go on the floor, spread across the room.
void everyoneOut(Engine& e) {
    e.loadSceneNow(kDressUp);
    frames(e, 90);
    auto* bar = CharacterBarController::instance.get();
    bar->PanelButtonFunction();
    frames(e, 60);
    int i = 0;
    for (auto& point : bar->arrayOfStandingPoints)
        while (point->childCount() > 0) {
            Node* kid = point->child(0);
            kid->setParent(nullptr);
            kid->setPosition(Vec3(-12.0f + 3.0f * static_cast<float>(i), -3.0f - 0.3f * static_cast<float>(i % 3), 0.0f));
            kid->getComponent<CharacterManager>()->InteractedWith();
            ++i;
        }
    frames(e, 60);
}

void BM_DressUpFrameEveryoneOut(benchmark::State& state) {
    Engine e(quietConfig());
    everyoneOut(e);
    for (auto _ : state) e.frame(1.0f / 60.0f);
    state.counters["characters"] = static_cast<double>(e.findObjectsOfType<CharacterManager>().size());
}
BENCHMARK(BM_DressUpFrameEveryoneOut)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_DressUpDrawEveryoneOut(benchmark::State& state) {
    Engine e(quietConfig());
    everyoneOut(e);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1200, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        backend::Drawer drawer(renderer, e.assets().contentDir());
        drawer.draw(e);  // textures made outside the timing
        for (auto _ : state) {
            e.frame(1.0f / 60.0f);
            drawer.draw(e);
            SDL_RenderFlush(renderer);
        }
        state.counters["triangles"] = drawer.stats().triangles;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_DressUpDrawEveryoneOut)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// Ten children stand close around the spot where the eleventh is let go: all of them are met by
// its re-sort circle and re-based.
void BM_CharacterPlacementTenNearby(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(kDressUp);
    frames(e, 90);
    std::vector<CharacterManager*> crowd;
    for (int i = 0; i < 11; ++i) {
        Node* kid = e.instantiate(e.templateNode(std::string("dressup_kid_") + kKids[i % 8]));
        kid->setLocalScale(Vec3(0.65f, 0.65f, 1.0f));
        kid->setPosition(Vec3(2.0f + 0.09f * static_cast<float>(i), -3.2f + 0.02f * static_cast<float>(i % 5), 0.0f));
        crowd.push_back(kid->getComponent<CharacterManager>());
    }
    frames(e, 2);
    for (auto* c : crowd) c->InteractedWith();
    frames(e, 2);
    CharacterManager* placed = crowd.back();
    int nearby = 0;
    for (auto _ : state) {
        placed->node()->setPosition(Vec3(2.45f, -3.25f, 0.0f));
        placed->InteractedWith();
    }
    for (auto* c : crowd)
        if (c != placed && glm::distance(c->node()->position(), placed->node()->position()) <= 2.0f) ++nearby;
    state.counters["nearby"] = nearby;
}
BENCHMARK(BM_CharacterPlacementTenNearby)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
