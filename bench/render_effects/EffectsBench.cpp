// The height fog, the depth outline and the full-screen blur (downsample 2) at 1920x1080 on the
// CPU device, each on a forward renderer with a small scene (a floor and a few cubes; the camera
// asks for depth and the opaque copy). One frame per iteration; "effect_ms" is the frame time less
// that of the same frames with the feature switched off (measured first), and "pool_created" counts
// textures the pool made during the timed frames (steady state: 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "render_features/RenderFeatures.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/post_process_ex/SobelOutlineFeature.h"
#include "samples/shaders/SampleShaders.h"

namespace {

using namespace engine;

// The material is held through a shared pointer and set as the shared one, so the five cubes of
// the scene all draw with the single "Box" material instead of a copy each.
void AddObject(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
               glm::vec3 position, glm::vec3 scale) {
  GameObject* go = GameObject::Create("Object");
  go->GetTransform().SetPosition(position);
  go->GetTransform().SetLocalScale(scale);
  MeshRenderer* r = go->AddComponent<MeshRenderer>();
  r->SetMesh(mesh);
  r->SetSharedMaterial(material);
}

// Mean wall time of a frame in milliseconds over `frames` frames, which must be at least 1 because
// the total is divided by it. Nothing here advances the engine's manual clock; the steady clock
// alone does the timing.
double FrameMs(Engine& eng, int frames, bool useOutline) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    // The outline is requested anew before each frame, inside the timed span, so the request
    // counts towards the effect's cost. The check skips the request while there is no feature
    // instance.
    if (useOutline && SobelOutlineFeature::instance())
      SobelOutlineFeature::instance()->Use(SobelOutlineData{});
    eng.RunFrame();
  }
  std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - start;
  return d.count() / frames;
}

// Google Benchmark may call this several times while it settles on an iteration count; each call
// builds a new engine and scene and measures its own baseline. The pipeline is declared after the
// engine it attaches to, so it is destroyed first.
void RunEffect(benchmark::State& state, const Json& feature, bool useOutline) {
  EngineOptions options;
  options.clockMode = ClockMode::Manual;
  Engine eng(options);
  samples::RegisterSampleShaders();
  RegisterRenderFeatures();
  // The custom scale is static state that outlives this run, hence the switch back at the end.
  RenderPipelineEx::SetUseCustomRenderScale(true);
  RenderPipelineEx::SetCustomRenderScale(1.0f);
  Display::Main().SetSize(1920, 1080);
  Json asset = {{"renderers", Json::array({Json{{"type", "ForwardRenderer"},
                                                {"features", Json::array({feature})}}})}};
  RenderPipeline pipeline(asset);
  pipeline.Device().Recorder().SetEnabled(false);
  pipeline.Attach(eng);
  Camera* cam = GameObject::Create("Camera")->AddComponent<Camera>();
  cam->GetTransform().SetPosition({0, 3, -10});
  cam->GetTransform().SetRotation(Transform::Euler({15, 0, 0}));
  cam->SetRequiresDepthTexture(true);
  cam->SetRequiresOpaqueTexture(true);
  auto lit = Shader::Find("Universal Render Pipeline/Lit");
  auto floor = std::make_shared<Material>(lit, "Floor");
  auto box = std::make_shared<Material>(lit, "Box");
  box->SetColor("_BaseColor", {0.8f, 0.3f, 0.2f, 1});
  AddObject(MeshPrimitives::Plane(60, 8), floor, {0, 0, 10}, {1, 1, 1});
  // Positions run from x -6, z 4 to x 6, z 12. With the camera at z -10, the cubes lie 14 to 22
  // units ahead along z, so the depth texture holds a spread of distances.
  for (int i = 0; i < 5; ++i)
    AddObject(MeshPrimitives::Cube(), box, {-6.0f + 3.0f * i, 1, 4.0f + 2.0f * i}, {2, 2, 2});

  // Index 0 is the feature under test, as the asset lists no other.
  ScriptableRendererFeature& f = *pipeline.GetRenderer(0).rendererFeatures()[0];
  f.SetActive(false);
  FrameMs(eng, 3, false);
  const double baseline = FrameMs(eng, 5, false);
  f.SetActive(true);
  // Untimed frames with the feature on let first-use allocations happen before the pool counter is
  // read; reading it earlier would count them as steady-state ones.
  FrameMs(eng, 3, useOutline);
  const int created = pipeline.Device().Pool().Counters().created;
  double total = 0;
  int frames = 0;
  for (auto _ : state) {
    total += FrameMs(eng, 1, useOutline);
    ++frames;
  }
  // For example, 5 frames totalling 130 ms over a 20 ms baseline give 26 - 20 = 6 ms. Noise can
  // push a very cheap effect below zero.
  state.counters["effect_ms"] = total / frames - baseline;
  state.counters["baseline_ms"] = baseline;
  state.counters["pool_created"] = pipeline.Device().Pool().Counters().created - created;
  RenderPipelineEx::SetUseCustomRenderScale(false);
}

void BM_HeightFog1080p(benchmark::State& state) {
  RunEffect(state,
            Json{{"type", "HeightFog"},
                 {"fields",
                  {{"m_Settings", {{"renderPassEvent", 500}, {"shader", "Hidden/HeightFog"}}}}}},
            false);
}
// Real time is used because the main thread's CPU time would leave out work done on the engine's
// worker threads.
BENCHMARK(BM_HeightFog1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The only benchmark here that passes true, since the outline is asked for through Use on every
// frame.
void BM_SobelOutline1080p(benchmark::State& state) {
  RunEffect(state,
            Json{{"type", "SobelOutlineFeature"},
                 {"fields", {{"m_Shader", "Hidden/SobelOutline"}, {"m_Event", 550}}}},
            true);
}
BENCHMARK(BM_SobelOutline1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// With no per-frame request, the active flag is all that separates the timed frames from the
// baseline ones.
void BM_BlurDownsample2_1080p(benchmark::State& state) {
  RunEffect(state,
            Json{{"type", "BlurFeature"},
                 {"fields",
                  {{"passSettings",
                    {{"renderPassEvent", 500},
                     {"downsample", 2},
                     {"blurShader", "Hidden/FullscreenBlur"}}}}}},
            false);
}
BENCHMARK(BM_BlurDownsample2_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
