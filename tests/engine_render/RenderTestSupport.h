// A manual-clock engine with a render pipeline of the layer's own MinimalRenderer, a small display,
// a flat-colour test shader and helpers to place cameras and meshes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Material.h"
#include "engine/render/MinimalRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScriptableRenderer.h"
#include "tests/support/TestEngine.h"

namespace render_test {

// "Test/Flat": tag "SRPDefaultUnlit", draws _Color; cull back, depth LessEqual, writes depth.
std::shared_ptr<engine::Shader> FlatShader();
std::shared_ptr<engine::Material> FlatMaterial(const std::string& name, const glm::vec4& color);

// A feature whose scheduling calls a hook registered under the feature's name.
class HookFeature : public engine::ScriptableRendererFeature {
 public:
  using Hook = std::function<void(engine::ScriptableRenderer&, engine::RenderingData&)>;
  static std::map<std::string, Hook>& Hooks();
  void Create() override { ++created; }
  void AddRenderPasses(engine::ScriptableRenderer& r, engine::RenderingData& d) override {
    auto it = Hooks().find(name());
    if (it != Hooks().end()) it->second(r, d);
  }
  int created = 0;
};

// A pass that runs a function.
class LambdaPass : public engine::ScriptableRenderPass {
 public:
  using Fn = std::function<void(engine::ScriptableRenderContext&, engine::RenderingData&)>;
  LambdaPass(std::string name, engine::RenderPassEvent evt, Fn fn = {}) : m_Fn(std::move(fn)) {
    SetProfilingName(std::move(name));
    SetRenderPassEvent(evt);
  }
  void Execute(engine::ScriptableRenderContext& c, engine::RenderingData& d) override {
    if (m_Fn) m_Fn(c, d);
  }

 private:
  Fn m_Fn;
};

class RenderTest : public testing_support::EngineTest {
 protected:
  RenderTest();
  ~RenderTest() override;

  // A pipeline with one renderer of `type`, these feature entries and renderer fields.
  void MakePipeline(engine::Json features = engine::Json::array(),
                    const std::string& type = "MinimalRenderer",
                    engine::Json fields = engine::Json::object());
  engine::Camera* MakeCamera(const std::string& name, glm::vec3 position,
                             engine::CameraRenderType type = engine::CameraRenderType::Base);
  engine::MeshRenderer* MakeObject(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                                   std::shared_ptr<engine::Material> material, glm::vec3 position,
                                   glm::vec3 scale = glm::vec3(1.0f), int layer = 0);
  // The display these tests render to: 32x24, transparent black. A process-state reset puts back
  // the default display, so a fixture that resets after this one's set-up calls it again.
  void UseTestDisplay();
  void RenderFrame() { Frame(); }
  const engine::CameraRecord& Record(const std::string& camera);
  glm::vec4 Pixel(int x, int y) { return engine::Display::Main().Backbuffer().GetColor(x, y); }
  engine::CpuDevice& Device() { return m_Pipeline->Device(); }

  std::unique_ptr<engine::RenderPipeline> m_Pipeline;
};

// Decodes a PNG file with libpng into RGBA8 rows, top row first.
std::vector<std::uint8_t> ReadPng(const std::string& path, int& w, int& h);

::testing::AssertionResult NearColor(const glm::vec4& got, const glm::vec4& want,
                                     float tolerance = 0.02f);

}  // namespace render_test
