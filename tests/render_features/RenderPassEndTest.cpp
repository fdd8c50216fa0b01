// Passes whose own commands end the camera's render pass (copies, blits, a switch to a target of
// their own) in the middle of a camera's frame: what the camera drew before them is still there
// for the passes after them, whatever load actions the renderer's plan gives those passes.
#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/DrawObjectsPass.h"
#include "engine/render/Mesh.h"
#include "render_features/extra/CaptureFrame.h"
#include "render_features/planar_reflection/PlanarReflectionToggle.h"
#include "render_features/post_process_ex/PostProcessExFeature.h"
#include "render_features/ui_blur/UIBlurFeature.h"
#include "render_features/ui_model/UIDrawModelFeature.h"
#include "tests/render_features/UISceneSupport.h"

namespace render_test {
namespace {

using namespace engine;
using RendererFeatures::UIBlur::UIBlurFeature;

// Drawn only by the row's extra pass: the renderer's own passes leave the layer out.
constexpr int kExtraLayer = 11;
constexpr glm::vec4 kYellow{1.0f, 1.0f, 0.0f, 1.0f};

Json Capture(int event) {
  return Json{{"type", "CaptureFrame"}, {"fields", {{"m_Settings", {{"renderPassEvent", event}}}}}};
}

class RenderPassEndTest : public UISceneTest {
 protected:
  // The UI scene on a renderer with these features; the extra layer is seen by both cameras.
  void MakeScene(Json features) {
    MakeUIScene(std::move(features), {{"m_OpaqueLayerMask", ~(1 << kExtraLayer)},
                                      {"m_TransparentLayerMask", ~(1 << kExtraLayer)}});
    m_Base->SetCullingMask(1 | (1 << kExtraLayer));
    m_Overlay->SetCullingMask(m_Overlay->CullingMask() | (1 << kExtraLayer));
  }
  int MarkerPixels() {
    int n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) n += Pixel(x, y) == CpuDevice::kMarkerColor;
    return n;
  }
};

TEST_F(RenderPassEndTest, TheCameraImageSurvivesAPassWhoseOwnCommandsEndTheRenderPass) {
  // No row makes the opaque copy, so the plan gives every pass of the base camera DontCare loads
  // (on the first frame of the down-sampled copy too, which declares TransparentColor only in its
  // configure step). The extra pass draws a yellow quad in front of the red half, on the extra
  // layer, against the camera depth.
  struct Row {
    const char* name;
    Json features;
    std::function<void()> arrange;
    glm::vec4 left = kRed;        // the frame at (8, 12)
    bool overlay = false;         // the UI camera is in the stack
    int extraEvent = -1;          // the extra pass's event; -1: none
    bool extraFirst = false;      // queued before the features' passes (on ties it runs first)
    bool extraOnOverlay = false;  // on the UI camera, else on the base camera
    bool extraOpaque = false;
  } rows[] = {
      {.name = "frame capture at 300",
       .features = Json::array({Capture(300)}),
       .arrange = [this] { Feature<extra::CaptureFrame>()->CaptureNext(); }},
      {.name = "frame capture at 440",
       .features = Json::array({Capture(440)}),
       .arrange = [this] { Feature<extra::CaptureFrame>()->CaptureNext(); }},
      {.name = "frame capture at 450",
       .features = Json::array({Capture(450)}),
       .arrange = [this] { Feature<extra::CaptureFrame>()->CaptureNext(); }},
      {.name = "frame capture at 440, the half-size depth copy at 450",
       .features = Json::array(
           {Capture(440), Json{{"type", "DepthDownSampleFeature"},
                               {"fields", {{"m_DepthDownSamplePS", "Hidden/DepthDownSample"}}}}}),
       .arrange = [this] { Feature<extra::CaptureFrame>()->CaptureNext(); }},
      {.name = "frame capture at 400, the UI model texture drawn at 415",
       .features = Json::array(
           {Capture(400),
            Json{{"type", "UIDrawModelFeature"},
                 {"fields",
                  {{"m_Setting", {{"renderPassEvent", 415}, {"layerMask", 1 << kExtraLayer}}}}}}}),
       .arrange =
           [this] {
             Feature<extra::CaptureFrame>()->CaptureNext();
             ASSERT_NE(UIDrawModelFeature::Instance(), nullptr);
             UIDrawModelFeature::Instance()->IsUsing = true;
             UIDrawModelFeature::Instance()->RenderCamera(30.0f, 0.3f, 100.0f, {0, 0, -14},
                                                          glm::quat(1, 0, 0, 0));
           },
       .overlay = true},
      {.name = "down-sampled colour copy at 500, transparents at 550",
       .features = Json::array({Json{{"type", "PostProcessExFeature"}}}),
       .arrange = [] { PostProcessExFeature::copyMask = 2; },
       .left = kYellow,
       .extraEvent = 550},
      {.name = "UI blur's own blur at 498, UI at 550 against the UI camera's depth",
       .features = Json::array({Json{{"type", "UIBlurFeature"}}}),
       .arrange = [] { UIBlurFeature::Use(); },
       .left = kYellow,
       .overlay = true,
       .extraEvent = 550,
       .extraOnOverlay = true,
       .extraOpaque = true},
      {.name = "planar reflection after a pass at 0 that drew in front",
       .features = Json::array({Json{{"type", "PlanarReflection"}}}),
       .arrange =
           [this] {
             MeshRenderer* mirror =
                 MakeObject("Mirror", MeshPrimitives::Plane(2.0f, 1),
                            FlatMaterial("MirrorMat", {0.2f, 0.2f, 0.3f, 1}), {0, -2.5f, 0});
             mirror->GetGameObject().AddComponent<PlanarReflectionToggle>();
           },
       .left = kYellow,
       .extraEvent = 0,
       .extraFirst = true,
       .extraOpaque = true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<DrawObjectsPass> extra;
    if (row.extraEvent >= 0)
      extra = std::make_unique<DrawObjectsPass>(
          "Extra", row.extraOpaque, ToEvent(row.extraEvent),
          row.extraOpaque ? RenderQueueRange::Opaque() : RenderQueueRange::Transparent(),
          1 << kExtraLayer);
    HookFeature::Hooks()["extra"] = [&](ScriptableRenderer& r, RenderingData& d) {
      if (extra && (d.cameraData.renderType == CameraRenderType::Overlay) == row.extraOnOverlay)
        r.EnqueuePass(extra.get());
    };
    Json features = row.features;
    features.insert(row.extraFirst ? features.begin() : features.end(), Hook("extra"));
    MakeScene(std::move(features));
    if (!row.overlay) m_Base->SetStack({});
    if (extra)
      MakeObject("Extra", MeshPrimitives::FullscreenQuad(),
                 row.extraOpaque ? FlatMaterial("Yellow", kYellow) : UIMaterial("Yellow", kYellow),
                 {-2, 0, -1}, {2, 2, 1}, kExtraLayer);
    row.arrange();
    RenderFrame();
    if (extra) {
      EXPECT_GE(Scope(row.extraOnOverlay ? "UI" : "Base", "Extra"), 0);
    }
    EXPECT_EQ(MarkerPixels(), 0);
    EXPECT_TRUE(NearColor(ScenePixelLeft(), row.left));
    EXPECT_TRUE(NearColor(ScenePixelRight(), kBlue));
    if (auto* capture = Feature<extra::CaptureFrame>()) {
      ASSERT_NE(capture->m_capPass, nullptr);
      RenderTexture* copy = capture->m_capPass->temporaryRT;
      ASSERT_NE(copy, nullptr) << "the capture copied the colour";
      EXPECT_TRUE(NearColor(copy->GetColor(8, 12), kRed)) << "the capture holds the scene";
    }
    PostProcessExFeature::copyMask = 0;
    UIBlurFeature::Clear();
    for (auto* name : {"Base", "UI", "Left", "Right", "Square", "Extra", "Mirror"})
      if (GameObject* go = GameObject::Find(name)) Object::DestroyImmediate(go);
  }
}

}  // namespace
}  // namespace render_test
