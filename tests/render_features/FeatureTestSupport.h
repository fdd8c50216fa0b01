// The render-layer fixture with the game's features, the forward renderer and the sample shaders.
#pragma once

#include "engine/render/RenderAssets.h"
#include "render_features/RenderFeatures.h"
#include "render_features/pipeline/ForwardRenderer.h"
#include "samples/shaders/SampleShaders.h"
#include "tests/engine_render/RenderTestSupport.h"
#include "tools/ProcessReset.h"

namespace render_test {

class FeatureTest : public RenderTest {
 protected:
  FeatureTest() {
    samples::RegisterSampleShaders();
    RegisterRenderFeatures();
    tools::ResetProcessState();
    UseTestDisplay();
  }
  ~FeatureTest() override { tools::ResetProcessState(); }

  void MakeForward(engine::Json features, engine::Json fields = engine::Json::object()) {
    MakePipeline(std::move(features), "ForwardRenderer", std::move(fields));
  }
  ForwardRenderer& Forward() { return dynamic_cast<ForwardRenderer&>(m_Pipeline->GetRenderer(0)); }
  template <class T>
  T* Feature(size_t index = 0) {
    return dynamic_cast<T*>(m_Pipeline->GetRenderer(0).rendererFeatures().at(index).get());
  }
  // Position of the first BeginSample of that name in the camera's list (-1 when absent).
  int Scope(const std::string& camera, const std::string& name) {
    return Record(camera).IndexOf("BeginSample", name);
  }
};

inline engine::Json Hook(const std::string& name) {
  return engine::Json{{"type", "HookFeature"}, {"name", name}};
}

}  // namespace render_test
