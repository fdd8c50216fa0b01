// Frames of the tween runner on the manual clock, reported per tween:
//  - N image fades in flight (a frame moves each once);
//  - N splash-shaped sequences (interval, callback, fade in, fade out, callback) in flight;
//  - making and finishing N fades (creation, one frame to their end, removal).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/media/Tweens.h"
#include "engine/ui/Image.h"

namespace {

struct Scene {
  std::unique_ptr<engine::Engine> eng;
  std::vector<engine::Image*> images;

  explicit Scene(int count) {
    engine::EngineOptions options;
    options.clockMode = engine::ClockMode::Manual;
    eng = std::make_unique<engine::Engine>(options);
    eng->RunFrame();
    for (int i = 0; i < count; ++i)
      images.push_back(engine::GameObject::Create("img")->AddComponent<engine::Image>());
  }
  void Frame(double seconds) {
    eng->GetClock().Advance(seconds);
    eng->RunFrame();
  }
};

void BM_FadesInFlight(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  // Long enough never to finish during the run.
  for (engine::Image* image : scene.images) engine::Tweens::Fade(*image, 0.0f, 1e9);
  scene.Frame(0.0);
  for (auto _ : state) scene.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FadesInFlight)->Arg(100)->Arg(10000);

void BM_SequencesInFlight(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  int shown = 0;
  for (engine::Image* image : scene.images) {
    auto seq = engine::Tweens::NewSequence();
    seq->AppendInterval(0.5)
        .AppendCallback([&shown, image] {
          image->SetAlpha(0.0f);
          ++shown;
        })
        .Append(engine::Tweens::Fade(*image, 1.0f, 1e9))
        .Append(engine::Tweens::Fade(*image, 0.0f, 0.25))
        .AppendCallback([] {});
    seq->SetTarget(image->GetGameObject());
  }
  scene.Frame(1.0);  // every sequence is inside its first fade
  for (auto _ : state) scene.Frame(1.0 / 60.0);
  benchmark::DoNotOptimize(shown);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequencesInFlight)->Arg(100)->Arg(10000);

void BM_MakeAndFinishFades(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (engine::Image* image : scene.images) engine::Tweens::Fade(*image, 0.5f, 0.1);
    scene.Frame(1.0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeAndFinishFades)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
