// The twist shadow: the one-shot request, the two modes with their globals and draws, the main
// light's direction and the shear cache, and the planar shadow's pixels.
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "render_features/twist_shadow/TwistShadowFeature.h"
#include "render_features/twist_shadow/TwistShadowGlobalConfig.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Renders small scenes with the twist shadow feature and checks the recorded commands, the
// device's globals and the pixels. A config component on the visible ground fills the feature's
// static values and raises the request, a base camera consumes it, and the pass draws the
// character layer in circle or planar mode. Because those values are static, the fixture resets
// them before each test. In planar mode the main light's direction goes into a shear matrix and
// its inverse, which are cached and published as globals before the draw.
constexpr int kCharacterLayer = 8;

class TwistShadowTest : public FeatureTest {
 protected:
  // The feature's values are static and survive a test, so they are put back before the pipeline
  // is built. A request left on would make the pass run in a test that expects nothing to be
  // drawn.
  TwistShadowTest() {
    TwistShadowFeature::planeY = 0.0f;
    TwistShadowFeature::twistShadowColor = {0, 0, 0, 1};
    TwistShadowFeature::isOn = false;
    TwistShadowFeature::circleRadius = 1.0f;
    TwistShadowFeature::mode = TwistShadowMode::Circle;
    // The material is registered before MakeForward, because the feature's m_Material field refers
    // to it by the name Shadow.
    auto shadow = std::make_shared<Material>(Shader::Find("Sample/TwistShadowPlanar"), "Shadow");
    RenderAssets::Global().Add(shadow);
    MakeForward(Json::array(
        {Json{{"type", "TwistShadowFeature"},
              {"fields",
               {{"m_Mask", 1 << kCharacterLayer}, {"m_Event", 300}, {"m_Material", "Shadow"}}}}}));
    // Circle mode draws the character with this material; planar mode replaces it with Shadow.
    m_Character = std::make_shared<Material>(Shader::Find("Sample/Character"), "Character");
    m_Character->SetColor("_BaseColor", {0.9f, 0.3f, 0.2f, 1.0f});
  }

  // The helpers below read through the feature and its pass: without them no test runs.
  void SetUp() override {
    // A fatal failure in SetUp makes the test framework skip the test body; ASSERT cannot be used
    // in a constructor.
    ASSERT_NE(Feature<TwistShadowFeature>(0), nullptr);
    ASSERT_NE(Feature<TwistShadowFeature>(0)->m_Pass, nullptr);
  }
  TwistShadowFeature& TheFeature() { return *Feature<TwistShadowFeature>(0); }
  TwistShadowPass& ThePass() { return *TheFeature().m_Pass; }

  // A top-down orthographic camera over a white ground, a cube "character" above it.
  Camera* Scene(float height = 2.0f) {
    Camera* cam = MakeCamera("Base", {0, 10, 0});
    // A turn of 90 degrees about x points the view straight down, so image columns follow world x
    // and a shadow's offset can be read in pixels.
    cam->GetTransform().SetRotation(Transform::Euler({90, 0, 0}));
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(4.0f);
    MeshRenderer* ground = MakeObject("Ground", MeshPrimitives::Plane(20.0f, 2),
                                      FlatMaterial("White", {1, 1, 1, 1}), {0, 0, 0});
    // Sits on the ground, so a camera whose culling mask leaves the ground out does not trigger
    // the config either.
    m_Config = ground->GetGameObject().AddComponent<TwistShadowGlobalConfig>();
    // The feature's mask is 1 << 8 = 256, this layer alone, which keeps the ground out of the
    // shadow draw.
    MakeObject("Character", MeshPrimitives::Cube(), m_Character, {0, height, 0}, glm::vec3(1.0f),
               kCharacterLayer);
    return cam;
  }
  Light* Sun(glm::vec3 eulerDegrees, LightType type = LightType::Directional) {
    GameObject* go = GameObject::Create("Sun");
    go->GetTransform().SetRotation(Transform::Euler(eulerDegrees));
    Light* l = go->AddComponent<Light>();
    l->SetType(type);
    // The static render settings keep this pointer beyond the test, so the fixture's destructor
    // clears it.
    RenderSettings::SetSun(l);
    return l;
  }
  ~TwistShadowTest() override { RenderSettings::SetSun(nullptr); }

  std::shared_ptr<Material> m_Character;
  // Null until Scene has run; tests change the settings through it after that call.
  TwistShadowGlobalConfig* m_Config = nullptr;
};

TEST_F(TwistShadowTest, WithoutARequestNothingIsDrawnAndNoGlobalIsWritten) {
  Scene();
  // The ground stays visible but no longer carries a config, so isOn keeps the false from the
  // constructor and the pass gets no scope.
  Object::DestroyImmediate(m_Config);
  RenderFrame();
  EXPECT_EQ(Scope("Base", "TwistShadowPass"), -1);
  EXPECT_TRUE(Record("Base").Find("SetGlobalVector", "_TwistShadowColor").empty());
  EXPECT_TRUE(Record("Base").Find("SetGlobalMatrix", "_TwistShadowMatrix").empty());
}

TEST_F(TwistShadowTest, ConfigHandsItsValuesOverAndTheRequestIsOneShotLeftByOverlays) {
  Camera* base = Scene();
  m_Config->planeY = 0.25f;
  m_Config->circleRadius = 3.0f;
  m_Config->twistShadowColor = {0.1f, 0.2f, 0.3f, 0.4f};
  RenderFrame();
  EXPECT_GE(Scope("Base", "TwistShadowPass"), 0);
  EXPECT_FALSE(TwistShadowFeature::isOn);
  EXPECT_EQ(TwistShadowFeature::circleRadius, 3.0f);
  EXPECT_EQ(ThePass().planeY, 0.25f);
  EXPECT_EQ(ThePass().twistShadowColor, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));

  // Only an overlay camera sees the config: its request waits for the next base camera.
  base->SetCullingMask(1 << kCharacterLayer);
  Camera* overlay = MakeCamera("Overlay", {0, 10, 0}, CameraRenderType::Overlay);
  overlay->GetTransform().SetRotation(Transform::Euler({90, 0, 0}));
  // Mask 1 is layer 0, where the ground and its config are. The overlay renders after its base, so
  // the request is raised when the base has already had its turn, and the overlay must leave it
  // standing.
  overlay->SetCullingMask(1);
  base->SetStack({overlay});
  RenderFrame();
  EXPECT_EQ(Scope("Base", "TwistShadowPass"), -1);
  EXPECT_EQ(Scope("Overlay", "TwistShadowPass"), -1);
  EXPECT_TRUE(TwistShadowFeature::isOn);
  // With the overlay off, no camera sees the config in the next frame, so the pass can run there
  // only by the stored request.
  overlay->SetEnabled(false);
  RenderFrame();
  EXPECT_GE(Scope("Base", "TwistShadowPass"), 0);
  EXPECT_FALSE(TwistShadowFeature::isOn);
}

TEST_F(TwistShadowTest, CircleModeWritesOnlyTheLinearColourAndDrawsTheTwistShadowPass) {
  Scene();
  m_Config->mode = TwistShadowMode::Circle;
  m_Config->twistShadowColor = {0.5f, 0.5f, 0.5f, 0.5f};
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  auto colors = rec.Find("SetGlobalVector", "_TwistShadowColor");
  ASSERT_EQ(colors.size(), 1u);
  // 0.5 in sRGB is ((0.5 + 0.055) / 1.055)^2.4 = 0.214 in linear space. Alpha is not a colour and
  // stays 0.5.
  EXPECT_NEAR(colors[0]->vector.r, 0.214f, 0.001f);
  EXPECT_NEAR(colors[0]->vector.g, 0.214f, 0.001f);
  EXPECT_NEAR(colors[0]->vector.b, 0.214f, 0.001f);
  EXPECT_EQ(colors[0]->vector.a, 0.5f);
  EXPECT_TRUE(rec.Find("SetGlobalFloat", "_TwistShadowGlobalPlaneY").empty());
  EXPECT_TRUE(rec.Find("SetGlobalMatrix", "_TwistShadowMatrix").empty());
  EXPECT_TRUE(rec.Find("SetGlobalMatrix", "_TwistShadowMatrixInv").empty());
  int scope = Scope("Base", "TwistShadowPass");
  // The search starts at the pass's scope, because the character is also drawn by the ordinary
  // scene passes and an earlier draw would be the wrong record.
  int draw = rec.IndexOf("Draw", "Character", scope);
  ASSERT_GE(draw, 0);
  EXPECT_EQ(rec.commands[static_cast<size_t>(draw)].detail, "TwistShadow");
  EXPECT_EQ(rec.commands[static_cast<size_t>(draw)].material, "Character");
  // A draw record carries its sorting flags as a float in value.
  EXPECT_EQ(rec.commands[static_cast<size_t>(draw)].value,
            static_cast<float>(static_cast<int>(SortingCriteria::CommonTransparent)));
  // The ground is on another layer: the pass does not draw it.
  EXPECT_EQ(rec.IndexOf("Draw", "Ground", scope), -1);
}

TEST_F(TwistShadowTest, PlanarModePublishesInOrderThenDrawsWithTheShadowMaterial) {
  Scene();
  Sun({45, -90, 0});
  m_Config->mode = TwistShadowMode::Planar;
  m_Config->planeY = 0.05f;
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  int scope = Scope("Base", "TwistShadowPass");
  int plane = rec.IndexOf("SetGlobalFloat", "_TwistShadowGlobalPlaneY", scope);
  int color = rec.IndexOf("SetGlobalVector", "_TwistShadowColor", scope);
  int matrix = rec.IndexOf("SetGlobalMatrix", "_TwistShadowMatrix", scope);
  int inverse = rec.IndexOf("SetGlobalMatrix", "_TwistShadowMatrixInv", scope);
  int draw = rec.IndexOf("Draw", "Character", scope);
  ASSERT_GE(plane, 0);
  // The shadow draw reads these globals, so they have to be recorded before it; a draw placed
  // earlier would use the previous frame's values.
  EXPECT_LT(plane, color);
  EXPECT_LT(color, matrix);
  EXPECT_LT(matrix, inverse);
  EXPECT_LT(inverse, draw);
  // The EXPECT checks above do not stop the test, and an absent command has index -1. These
  // assertions guard the indexing below, where -1 cast to size_t would be far out of range.
  ASSERT_GE(matrix, 0);
  ASSERT_GE(inverse, 0);
  ASSERT_GE(draw, 0);
  EXPECT_EQ(rec.commands[static_cast<size_t>(plane)].value, 0.05f);
  const RecordedCommand& d = rec.commands[static_cast<size_t>(draw)];
  // Planar mode uses the forward pass of the override material in opaque order, where circle mode
  // uses the character's TwistShadow pass in transparent order.
  EXPECT_EQ(d.detail, "UniversalForward");
  EXPECT_EQ(d.material, "Shadow");
  EXPECT_EQ(d.value, static_cast<float>(static_cast<int>(SortingCriteria::CommonOpaque)));
  // The light's forward axis negated: towards the light, here up and to the +x side.
  glm::vec3 dir = glm::vec3(rec.commands[static_cast<size_t>(matrix)].view[1]);
  // Euler angles (45, -90, 0) give the forward axis (-0.707, -0.707, 0); its negation is the
  // matrix's column 1.
  EXPECT_NEAR(dir.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(dir.y, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(dir.z, 0.0f, 1e-4f);
  glm::mat4 product = rec.commands[static_cast<size_t>(matrix)].view *
                      rec.commands[static_cast<size_t>(inverse)].view;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
}

// Calls the pass's static functions directly on hand-made data, so no frame or scene is needed.
TEST_F(TwistShadowTest, LightDirectionIsUpWithoutADirectionalMainLight) {
  struct Row {
    const char* name;
    bool light;
    LightType type;
  } rows[] = {{"no light", false, LightType::Directional},
              {"a point light as the sun", true, LightType::Point},
              {"a spot light as the sun", true, LightType::Spot}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RenderingData data;
    if (row.light) {
      VisibleLight l;
      l.lightType = row.type;
      // Turned by 0.7 radians, so that reading a direction from this matrix would not yield (0, 1,
      // 0); the expected result has to come from the check of the light type.
      l.localToWorldMatrix = glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(1, 0, 0));
      data.lightData.visibleLights.push_back(l);
      data.lightData.mainLightIndex = 0;
    }
    EXPECT_EQ(TwistShadowPass::GetMainLightDirection(data), glm::vec3(0, 1, 0));
  }
  // Up gives the identity shear, which is its own inverse.
  EXPECT_EQ(TwistShadowPass::GetTwistProjectionMatrix({0, 1, 0}), glm::mat4(1.0f));
  // Column 1 holds the direction and is multiplied by the point's height: x = 1 + 0.5·3 = 2.5, y =
  // 2·3 = 6, z = 4 - 1·3 = 1.
  glm::vec4 p =
      TwistShadowPass::GetTwistProjectionMatrix({0.5f, 2.0f, -1.0f}) * glm::vec4(1, 3, 4, 1);
  EXPECT_EQ(p, glm::vec4(1 + 0.5f * 3, 2.0f * 3, 4 - 3, 1));
}

TEST_F(TwistShadowTest, AFrameWithoutADirectionalMainLightPublishesTheIdentityPair) {
  Scene();
  Light* sun = Sun({45, -90, 0});
  m_Config->mode = TwistShadowMode::Planar;
  struct Row {
    const char* name;
    // The row that removes the light has to stay last: it destroys the sun, and each round of the
    // loop begins by using it.
    bool removeLight;  // else the sun turns into a point light
  } rows[] = {{"a point light as the sun", false}, {"no light at all", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A directional frame first, so that the cached pair is not the identity.
    sun->SetType(LightType::Directional);
    RenderFrame();
    ASSERT_FALSE(Record("Base").Find("SetGlobalMatrix", "_TwistShadowMatrix").empty());
    ASSERT_NE(Record("Base").Find("SetGlobalMatrix", "_TwistShadowMatrix")[0]->view,
              glm::mat4(1.0f));
    if (row.removeLight) {
      // Cleared before the object is destroyed, so the render settings are not left pointing at a
      // dead light.
      RenderSettings::SetSun(nullptr);
      Object::DestroyImmediate(&sun->GetGameObject());
    } else {
      sun->SetType(LightType::Point);
    }
    RenderFrame();
    const CameraRecord& rec = Record("Base");
    for (const char* name : {"_TwistShadowMatrix", "_TwistShadowMatrixInv"}) {
      SCOPED_TRACE(name);
      auto published = rec.Find("SetGlobalMatrix", name);
      ASSERT_EQ(published.size(), 1u);
      EXPECT_EQ(published[0]->view, glm::mat4(1.0f));
      // The record shows what was written; the device's global shows that nothing later in the
      // frame put the old pair back.
      EXPECT_EQ(Device().Globals().GetMatrix(ShaderProperty::ToID(name)), glm::mat4(1.0f));
    }
  }
}

TEST_F(TwistShadowTest, TheShearPairIsRebuiltOnlyWhenTheLightMovesByTheThreshold) {
  Scene();
  Light* sun = Sun({45, -90, 0});
  m_Config->mode = TwistShadowMode::Planar;
  RenderFrame();
  // The first frame builds the pair. The counts in the table are totals, so 1 means no rebuild
  // since then.
  ASSERT_EQ(ThePass().MatrixRebuildCount(), 1);
  glm::vec3 first = ThePass().CachedLightDirection();
  struct Row {
    const char* name;
    float degrees;  // turn about y, a change of about degrees·π/180·0.707 in the direction
    int rebuilds;
  } rows[] = {{"unchanged", 0.0f, 1}, {"0.0004 degrees", 0.0004f, 1}, {"0.01 degrees", 0.01f, 2}};
  // 0.0004 degrees moves the direction by about 0.0004·0.01745·0.707 = 0.000005 and is ignored;
  // 0.01 degrees moves it by about 0.00012 and causes a rebuild. The threshold lies between the
  // two.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The angle is added to the starting -90, not to the previous row's, so the change is measured
    // from the direction cached in the first frame.
    sun->GetTransform().SetRotation(Transform::Euler({45, -90 + row.degrees, 0}));
    RenderFrame();
    EXPECT_EQ(ThePass().MatrixRebuildCount(), row.rebuilds);
    const CameraRecord& rec = Record("Base");
    ASSERT_FALSE(rec.Find("SetGlobalMatrix", "_TwistShadowMatrix").empty());
    glm::vec3 published = glm::vec3(rec.Find("SetGlobalMatrix", "_TwistShadowMatrix")[0]->view[1]);
    // Compared exactly: below the threshold the published column is the cached direction itself,
    // not a recomputed value close to it.
    EXPECT_EQ(published == first, row.rebuilds == 1);
  }
}

TEST_F(TwistShadowTest, AHorizontalLightPublishesAZeroInverseAndNoNaN) {
  Scene();
  Sun({0, -90, 0});  // forward along -x: d = (1, 0, 0)
  m_Config->mode = TwistShadowMode::Planar;
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  ASSERT_FALSE(rec.Find("SetGlobalMatrix", "_TwistShadowMatrixInv").empty());
  // The shear's determinant is the direction's y component. With d.y = 0 there is no inverse, and
  // dividing by it would give infinities or NaN, so a zero matrix is published.
  glm::mat4 inverse = rec.Find("SetGlobalMatrix", "_TwistShadowMatrixInv")[0]->view;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(inverse[c][r], 0.0f);
  // The sheared mesh collapses: no shadow pixel, no NaN anywhere in the image.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      glm::vec4 c = Pixel(x, y);
      // ASSERT stops at the first bad pixel, where EXPECT could report up to 32·24 = 768 of them.
      ASSERT_FALSE(std::isnan(c.r) || std::isnan(c.a)) << x << "," << y;
    }
  // Column 10 begins at x = -2, where a light from +x at 45 degrees would put the cube's shadow;
  // here it has to stay white.
  EXPECT_TRUE(NearColor(Pixel(10, 12), {1, 1, 1, 1}));
}

TEST_F(TwistShadowTest, PlanarShadowLandsWhereTheShearPutsIt) {
  // Light from +x at 45 degrees: a point at height h lands h to the -x side.
  Scene(2.0f);
  Sun({45, -90, 0});
  m_Config->mode = TwistShadowMode::Planar;
  m_Config->planeY = 0.0f;
  m_Config->twistShadowColor = {0, 0, 0, 0.5f};
  RenderFrame();
  // Ortho size 4 on a 32x24 display: x in [-5.33, 5.33], 3 pixels a unit; z = 0 at row 12.
  auto column = [](float x) { return static_cast<int>((x + 16.0f / 3.0f) * 3.0f); };
  // The cube's centre at height 2 lands at x = 0 - 2 = -2, which is column (-2 + 5.33)·3 = 10.
  // Black at alpha 0.5 over white gives 0.5.
  EXPECT_TRUE(NearColor(Pixel(column(-2.0f), 12), {0.5f, 0.5f, 0.5f, 1.0f}, 0.05f));
  // Columns 22 and 4 lie on either side of the shadow. An offset with the wrong sign would darken
  // the first, one of twice the length the second.
  EXPECT_TRUE(NearColor(Pixel(column(2.0f), 12), {1, 1, 1, 1}));
  EXPECT_TRUE(NearColor(Pixel(column(-4.0f), 12), {1, 1, 1, 1}));
  // The cube itself is seen from above in its own colour.
  glm::vec4 top = Pixel(column(0.0f), 12);
  // Compares two channels instead of a fixed colour, so the exact brightness of the cube's top
  // does not have to be known.
  EXPECT_GT(top.r, top.g + 0.2f);
}

}  // namespace
}  // namespace render_test
