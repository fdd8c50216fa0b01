// The frame loop's own cost: 10,000 components whose update does nothing, one per object, on the
// manual clock (no waiting between frames).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

class Idle : public engine::Behaviour {
 public:
  void Update() override {}
  void LateUpdate() override {}
};

void BM_FrameWithIdleComponents(benchmark::State& state) {
  engine::EngineOptions options;
  options.clockMode = engine::ClockMode::Manual;
  engine::Engine eng(options);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i)
    engine::GameObject::Create("idle " + std::to_string(i))->AddComponent<Idle>();
  eng.RunFrame();  // starts
  for (auto _ : state) eng.RunFrame();
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
