// The stack render scale: target resolution against the camera's pixel size, the custom scale, the
// avatar resolution, scene-view and preview cameras, and the scaled camera target it gives.
#include "render_features/pipeline/RenderPipelineEx.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Checks the render scale at two levels: GetRenderScale called directly over a table of cases, and
// a whole pipeline built from JSON, where a probe pass reads the scale and target size that each
// camera of a stack receives. The custom scale and the avatar switch are static state of
// RenderPipelineEx, shared by all tests, so the destructor puts them back after each one.
class RenderScaleTest : public FeatureTest {
 protected:
  ~RenderScaleTest() override {
    RenderPipelineEx::SetUseCustomRenderScale(false);
    RenderPipelineEx::SetCustomRenderScale(1.0f);
    RenderPipelineEx::SetUseAvatarResolution(false);
  }
};

TEST_F(RenderScaleTest, ScaleFollowsTheTargetResolutionAndTheGameSettings) {
  RenderPipelineAssetEx asset;  // 1280 x 720, match height, avatar 1280 x 720
  // Differs from the normal 1280 x 720 target so that the avatar row stands out: 360 / 1440 gives
  // 0.25, not 0.5.
  asset.m_AvatarResolution = {640, 360};
  asset.m_RenderScale = 0.75f;
  struct Row {
    const char* name;
    int screenW, screenH;
    bool matchHeight;
    bool custom;
    float customScale;
    bool avatar;
    CameraType type;
    // Normally the target size over the screen size on the matched axis, at most 1: 720 / 1440 is
    // 0.5, while 720 / 600 would be 1.2 and becomes 1. A custom scale replaces this without the
    // upper limit and also beats the asset's 0.75 for scene views.
    float want;
  } rows[] = {
      {"1440 high screen", 2560, 1440, true, false, 1.0f, false, CameraType::Game, 0.5f},
      {"600 high screen is clamped", 1066, 600, true, false, 1.0f, false, CameraType::Game, 1.0f},
      {"1081 high screen, not snapped", 1922, 1081, true, false, 1.0f, false, CameraType::Game,
       720.0f / 1081.0f},
      {"match width", 2560, 1000, false, false, 1.0f, false, CameraType::Game, 0.5f},
      {"custom 1.5 unclamped", 2560, 1440, true, true, 1.5f, false, CameraType::Game, 1.5f},
      {"custom 0.5", 1280, 720, true, true, 0.5f, false, CameraType::Game, 0.5f},
      {"custom 1.0", 2560, 1440, true, true, 1.0f, false, CameraType::Game, 1.0f},
      {"avatar resolution", 2560, 1440, true, false, 1.0f, true, CameraType::Game, 0.25f},
      {"scene view takes the asset's scale", 2560, 1440, true, false, 1.0f, false,
       CameraType::SceneView, 0.75f},
      {"preview takes the asset's scale", 2560, 1440, true, false, 1.0f, false, CameraType::Preview,
       0.75f},
      {"custom wins over scene view", 2560, 1440, true, true, 1.5f, false, CameraType::SceneView,
       1.5f},
  };
  Camera* cam = MakeCamera("Base", {0, 0, -5});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Display::Main().SetSize(row.screenW, row.screenH);
    asset.m_IsResolutionMatchHeight = row.matchHeight;
    // All three switches are set for every row, so none carries over from the row before.
    RenderPipelineEx::SetUseCustomRenderScale(row.custom);
    RenderPipelineEx::SetCustomRenderScale(row.customScale);
    RenderPipelineEx::SetUseAvatarResolution(row.avatar);
    cam->SetType(row.type);
    CameraData data;
    // The type is held by the camera, by the data and in two flags, and they have to agree for the
    // row to be meaningful.
    data.cameraType = row.type;
    data.isSceneViewCamera = row.type == CameraType::SceneView;
    data.isPreviewCamera = row.type == CameraType::Preview;
    EXPECT_FLOAT_EQ(RenderPipelineEx::GetRenderScale(*cam, data, asset), row.want);
  }
}

TEST_F(RenderScaleTest, PipelineAssetFieldsScaleTheStacksCameraTarget) {
  Display::Main().SetSize(128, 72);
  RenderTextureDescriptor seen[2];
  float scales[2] = {0, 0};
  int calls = 0;
  LambdaPass probe("Probe", RenderPassEvent::BeforeRendering, [&](auto&, RenderingData& d) {
    // Stores the first two calls only, but counts on past them, so an extra call fails the count
    // check below instead of writing outside the arrays.
    if (calls < 2) {
      seen[calls] = d.cameraData.cameraTargetDescriptor;
      scales[calls] = d.cameraData.renderScale;
    }
    ++calls;
  });
  HookFeature::Hooks()["probe"] = [&](ScriptableRenderer& r, RenderingData&) {
    r.EnqueuePass(&probe);
  };
  // The avatar resolution is left out on purpose, to see its default of 1280 x 720 below. Half the
  // 128 x 72 display in both directions gives a scale of 0.5 whichever axis is matched.
  Json asset = {{"renderers", Json::array({Json{{"type", "ForwardRenderer"},
                                                {"features", Json::array({Hook("probe")})}}})},
                {"m_Resolution", {{"x", 64}, {"y", 36}}},
                {"m_PortraitResolution", 2048}};
  m_Pipeline = std::make_unique<RenderPipeline>(asset);
  m_Pipeline->Attach(Eng());
  auto* ext = dynamic_cast<RenderPipelineEx*>(m_Pipeline->Extension());
  ASSERT_TRUE(ext);
  EXPECT_EQ(ext->Asset().resolution(), (Vector2Int{64, 36}));
  EXPECT_EQ(ext->Asset().avatarResolution(), (Vector2Int{1280, 720}));
  EXPECT_EQ(ext->Asset().portraitResolution(), 2048);

  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  base->SetStack({overlay});
  RenderFrame();
  ASSERT_EQ(calls, 2);
  // Index 0 is the first camera rendered and 1 the second; the overlay has to get the same scale
  // and target size as its base.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(scales[i], 0.5f);
    EXPECT_EQ(seen[i].width, 64);
    EXPECT_EQ(seen[i].height, 36);
  }
}

}  // namespace
}  // namespace render_test
