// A base camera over a two-coloured scene (red left half, blue right half) and an orthographic
// overlay UI camera with a green square on the "UI" layer in the upper right, on a 32 x 24
// display. The layers "UICapture" (9) and "BlurredUI" (10) are named as in the sample project.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {

class UISceneTest : public FeatureTest {
 protected:
  static constexpr int kUILayer = 5;
  static constexpr int kUICaptureLayer = 9;
  static constexpr int kBlurredUILayer = 10;
  static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};
  static constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};

  UISceneTest() {
    Eng().Layers().SetLayerName(kUICaptureLayer, "UICapture");
    Eng().Layers().SetLayerName(kBlurredUILayer, "BlurredUI");
  }

  // The forward renderer with these features and fields, the two cameras and the objects.
  void MakeUIScene(engine::Json features, engine::Json fields = engine::Json::object()) {
    MakeForward(std::move(features), std::move(fields));
    m_Base = MakeCamera("Base", {0, 0, -5});
    m_Base->SetCullingMask(1);
    m_Overlay = MakeCamera("UI", {0, 0, -5}, engine::CameraRenderType::Overlay);
    m_Overlay->SetOrthographic(true);
    m_Overlay->SetOrthographicSize(5.0f);
    m_Overlay->SetCullingMask((1 << kUILayer) | (1 << kUICaptureLayer) | (1 << kBlurredUILayer));
    m_Base->SetStack({m_Overlay});
    auto quad = engine::MeshPrimitives::FullscreenQuad();
    MakeObject("Left", quad, FlatMaterial("Red", kRed), {-2, 0, 0}, {2, 3, 1});
    MakeObject("Right", quad, FlatMaterial("Blue", kBlue), {2, 0, 0}, {2, 3, 1});
    m_UISquare = MakeObject("Square", quad, UIMaterial("Green", kGreen), {4.5f, 3.0f, 0}, {1, 1, 1},
                            kUILayer);
  }

  static std::shared_ptr<engine::Material> UIMaterial(const std::string& name,
                                                      const glm::vec4& color) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("UI/Default"), name);
    m->SetColor("_Color", color);
    return m;
  }

  // The profiling scopes a camera opened, in order, repeats in a row folded into one.
  std::vector<std::string> Scopes(const std::string& camera) {
    std::vector<std::string> out;
    for (const engine::RecordedCommand* c : Record(camera).Find("BeginSample"))
      if (out.empty() || out.back() != c->name) out.push_back(c->name);
    return out;
  }
  // The scopes from the first of `from` on.
  std::vector<std::string> ScopesFrom(const std::string& camera, const std::string& from) {
    std::vector<std::string> all = Scopes(camera);
    auto it = std::find(all.begin(), all.end(), from);
    return {it, all.end()};
  }

  // Screen pixels: (8, 12) red scene, (24, 12) blue scene, (27, 20) the green UI square.
  glm::vec4 ScenePixelLeft() { return Pixel(8, 12); }
  glm::vec4 ScenePixelRight() { return Pixel(24, 12); }
  glm::vec4 UIPixel() { return Pixel(27, 20); }

  engine::Camera* m_Base = nullptr;
  engine::Camera* m_Overlay = nullptr;
  engine::MeshRenderer* m_UISquare = nullptr;
};

}  // namespace render_test
