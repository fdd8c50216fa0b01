// UI render costs on the CPU device at 1920x1080 (8 worker threads unless told otherwise):
//  - the renderer's one-level blurred background (the dual-Kawase blur of the screen into the
//    half-size cached texture);
//  - the UI blur feature's BlurPass with 3 levels into a full-size texture;
//  - a frame of the sample scene under a cached blur (base camera skipped) against a full scene
//    frame, and whether the pool makes textures in cached frames;
//  - a full-screen UI capture, from the request to the PNG file.
// The CPU column is the whole process's CPU time (every worker): on a busy machine real time says
// little, and CPU time / (workers + 1) is what the work takes on free cores.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "render_features/RenderFeatures.h"
#include "render_features/pipeline/DualKawaseBlur.h"
#include "render_features/ui_blur/BlurPass.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "render_features/ui_capture/UICaptureHelper.h"
#include "samples/render/SampleScene.h"
#include "samples/shaders/SampleShaders.h"

namespace {

using namespace engine;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A pass the bench hands to the renderer through a feature.
ScriptableRenderPass* g_Pass = nullptr;

class BenchPassFeature : public ScriptableRendererFeature {
 public:
  void Create() override {}
  void AddRenderPasses(ScriptableRenderer& r, RenderingData& d) override {
    if (g_Pass && d.cameraData.renderType == CameraRenderType::Base) r.EnqueuePass(g_Pass);
  }
};

class NoPassRenderer : public ScriptableRenderer {
 public:
  using ScriptableRenderer::ScriptableRenderer;
  void Setup(ScriptableRenderContext&, RenderingData&) override {}
};

struct World {
  explicit World(int workers) : eng(Options(workers)) {
    samples::RegisterSampleShaders();
    RegisterRenderFeatures();
    samples::RegisterSampleAssets();
    Display::Main().SetSize(kWidth, kHeight);
  }
  static EngineOptions Options(int workers) {
    EngineOptions o;
    o.clockMode = ClockMode::Manual;
    o.workerThreads = workers;
    return o;
  }
  Engine eng;
};

// One camera that clears nothing and a renderer of no passes of its own: only g_Pass works.
struct PassBench : World {
  PassBench() : World(8) {
    static bool s_Registered = [] {
      RendererFeatureTypes::Global().Register<BenchPassFeature>("UIBenchPass");
      RendererTypes::Global().Register(
          "UIBenchRenderer",
          [](std::vector<std::unique_ptr<ScriptableRendererFeature>> f, const Json&) {
            return std::make_unique<NoPassRenderer>(std::move(f));
          });
      return true;
    }();
    (void)s_Registered;
    Json asset = {{"renderers",
                   Json::array({Json{{"type", "UIBenchRenderer"},
                                     {"features", Json::array({Json{{"type", "UIBenchPass"}}})}}})},
                  {"m_Resolution", {{"x", kWidth}, {"y", kHeight}}}};
    pipeline = std::make_unique<RenderPipeline>(asset);
    pipeline->Device().Recorder().SetEnabled(false);
    camera = GameObject::Create("Base")->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::Nothing);
    material =
        std::make_shared<Material>(Shader::Find("Hidden/PostProcessEX/DualKawaseBlur"), "Blur");
    Display::Main().Backbuffer().FillColor({0.3f, 0.5f, 0.7f, 1.0f});
  }
  ~PassBench() { g_Pass = nullptr; }
  std::unique_ptr<RenderPipeline> pipeline;
  Camera* camera = nullptr;
  std::shared_ptr<Material> material;
};

void BM_RendererOneLevelBlurredBackground(benchmark::State& state) {
  PassBench b;
  RenderTextureDescriptor half(kWidth / 2, kHeight / 2);
  RenderTexture destination(half, "_UIBlurTexture");
  DualKawaseBlur blur(RenderPassEvent::BeforeRenderingTransparents, b.material, 1);
  g_Pass = &blur;
  for (auto _ : state) {
    blur.Setup(RenderTargetIdentifier::CameraTarget(), &destination, 0.2f);
    blur.SetDirty();
    b.pipeline->Render({b.camera});
  }
}
BENCHMARK(BM_RendererOneLevelBlurredBackground)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_BlurPassThreeLevels(benchmark::State& state) {
  PassBench b;
  RenderTextureDescriptor full(kWidth, kHeight);
  full.sRGB = true;
  RenderTexture destination(full, "_UIBlurTexture");
  RendererFeatures::UIBlur::BlurPass blur(ToEvent(498), 3);
  g_Pass = &blur;
  for (auto _ : state) {
    blur.Setup(&destination, b.material);
    blur.SetDirty();
    b.pipeline->Render({b.camera});
  }
}
BENCHMARK(BM_BlurPassThreeLevels)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The sample scene at 1920x1080 rendered at scale 1.
struct SceneBench : World {
  explicit SceneBench(int workers) : World(workers) {
    Json asset = samples::SamplePipelineAsset();
    asset["m_Resolution"] = {{"x", kWidth}, {"y", kHeight}};
    pipeline = std::make_unique<RenderPipeline>(asset);
    pipeline->Device().Recorder().SetEnabled(false);
    pipeline->Attach(eng);
    samples::LoadSampleScene();
    Frame(3);
  }
  ~SceneBench() { RendererFeatures::UIRender::UIRenderFeature::Clear(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) eng.RunFrame();
  }
  std::unique_ptr<RenderPipeline> pipeline;
};

void BM_FullSceneFrame(benchmark::State& state) {
  SceneBench b(static_cast<int>(state.range(0)));
  for (auto _ : state) b.Frame();
}
BENCHMARK(BM_FullSceneFrame)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_CachedBlurFrame(benchmark::State& state) {
  SceneBench b(static_cast<int>(state.range(0)));
  RendererFeatures::UIRender::UIRenderFeature::Use();
  b.Frame(2);  // the blurred frame, then cached
  const int created = b.pipeline->Device().Pool().Counters().created;
  for (auto _ : state) b.Frame();
  state.counters["textures_made"] = b.pipeline->Device().Pool().Counters().created - created;
}
BENCHMARK(BM_CachedBlurFrame)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_FullScreenCaptureToPng(benchmark::State& state) {
  SceneBench b(8);
  auto* helper = GameObject::Create("Capture")->AddComponent<UICaptureHelper>();
  const std::string path =
      (std::filesystem::temp_directory_path() / "ui_render_bench_capture.png").string();
  for (auto _ : state) {
    helper->RequestCaptureFullscreenUI();
    while (helper->IsCapturing()) b.Frame();
    if (!helper->SaveTextureToFile(path)) state.SkipWithError("capture failed");
  }
  std::filesystem::remove(path);
  state.counters["frames_per_capture"] = 2;
}
BENCHMARK(BM_FullScreenCaptureToPng)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
