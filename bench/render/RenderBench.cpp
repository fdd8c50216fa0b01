// Render costs on the CPU device:
//  - the sample scene (base camera with post-processing and an overlay UI camera, about 20,000
//    triangles) at 1280x720, one frame per iteration;
//  - the layer's own cost per frame with 20 empty passes on each of two cameras (base and
//    overlay), a renderer with no passes of its own and cameras that clear nothing, so no pixel
//    work is measured.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "render_features/RenderFeatures.h"
#include "samples/render/SampleScene.h"
#include "samples/shaders/SampleShaders.h"

namespace {

using namespace engine;

void BM_SampleSceneFrame(benchmark::State& state) {
  EngineOptions options;
  options.clockMode = ClockMode::Manual;
  options.workerThreads = static_cast<int>(state.range(0));
  Engine eng(options);
  samples::RegisterSampleShaders();
  RegisterRenderFeatures();
  samples::RegisterSampleAssets();
  Display::Main().SetSize(1280, 720);
  RenderPipeline pipeline(samples::SamplePipelineAsset());
  pipeline.Device().Recorder().SetEnabled(false);
  pipeline.Attach(eng);
  samples::LoadSampleScene();
  eng.RunFrame();
  int triangles = 0;
  for (Renderer* r : Renderer::AllRenderers())
    if (r->DrawnMesh()) triangles += r->DrawnMesh()->TriangleCount();
  for (auto _ : state) eng.RunFrame();
  state.counters["triangles"] = triangles;
  state.counters["workers"] = eng.Workers().ThreadCount();
}
// Argument: worker threads (the main thread works too).
BENCHMARK(BM_SampleSceneFrame)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

class EmptyPass : public ScriptableRenderPass {
 public:
  explicit EmptyPass(int i) {
    SetProfilingName("Empty" + std::to_string(i));
    SetRenderPassEvent(ToEvent(i * 50));
  }
  void Execute(ScriptableRenderContext&, RenderingData&) override {}
};

class EmptyPassesFeature : public ScriptableRendererFeature {
 public:
  void Create() override {
    for (int i = 0; i < 20; ++i) m_Passes.push_back(std::make_unique<EmptyPass>(i));
  }
  void AddRenderPasses(ScriptableRenderer& r, RenderingData&) override {
    for (auto& p : m_Passes) r.EnqueuePass(p.get());
  }

 private:
  std::vector<std::unique_ptr<EmptyPass>> m_Passes;
};

class NoPassRenderer : public ScriptableRenderer {
 public:
  using ScriptableRenderer::ScriptableRenderer;
  void Setup(ScriptableRenderContext&, RenderingData&) override {}
};

void BM_LayerCostTwentyEmptyPasses(benchmark::State& state) {
  EngineOptions options;
  options.clockMode = ClockMode::Manual;
  Engine eng(options);
  RendererFeatureTypes::Global().Register<EmptyPassesFeature>("BenchEmptyPasses");
  RendererTypes::Global().Register(
      "BenchNoPassRenderer",
      [](std::vector<std::unique_ptr<ScriptableRendererFeature>> f, const Json&) {
        return std::make_unique<NoPassRenderer>(std::move(f));
      });
  Display::Main().SetSize(1280, 720);
  Json asset = {
      {"renderers",
       Json::array({Json{{"type", "BenchNoPassRenderer"},
                         {"features", Json::array({Json{{"type", "BenchEmptyPasses"}}})}}})}};
  RenderPipeline pipeline(asset);
  pipeline.Device().Recorder().SetEnabled(false);
  pipeline.Attach(eng);
  Camera* base = GameObject::Create("Base")->AddComponent<Camera>();
  Camera* overlay = GameObject::Create("Overlay")->AddComponent<Camera>();
  overlay->SetRenderType(CameraRenderType::Overlay);
  base->SetClearFlags(CameraClearFlags::Nothing);
  overlay->SetClearDepth(false);
  base->SetStack({overlay});
  eng.RunFrame();
  for (auto _ : state) pipeline.Render({base, overlay});
  state.counters["passes_per_camera"] = 20;
}
BENCHMARK(BM_LayerCostTwentyEmptyPasses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
