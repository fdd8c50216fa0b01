// Costs of the twist shadow, portrait, UI model texture and the two planar reflections on the CPU
// device at 1920x1080 (a stack render scale of 1):
//  - all five on the render sample, one frame per iteration, with what steady state must not do:
//    pool textures and compute buffers made per frame, shear matrices rebuilt with a still light
//    (with and without the overlay UI camera);
//  - the screen-space reflection's pass alone (its three kernels over 30x17 groups of 32x32);
//  - the planar reflection's pass alone (the sample mirrored into 1024x512, 4 blur levels).
// The passes alone are timed between two marker passes queued around them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "render_features/RenderFeatures.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/twist_shadow/TwistShadowFeature.h"
#include "samples/render/FeatureShowcases.h"
#include "samples/render/SampleScene.h"
#include "samples/shaders/SampleShaders.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Marker features: "TimerStart" and "TimerStop" enqueue a pass at the event in their "fields"
// that records the time; placed before and after a feature, they bracket its pass.
struct Stopwatch {
  Clock::time_point start, stop;
  static Stopwatch& Get() {
    static Stopwatch s;
    return s;
  }
};

class MarkerPass : public ScriptableRenderPass {
 public:
  explicit MarkerPass(bool start) : m_Start(start) { SetProfilingName(start ? "Start" : "Stop"); }
  void Execute(ScriptableRenderContext&, RenderingData&) override {
    (m_Start ? Stopwatch::Get().start : Stopwatch::Get().stop) = Clock::now();
  }

 private:
  bool m_Start;
};

template <bool kStart>
class MarkerFeature : public ScriptableRendererFeature {
 public:
  void Create() override {
    m_Pass = std::make_unique<MarkerPass>(kStart);
    m_Pass->SetRenderPassEvent(ToEvent(m_Event));
  }
  void AddRenderPasses(ScriptableRenderer& r, RenderingData& d) override {
    if (d.cameraData.renderType == CameraRenderType::Base) r.EnqueuePass(m_Pass.get());
  }
  int m_Event = 0;
  static void DescribeFields(FieldTable<MarkerFeature>& f) {
    f.Field("event", &MarkerFeature::m_Event);
  }

 private:
  std::unique_ptr<MarkerPass> m_Pass;
};

struct Fixture {
  Engine eng;
  std::unique_ptr<RenderPipeline> pipeline;
  samples::Showcase showcase;

  static EngineOptions Options() {
    EngineOptions o;
    o.clockMode = ClockMode::Manual;
    return o;
  }
  explicit Fixture(const std::function<samples::Showcase()>& pick) : eng(Options()) {
    samples::RegisterSampleShaders();
    RegisterRenderFeatures();
    RendererFeatureTypes::Global().Register<MarkerFeature<true>>("TimerStart");
    RendererFeatureTypes::Global().Register<MarkerFeature<false>>("TimerStop");
    samples::RegisterSampleAssets();
    RenderPipelineEx::SetUseCustomRenderScale(true);
    RenderPipelineEx::SetCustomRenderScale(1.0f);
    Display::Main().SetSize(1920, 1080);
    showcase = pick();
  }
  ~Fixture() { RenderPipelineEx::SetUseCustomRenderScale(false); }
  // Brackets the feature at `index` of the renderer's features with the markers at `event`.
  void Bracket(size_t index, int event) {
    Json& features = showcase.pipelineAsset["renderers"][0]["features"];
    Json stop = {{"type", "TimerStop"}, {"fields", {{"event", event}}}};
    Json start = {{"type", "TimerStart"}, {"fields", {{"event", event}}}};
    features.insert(features.begin() + static_cast<std::ptrdiff_t>(index) + 1, stop);
    features.insert(features.begin() + static_cast<std::ptrdiff_t>(index), start);
  }
  void Start(int warmFrames) {
    pipeline = std::make_unique<RenderPipeline>(showcase.pipelineAsset);
    pipeline->Device().Recorder().SetEnabled(false);
    pipeline->Attach(eng);
    eng.Scenes().LoadScene(showcase.sceneDocument, showcase.file, LoadSceneMode::Single);
    for (int i = 0; i < warmFrames; ++i) Frame(i);
  }
  void Frame(int i) {
    if (showcase.beforeFrame) showcase.beforeFrame(i);
    eng.GetClock().Advance(1.0 / 30.0);
    eng.RunFrame();
  }
  template <class T>
  T* Find() {
    for (auto& f : pipeline->GetRenderer(0).rendererFeatures())
      if (auto* t = dynamic_cast<T*>(f.get())) return t;
    return nullptr;
  }
};

size_t IndexOf(const Json& asset, const std::string& type) {
  const Json& features = asset["renderers"][0]["features"];
  for (size_t i = 0; i < features.size(); ++i)
    if (features[i]["type"] == type) return i;
  return features.size();
}

// Argument 1: the sample's overlay UI camera renders too. Then the screen-space reflection's
// buffer is made again every frame: the overlay camera sees no request and releases it, as the
// feature's scheduling says; with the base camera alone it is kept.
void BM_AllFiveFeaturesFrame(benchmark::State& state) {
  Fixture fx(samples::AllFeaturesShowcase);
  if (state.range(0) == 0)
    for (Json& o : fx.showcase.sceneDocument["objects"])
      if (o["name"] == "MainCamera") o["components"][0]["fields"]["m_Stack"] = Json::array();
  fx.Start(3);
  TwistShadowFeature* twist = fx.Find<TwistShadowFeature>();
  const PoolCounters before = fx.pipeline->Device().Pool().Counters();
  const int buffers = ComputeBuffer::CreatedCount();
  const int rebuilds = twist && twist->m_Pass ? twist->m_Pass->MatrixRebuildCount() : 0;
  int frame = 3, frames = 0;
  for (auto _ : state) {
    fx.Frame(frame++);
    ++frames;
  }
  const PoolCounters after = fx.pipeline->Device().Pool().Counters();
  state.counters["pool_created_per_frame"] =
      static_cast<double>(after.created - before.created) / frames;
  state.counters["buffers_created_per_frame"] =
      static_cast<double>(ComputeBuffer::CreatedCount() - buffers) / frames;
  state.counters["shear_rebuilds"] =
      twist && twist->m_Pass ? twist->m_Pass->MatrixRebuildCount() - rebuilds : -1;
}
BENCHMARK(BM_AllFiveFeaturesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass, timed between the markers.
void TimePass(benchmark::State& state, const std::string& showcaseFile, const std::string& type,
              int event, const std::function<void(samples::Showcase&)>& adjust = {}) {
  Fixture fx([&] {
    for (samples::Showcase& s : samples::FeatureShowcases())
      if (s.file == showcaseFile) return s;
    return samples::Showcase{};
  });
  if (adjust) adjust(fx.showcase);
  fx.Bracket(IndexOf(fx.showcase.pipelineAsset, type), event);
  fx.Start(3);
  int frame = 3;
  for (auto _ : state) {
    fx.Frame(frame++);
    state.SetIterationTime(
        std::chrono::duration<double>(Stopwatch::Get().stop - Stopwatch::Get().start).count());
  }
}

void BM_ScreenSpaceReflectionKernels(benchmark::State& state) {
  TimePass(state, "sspr.png", "ScreenSpacePlanarReflectionsFeature", 450);
  state.counters["groups"] = 30 * 17;
}
BENCHMARK(BM_ScreenSpaceReflectionKernels)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PlanarReflection1024x512Blur4(benchmark::State& state) {
  TimePass(state, "reflection.png", "PlanarReflection", 0, [](samples::Showcase& s) {
    for (Json& o : s.sceneDocument["objects"])
      for (Json& c : o["components"])
        if (c["type"] == "PlanarReflectionToggle") c["fields"]["m_BlurIterations"] = 4;
  });
}
BENCHMARK(BM_PlanarReflection1024x512Blur4)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
