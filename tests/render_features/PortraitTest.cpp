// The character portrait: which cameras draw it, its placement on the reference screen, the
// light, the background quad, the three sweeps with their pass-count test, the restores and the
// inset's pixels.
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "render_features/pipeline/RenderPipelineEx.h"
#include "render_features/portrait/RenderPortraitFeature.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// A shader with `count` passes, each drawing _Color.
std::shared_ptr<Shader> PassShader(int count) {
  auto s = std::make_shared<Shader>("Test/Passes" + std::to_string(count));
  for (int i = 0; i < count; ++i) {
    ShaderPass p = FlatShader()->Pass(0);
    p.name = "P" + std::to_string(i);
    s->AddPass(p);
  }
  return s;
}

class PortraitTest : public FeatureTest {
 protected:
  explicit PortraitTest(int event = 0) {
    MakeForward(Json::array({Json{{"type", "RenderPortraitFeature"},
                                  {"name", "Portrait"},
                                  {"fields", {{"m_Event", event}}}}}));
  }
  // The helpers below read through the first feature: without it no test runs.
  void SetUp() override { ASSERT_NE(Feature<RenderPortraitFeature>(0), nullptr); }
  RenderPortraitFeature& TheFeature() { return *Feature<RenderPortraitFeature>(0); }

  std::shared_ptr<CustomCameraData> Request(glm::vec2 position = {320, 480}, float scale = 1.0f) {
    auto d = std::make_shared<CustomCameraData>();
    d->FieldOfView = 30.0f;
    d->NearClipPlane = 0.5f;
    d->FarClipPlane = 50.0f;
    d->LookDir = {0, 0, 1};
    d->LocalToWordPosition = {0, 0, 97};
    d->Position = position;
    d->Scale = scale;
    return d;
  }
  // Commands inside the renderer's scope of the portrait pass (the restores after its own scope
  // included), of one kind.
  std::vector<const RecordedCommand*> PortraitCommands(const std::string& kind) {
    const CameraRecord& rec = Record("Base");
    std::vector<const RecordedCommand*> out;
    int begin = rec.IndexOf("BeginSample", "RenderPortraitPass");
    if (begin < 0) return out;
    int ends = 0;
    for (size_t i = static_cast<size_t>(begin); i < rec.commands.size() && ends < 2; ++i) {
      const RecordedCommand& c = rec.commands[i];
      if (c.kind == "EndSample" && c.name == "RenderPortraitPass") ++ends;
      if (c.kind == kind) out.push_back(&c);
    }
    return out;
  }
  // Where the pass's own scope begins (inside the renderer's).
  int OwnScope() {
    return Record("Base").IndexOf("BeginSample", "RenderPortraitPass",
                                  Scope("Base", "RenderPortraitPass") + 1);
  }
};

TEST_F(PortraitTest, OnlyBaseGameCamerasDrawItAndOnlyWhileARequestIsSet) {
  struct Row {
    const char* name;
    CameraType type;
    bool overlay;
    bool draws;
  } rows[] = {{"base game camera", CameraType::Game, false, true},
              {"overlay game camera", CameraType::Game, true, false},
              {"scene view", CameraType::SceneView, false, false},
              {"preview", CameraType::Preview, false, false},
              {"reflection", CameraType::Reflection, false, false}};
  TheFeature().SetData(Request());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Camera* base = MakeCamera("Base", {0, 0, -5});
    Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
    base->SetType(row.type);
    base->SetStack({overlay});
    RenderFrame();
    const char* drawn = row.overlay ? "Overlay" : "Base";
    EXPECT_EQ(Record(drawn).IndexOf("BeginSample", "RenderPortraitPass") >= 0, row.draws);
    if (row.overlay) {
      EXPECT_GE(Scope("Base", "RenderPortraitPass"), 0);
    }
    EXPECT_EQ(Scope("Overlay", "RenderPortraitPass"), -1);
    Object::DestroyImmediate(&base->GetGameObject());
    Object::DestroyImmediate(&overlay->GetGameObject());
  }
  MakeCamera("Base", {0, 0, -5});
  TheFeature().SetData(nullptr);
  RenderFrame();
  EXPECT_EQ(Scope("Base", "RenderPortraitPass"), -1);
}

TEST_F(PortraitTest, ViewAxisLandsWhereTheReferencePositionSays) {
  // Screens in proportion to 1280x720, 2560x1440 and 2560x720 (k = W/1280 for the first two, the
  // smaller ratio for the third): the placement depends only on the ratios.
  struct Row {
    int width, height;
    glm::vec2 position;
    float ndcX, ndcY;
  } rows[] = {{128, 72, {100, 50}, -0.84375f, -0.861111f},
              {128, 72, {-100, 50}, 0.84375f, -0.861111f},
              // Only x has a sign test: a negative y still counts from the bottom edge (below
              // it), and leaves x as a positive y does; -0 counts as positive.
              {128, 72, {100, -50}, -0.84375f, -1.138889f},
              {128, 72, {-100, -50}, 0.84375f, -1.138889f},
              {128, 72, {-0.0f, 50}, -1.0f, -0.861111f},
              {256, 144, {100, 50}, -0.84375f, -0.861111f},
              {256, 72, {100, 50}, -0.921875f, -0.861111f},
              {128, 72, {0, 0}, -1.0f, -1.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " at (" +
                 std::to_string(row.position.x) + ", " + std::to_string(row.position.y) + ")");
    Display::Main().SetSize(row.width, row.height);
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    TheFeature().SetData(Request(row.position, 1.0f));
    RenderFrame();
    auto matrices = PortraitCommands("SetViewProjection");
    ASSERT_GE(matrices.size(), 1u);
    // A point on the view axis (view z = -1).
    glm::vec4 clip = matrices[0]->projection * glm::vec4(0, 0, -1, 1);
    EXPECT_NEAR(clip.x / clip.w, row.ndcX, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w, row.ndcY, 1e-5f);
    // The view: the camera at its position looks along LookDir.
    glm::vec4 seen = matrices[0]->view * glm::vec4(0, 0, 102, 1);
    EXPECT_NEAR(seen.z, -5.0f, 1e-4f);
    EXPECT_NEAR(seen.x, 0.0f, 1e-4f);
    Object::DestroyImmediate(&cam->GetGameObject());
  }
  // Scale magnifies about the axis point.
  Display::Main().SetSize(32, 24);
  MakeCamera("Base", {0, 0, -5});
  TheFeature().SetData(Request({0, 0}, 1.0f));
  RenderFrame();
  ASSERT_FALSE(PortraitCommands("SetViewProjection").empty());
  glm::mat4 unscaled = PortraitCommands("SetViewProjection")[0]->projection;
  TheFeature().SetData(Request({0, 0}, 2.5f));
  RenderFrame();
  ASSERT_FALSE(PortraitCommands("SetViewProjection").empty());
  glm::mat4 scaled = PortraitCommands("SetViewProjection")[0]->projection;
  EXPECT_NEAR(scaled[0][0], 2.5f * unscaled[0][0], 1e-5f);
  EXPECT_NEAR(scaled[1][1], 2.5f * unscaled[1][1], 1e-5f);
  EXPECT_EQ(scaled[2], unscaled[2]);
}

TEST_F(PortraitTest, TheEditorRectangleReplacesPositionAndScale) {
  MakeCamera("Base", {0, 0, -5});
  Display::Main().SetSize(128, 72);
  TheFeature().isEditor = true;
  TheFeature().test = {-100, 50, 2, 3};
  TheFeature().SetData(Request({100, 50}, 1.0f));
  RenderFrame();
  ASSERT_FALSE(PortraitCommands("SetViewProjection").empty());
  glm::mat4 p = PortraitCommands("SetViewProjection")[0]->projection;
  glm::vec4 clip = p * glm::vec4(0, 0, -1, 1);
  EXPECT_NEAR(clip.x / clip.w, 0.84375f, 1e-5f);
  glm::mat4 plain = RenderMath::Perspective(30.0f, 128.0f / 72.0f, 0.5f, 50.0f);
  EXPECT_NEAR(p[0][0], 2.0f * plain[0][0], 1e-5f);
  EXPECT_NEAR(p[1][1], 3.0f * plain[1][1], 1e-5f);
}

TEST_F(PortraitTest, SweepsDrawEachRendererOnlyWithPassesItsShaderHas) {
  MakeCamera("Base", {0, 0, -5});
  auto request = Request();
  auto add = [&](const char* name, std::shared_ptr<Shader> shader) {
    auto material = shader ? std::make_shared<Material>(shader, name) : nullptr;
    MeshRenderer* r = MakeObject(name, MeshPrimitives::Cube(), material, {0, 0, 100});
    request->Renderers.emplace_back(r);
    return r;
  };
  add("One", PassShader(1));
  add("Four", PassShader(4));
  MeshRenderer* gone = add("Gone", PassShader(5));
  add("NoMaterial", nullptr);
  add("NoShader", nullptr)->SetSharedMaterial(std::make_shared<Material>(nullptr, "Empty"));
  add("Five", PassShader(5));
  request->Renderers.emplace_back(nullptr);
  Object::DestroyImmediate(&gone->GetGameObject());
  TheFeature().SetData(request);
  RenderFrame();
  std::vector<std::string> draws;
  for (auto* c : PortraitCommands("DrawRenderer")) draws.push_back(c->name + "/" + c->detail);
  EXPECT_EQ(draws,
            (std::vector<std::string>{"Five/4", "One/0", "Four/0", "Five/0", "Four/1", "Five/1"}));
}

TEST_F(PortraitTest, BackgroundQuadOnlyWithAMaterialAndBeforeTheRenderers) {
  MakeCamera("Base", {0, 0, -5});
  auto request = Request();
  request->Renderers.emplace_back(
      MakeObject("One", MeshPrimitives::Cube(), FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 100}));
  TheFeature().SetData(request);
  RenderFrame();
  EXPECT_TRUE(PortraitCommands("DrawProcedural").empty());

  request->Material =
      std::make_shared<Material>(Shader::Find("Sample/PortraitBackground"), "Background");
  RenderFrame();
  auto quads = PortraitCommands("DrawProcedural");
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0]->name, "4");     // vertices
  EXPECT_EQ(quads[0]->detail, "-1");  // every pass
  EXPECT_EQ(quads[0]->material, "Background");
  ASSERT_FALSE(PortraitCommands("DrawRenderer").empty());
  EXPECT_LT(quads[0], PortraitCommands("DrawRenderer")[0]);
}

TEST_F(PortraitTest, LightCameraPositionDepthAndTheRestoresAfterwards) {
  Camera* cam = MakeCamera("Base", {1, 2, -5});
  TheFeature().lightDirectionAngle = {0, 90, 0};
  TheFeature().SetData(Request());
  Shader::SetGlobalVector("_CustomLightDirection", {1, 2, 3, 0});
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  int begin = OwnScope();
  // During: the portrait camera's position and the light turned 90 degrees about y from -LookDir.
  int pos = rec.IndexOf("SetGlobalVector", "_WorldSpaceCameraPos", begin);
  int light = rec.IndexOf("SetGlobalVector", "_CustomLightDirection", begin);
  int clear = rec.IndexOf("Clear", "", begin);
  ASSERT_GE(pos, 0);
  EXPECT_EQ(rec.commands[static_cast<size_t>(pos)].vector, glm::vec4(0, 0, 97, 0));
  ASSERT_GE(light, 0);
  glm::vec4 l = rec.commands[static_cast<size_t>(light)].vector;
  EXPECT_NEAR(l.x, -1.0f, 1e-5f);
  EXPECT_NEAR(l.y, 0.0f, 1e-5f);
  EXPECT_NEAR(l.z, 0.0f, 1e-5f);
  EXPECT_EQ(l.w, 1.0f);
  ASSERT_GT(clear, light);
  EXPECT_EQ(rec.commands[static_cast<size_t>(clear)].detail, "depth");
  // After, in order: the camera's matrices, the kept light and camera position, a full viewport.
  int end = rec.IndexOf("EndSample", "RenderPortraitPass", clear);
  int matrices = rec.IndexOf("SetViewProjection", "", end);
  int keptLight = rec.IndexOf("SetGlobalVector", "_CustomLightDirection", end);
  int keptPos = rec.IndexOf("SetGlobalVector", "_WorldSpaceCameraPos", end);
  int viewport = rec.IndexOf("SetViewport", "", end);
  ASSERT_GT(matrices, end);
  EXPECT_LT(matrices, keptLight);
  EXPECT_LT(keptLight, keptPos);
  EXPECT_LT(keptPos, viewport);
  ASSERT_GE(keptLight, 0);
  ASSERT_GE(keptPos, 0);
  ASSERT_GE(viewport, 0);
  EXPECT_EQ(rec.commands[static_cast<size_t>(matrices)].view, cam->WorldToCameraMatrix());
  EXPECT_EQ(rec.commands[static_cast<size_t>(matrices)].projection, cam->ProjectionMatrix());
  EXPECT_EQ(rec.commands[static_cast<size_t>(keptLight)].vector, glm::vec4(1, 2, 3, 0));
  EXPECT_EQ(rec.commands[static_cast<size_t>(keptPos)].vector, glm::vec4(1, 2, -5, 0));
  EXPECT_EQ(rec.commands[static_cast<size_t>(viewport)].vector, glm::vec4(0, 0, 32, 24));
  EXPECT_EQ(Shader::GetGlobalVector("_CustomLightDirection"), glm::vec4(1, 2, 3, 0));
}

TEST_F(PortraitTest, UnderRenderScaleTheViewportIsTheScaledTargetsForLaterPasses) {
  // Render scale 0.5: the camera draws into a 16x12 target that is scaled up to the 32x24 screen.
  RenderPipelineEx::SetUseCustomRenderScale(true);
  RenderPipelineEx::SetCustomRenderScale(0.5f);
  struct Restore {
    ~Restore() {
      RenderPipelineEx::SetUseCustomRenderScale(false);
      RenderPipelineEx::SetCustomRenderScale(1.0f);
    }
  } restore;
  MakeCamera("Base", {0, 0, -5});
  // Drawn by the opaque pass, after the portrait (event 0) and on the same binding.
  MakeObject("Centre", MeshPrimitives::FullscreenQuad(), FlatMaterial("Red", {1, 0, 0, 1}),
             {0, 0, 0});
  TheFeature().SetData(Request());
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  int viewport = rec.IndexOf("SetViewport", "", OwnScope());
  ASSERT_GE(viewport, 0);
  EXPECT_EQ(rec.commands[static_cast<size_t>(viewport)].vector, glm::vec4(0, 0, 16, 12));
  EXPECT_GT(Scope("Base", "DrawOpaqueObjects"), viewport);
  // Neither magnified nor cropped: the quad sits in the middle of the screen, the corners are the
  // background.
  EXPECT_TRUE(NearColor(Pixel(16, 12), {1, 0, 0, 1}));
  for (auto [x, y] : {std::pair{1, 1}, std::pair{30, 22}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_TRUE(NearColor(Pixel(x, y), {0, 0, 0, 1}));
  }
}

TEST_F(PortraitTest, TheReversedDepthFlagStandsForRenderingIntoATexture) {
  // Texture coordinates from the top flip a projection only when the conversion is told it
  // renders into a texture, and that is the device's reversed-depth flag here.
  MakeCamera("Base", {0, 0, -5});
  TheFeature().SetData(Request({0, 0}, 1.0f));
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    Device().Capabilities().uvStartsAtTop = true;
    Device().Capabilities().reversedZ = reversed;
    RenderFrame();
    ASSERT_FALSE(PortraitCommands("SetViewProjection").empty());
    glm::mat4 p = PortraitCommands("SetViewProjection")[0]->projection;
    EXPECT_EQ(p[1][1] < 0.0f, reversed);
  }
}

TEST_F(PortraitTest, InstanceIsTheLastCreatedKeptAtDisposalClearedWithTheFeature) {
  RenderPortraitFeature* first = &TheFeature();
  EXPECT_EQ(RenderPortraitFeature::Instance, first);
  MakeForward(Json::array({Json{{"type", "RenderPortraitFeature"}}}));
  ASSERT_NE(Feature<RenderPortraitFeature>(0), nullptr);
  EXPECT_EQ(RenderPortraitFeature::Instance, &TheFeature());
  TheFeature().Dispose();
  EXPECT_EQ(RenderPortraitFeature::Instance, &TheFeature());
  m_Pipeline.reset();
  EXPECT_EQ(RenderPortraitFeature::Instance, nullptr);
}

class PortraitPixelsTest : public PortraitTest {
 protected:
  PortraitPixelsTest() : PortraitTest(500) {}
};

TEST_F(PortraitPixelsTest, InsetIsDrawnAroundItsScreenPositionOverTheScene) {
  // 32x24: k = 0.025, so (320, 480) on the reference screen is pixel (8, 12).
  MakeCamera("Base", {0, 0, -5});
  MakeObject("SceneQuad", MeshPrimitives::FullscreenQuad(), FlatMaterial("Blue", {0, 0, 1, 1}),
             {0, 0, 0}, glm::vec3(10.0f));
  auto request = Request({320, 480});
  request->Renderers.emplace_back(MakeObject("Head", MeshPrimitives::Sphere(16, 12),
                                             FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 100}));
  TheFeature().SetData(request);
  RenderFrame();
  EXPECT_TRUE(NearColor(Pixel(8, 12), {1, 0, 0, 1}));
  EXPECT_TRUE(NearColor(Pixel(24, 12), {0, 0, 1, 1}));
  EXPECT_TRUE(NearColor(Pixel(8, 22), {0, 0, 1, 1}));
}

}  // namespace
}  // namespace render_test
