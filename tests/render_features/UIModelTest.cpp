// The UI model texture: the settings, the helper and its virtual camera, the model camera's
// projection and culling, fog and main-light overrides with their restores, the texture's life
// through a camera stack, and the faults mended (an empty size, a missing command buffer).
#include <cmath>
#include <memory>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/VirtualCamera.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "render_features/ui_model/UIDrawModelFeature.h"
#include "render_features/ui_model/UIDrawModelHelper.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Both layers are in the model pass's default mask. The culling test takes the second one out of
// the base camera's mask, so that just one of the two cameras can see it.
constexpr int kModelLayer = 13;
constexpr int kHiddenLayer = 14;

// Each test starts with a forward pipeline that holds the model feature, built in the constructor.
// A test that needs other settings calls Make again, which replaces it.
class UIModelTest : public FeatureTest {
 protected:
  UIModelTest() { Make(); }
  void Make(Json setting = Json::object()) {
    // Fills in the mask only when the caller gave none: (1 << 13) | (1 << 14) = 24576. The
    // parameter is taken by value so that this does not change the caller's settings.
    if (!setting.contains("layerMask"))
      setting["layerMask"] = (1 << kModelLayer) | (1 << kHiddenLayer);
    MakeForward(
        Json::array({Json{{"type", "UIDrawModelFeature"}, {"fields", {{"m_Setting", setting}}}}}));
  }
  // The live feature; a caller asserts first that there is one.
  UIDrawModelFeature& TheFeature() { return *UIDrawModelFeature::Instance(); }

  // A helper with a virtual camera at `position` looking along +z.
  UIDrawModelHelper* Helper(glm::vec3 position, glm::ivec2 size = {64, 32},
                            bool withCamera = true) {
    GameObject* rig = GameObject::Create("Rig");
    rig->GetTransform().SetPosition(position);
    VirtualCamera* vc = rig->AddComponent<VirtualCamera>();
    vc->m_Lens.FieldOfView = 30.0f;
    vc->m_Lens.NearClipPlane = 0.3f;
    vc->m_Lens.FarClipPlane = 100.0f;
    UIDrawModelHelper* h = GameObject::Create("ModelImage")->AddComponent<UIDrawModelHelper>();
    if (withCamera) h->m_VirtualCamera = vc;
    h->renderTextureSize = size;
    // The camera and the size are assigned after AddComponent, so the helper is switched off and
    // on to run its enabling step with the final values. The pass has the new size right after
    // this, before a frame is rendered.
    h->SetEnabled(false);
    h->SetEnabled(true);
    return h;
  }
  // Reads the global shader binding that the pass leaves behind. The cast gives null when there is
  // no render texture there, so callers assert on the result first.
  RenderTexture* ModelTexture() {
    return dynamic_cast<RenderTexture*>(
        Device().Globals().GetTexture(ShaderProperty::ToID("_UIDrawModelTexture")));
  }
  // Commands of a kind inside the renderer's scope of the model pass on one camera.
  std::vector<const RecordedCommand*> PassCommands(const std::string& camera,
                                                   const std::string& kind) {
    const CameraRecord& rec = Record(camera);
    std::vector<const RecordedCommand*> out;
    int begin = rec.IndexOf("BeginSample", "UIDrawModelPass");
    if (begin < 0) return out;
    // Counts nested scopes of the same name. The first BeginSample raises the depth to 1, and the
    // search ends at the EndSample that brings it back to 0, not at an inner one.
    int depth = 0;
    for (size_t i = static_cast<size_t>(begin); i < rec.commands.size(); ++i) {
      const RecordedCommand& c = rec.commands[i];
      if (c.kind == "BeginSample" && c.name == "UIDrawModelPass") ++depth;
      if (c.kind == "EndSample" && c.name == "UIDrawModelPass" && --depth == 0) break;
      if (c.kind == kind) out.push_back(&c);
    }
    return out;
  }
};

TEST_F(UIModelTest, PassIsBuiltFromTheSettings) {
  // A missing list of pass names and an empty one must both fall back to the three default tags,
  // while a given list replaces them.
  struct Row {
    const char* name;
    Json passNames;
    std::vector<ShaderTagId> tags;
  } rows[] = {
      {"no pass names", nullptr, {"SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly"}},
      {"empty", Json::array(), {"SRPDefaultUnlit", "UniversalForward", "UniversalForwardOnly"}},
      {"one tag", Json::array({"UniversalForward"}), {"UniversalForward"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Json setting = {{"renderQueueRange", {{"lowerBound", 100}, {"upperBound", 2000}}},
                    {"layerMask", 8},
                    {"renderingLayerMask", 3},
                    {"renderPassEvent", 415},
                    {"renderTextureSize", {128, 64}}};
    // For the first row the key is left out of the settings altogether instead of being written as
    // null.
    if (!row.passNames.is_null()) setting["passNames"] = row.passNames;
    Make(setting);
    ASSERT_NE(UIDrawModelFeature::Instance(), nullptr);
    ASSERT_NE(TheFeature().pass(), nullptr);
    UIDrawModelPass& pass = *TheFeature().pass();
    EXPECT_EQ(pass.shaderTagIdList(), row.tags);
    EXPECT_EQ(pass.filteringSettings().renderQueueRange, (RenderQueueRange{100, 2000}));
    EXPECT_EQ(pass.filteringSettings().layerMask, 8);
    EXPECT_EQ(pass.filteringSettings().renderingLayerMask, 3u);
    EXPECT_EQ(ToInt(pass.renderPassEvent()), 415);
    EXPECT_EQ(pass.RTSize(), glm::ivec2(128, 64));
    EXPECT_EQ(pass.RTHandle(), RenderTargetIdentifier("_UIDrawModelTexture"));
    // The flag lets the pass run on a base camera whose scene is hidden, which the full-screen
    // test at the end relies on.
    EXPECT_TRUE(pass.isCrossStackPass());
  }
  // A settings object made without JSON shows the defaults that apply when the fields are absent.
  UIDrawModelSetting defaults;
  EXPECT_EQ(defaults.renderQueueRange, (RenderQueueRange{0, 2500}));
  EXPECT_EQ(defaults.renderTextureSize, glm::ivec2(512, 512));
}

// The pass draws what the base camera's culling let through, seen from the model camera. A model
// must therefore be visible to both cameras to appear in the texture.
TEST_F(UIModelTest, ModelsSeenByTheModelCameraButCulledByTheBaseCameraStayOut) {
  Camera* base = MakeCamera("Base", {0, 0, -10});
  base->SetCullingMask(~(1 << kHiddenLayer));
  // The model camera stands 4 units behind the base camera, looking the same way. The green sphere
  // at z = -11 is 3 units in front of it but 1 unit behind the base camera. Half the view width
  // there is about 3 * tan(15°) * 2 = 1.6, so x = -1.5 is in its view.
  Helper({0, 0, -14});
  MakeObject("Model", MeshPrimitives::Sphere(24, 16), FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0},
             glm::vec3(3.0f), kModelLayer);
  // Behind the base camera, and on a layer the base camera does not see.
  MakeObject("Behind", MeshPrimitives::Sphere(12, 8), FlatMaterial("Green", {0, 1, 0, 1}),
             {-1.5f, 0, -11}, glm::vec3(1.0f), kModelLayer);
  MakeObject("Masked", MeshPrimitives::Sphere(12, 8), FlatMaterial("Blue", {0, 0, 1, 1}), {4, 0, 0},
             glm::vec3(2.0f), kHiddenLayer);
  RenderFrame();
  RenderTexture* t = ModelTexture();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->Width(), 64);
  ASSERT_EQ(t->Height(), 32);
  // Green and blue are counted over the whole texture, red just along the middle row and the
  // middle column, which gives the sphere's width and height in pixels.
  int green = 0, blue = 0, rowRed = 0, columnRed = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      glm::vec4 c = t->GetColor(x, y);
      green += c.g > 0.5f;
      blue += c.b > 0.5f;
      if (c.r > 0.5f && y == 16) ++rowRed;
      if (c.r > 0.5f && x == 32) ++columnRed;
    }
  EXPECT_EQ(green, 0);
  EXPECT_EQ(blue, 0);
  // The projection's aspect is the texture's (2): the sphere stays round.
  EXPECT_GT(rowRed, 8);
  // One pixel of difference is allowed for rounding at the edges. A projection with another aspect
  // than the texture's would stretch the sphere and push the two counts apart.
  EXPECT_NEAR(rowRed, columnRed, 1);
  EXPECT_EQ(t->GetColor(0, 0), glm::vec4(0.0f));  // cleared to transparent black
  auto matrices = PassCommands("Base", "SetViewProjection");
  // The first call sets the model camera's matrices and the second puts the base camera's back, so
  // that later passes on this camera draw from the right place.
  ASSERT_EQ(matrices.size(), 2u);
  // For a perspective matrix this quotient is the aspect ratio, here 64 / 32 = 2.
  EXPECT_NEAR(matrices[0]->projection[1][1] / matrices[0]->projection[0][0], 2.0f, 1e-5f);
  EXPECT_EQ(matrices[1]->view, base->WorldToCameraMatrix());
  EXPECT_EQ(matrices[1]->projection, base->ProjectionMatrix());
  glm::vec4 seen = matrices[0]->view * glm::vec4(0, 0, 0, 1);
  // View space looks down -z, so the origin, 14 units ahead of the model camera, gets z = -14.
  EXPECT_NEAR(seen.z, -14.0f, 1e-4f);
}

TEST_F(UIModelTest, FogIsOffForTheModelsOnlyAndComesBackAsItWas) {
  MakeCamera("Base", {0, 0, -10});
  Helper({0, 0, -14});
  MakeObject("Model", MeshPrimitives::Cube(), FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0},
             glm::vec3(1.0f), kModelLayer);
  // Both starting states are tried, because a pass that always switched the keyword on afterwards
  // would pass the first round and fail the second.
  for (bool fog : {true, false}) {
    SCOPED_TRACE(fog);
    if (fog)
      Shader::EnableKeyword("GLOBAL_CUSTOM_FOG");
    else
      Shader::DisableKeyword("GLOBAL_CUSTOM_FOG");
    RenderFrame();
    auto off = PassCommands("Base", "DisableKeyword");
    auto on = PassCommands("Base", "EnableKeyword");
    auto draws = PassCommands("Base", "Draw");
    ASSERT_EQ(draws.size(), 1u);
    if (fog) {
      ASSERT_EQ(off.size(), 1u);
      ASSERT_EQ(on.size(), 1u);
      // All these pointers lead into the same command vector, so comparing addresses compares the
      // order of recording: off before the draw, on after it.
      EXPECT_LT(off[0], draws[0]);
      EXPECT_GT(on[0], draws[0]);
    } else {
      // With fog already off the pass records no keyword command at all, and so cannot switch fog
      // on by mistake.
      EXPECT_TRUE(off.empty());
      EXPECT_TRUE(on.empty());
    }
    EXPECT_EQ(Shader::IsKeywordEnabled("GLOBAL_CUSTOM_FOG"), fog);
  }
}

TEST_F(UIModelTest, MainLightIsWhiteFromTheFrontDuringTheDrawAndTheFramesAfter) {
  // The expected values are those the pass must put back after its draw. A directional light is
  // stored as a direction with w = 0, pointing against its forward axis: an unrotated light faces
  // +z and gives (0, 0, -1, 0). Without a light the colour is black and the mask 0.
  struct Row {
    const char* name;
    bool light;
    LightType type;
    glm::vec4 position, color;
    int mask;
  } rows[] = {
      {"directional", true, LightType::Directional, {0, 0, -1, 0}, {1, 0.5f, 0.25f, 1}, 5},
      // A point or spot light keeps w = 1 after the pass: it stays a light at a position.
      {"point", true, LightType::Point, {3, 4, 5, 1}, {1, 0.5f, 0.25f, 1}, 5},
      {"spot", true, LightType::Spot, {3, 4, 5, 1}, {1, 0.5f, 0.25f, 1}, 5},
      {"none", false, LightType::Directional, {0, 0, 1, 0}, {0, 0, 0, 1}, 0},
  };
  // Off the axis on purpose, so that the base camera's position cannot be mistaken for the model
  // camera's in the checks below.
  MakeCamera("Base", {1, 2, -10});
  Helper({0, 0, -14});
  MakeObject("Model", MeshPrimitives::Cube(), FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0},
             glm::vec3(1.0f), kModelLayer);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GameObject* go = nullptr;
    if (row.light) {
      go = GameObject::Create("Sun");
      go->GetTransform().SetPosition({3, 4, 5});
      Light* l = go->AddComponent<Light>();
      l->SetType(row.type);
      l->SetColor({1, 0.5f, 0.25f, 1});
      l->SetLightLayerMask(5);
      RenderSettings::SetSun(l);
    }
    RenderFrame();
    auto vectors = PassCommands("Base", "SetGlobalVector");
    auto ints = PassCommands("Base", "SetGlobalInteger");
    // Three vectors and one integer are set before the draw, and the same again afterwards.
    // Indices 0 to 2 are the overrides for camera position, light position and light colour, and 3
    // to 5 the restored values in the same order.
    ASSERT_EQ(vectors.size(), 6u);
    ASSERT_EQ(ints.size(), 2u);
    EXPECT_EQ(vectors[0]->name, "_WorldSpaceCameraPos");
    EXPECT_EQ(vectors[0]->vector, glm::vec4(0, 0, -14, 0));
    EXPECT_EQ(vectors[1]->vector, glm::vec4(0, 0, 1, 0));
    EXPECT_EQ(vectors[2]->vector, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(ints[0]->value, 0.0f);  // the layer value nothing sets
    // Shaders that run later on this camera read this position, so it must be the base camera's
    // again.
    EXPECT_EQ(vectors[3]->vector, glm::vec4(1, 2, -10, 0));
    EXPECT_EQ(vectors[4]->name, "_MainLightPosition");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(vectors[4]->vector[i], row.position[i], 1e-6f);
    EXPECT_EQ(vectors[5]->vector, row.color);
    EXPECT_EQ(ints[1]->value, static_cast<float>(row.mask));
    // The globals left over after the frame must match the scene's light as well, not just the
    // recorded commands.
    EXPECT_EQ(Shader::GetGlobalVector("_MainLightColor"), row.color);
    const glm::vec4 after = Shader::GetGlobalVector("_MainLightPosition");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[i], row.position[i], 1e-6f);
    EXPECT_EQ(Shader::GetGlobalInteger("_MainLightLayerMask"), row.mask);
    // The sun is cleared before its object is destroyed, so that the render settings do not hold
    // on to a destroyed light in the next round.
    RenderSettings::SetSun(nullptr);
    if (go) Object::DestroyImmediate(go);
  }
}

TEST_F(UIModelTest, BaseAndTwoOverlaysDrawOnceAndTheLastOneReleases) {
  Camera* base = MakeCamera("Base", {0, 0, -10});
  Camera* first = MakeCamera("First", {0, 0, -10}, CameraRenderType::Overlay);
  Camera* second = MakeCamera("Second", {0, 0, -10}, CameraRenderType::Overlay);
  base->SetStack({first, second});
  Helper({0, 0, -14});
  MakeObject("Model", MeshPrimitives::Cube(), FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0},
             glm::vec3(1.0f), kModelLayer);
  // The counter keeps running over the life of the pool, so the test compares it with this
  // starting value instead of with 0.
  const int autoReleased = Device().Pool().Counters().autoReleased;
  RenderFrame();
  // The texture is filled once, on the base camera. The overlays enqueue the pass too, but there
  // it neither draws nor binds or allocates the target.
  EXPECT_EQ(PassCommands("Base", "Draw").size(), 1u);
  for (const char* overlay : {"First", "Second"}) {
    SCOPED_TRACE(overlay);
    EXPECT_GE(Record(overlay).IndexOf("BeginSample", "UIDrawModelPass"), 0);  // enqueued
    EXPECT_TRUE(PassCommands(overlay, "Draw").empty());
    EXPECT_TRUE(Record(overlay).Find("SetRenderTarget", "_UIDrawModelTexture").empty());
    EXPECT_TRUE(Record(overlay).Find("GetTemporaryRT", "_UIDrawModelTexture").empty());
  }
  EXPECT_EQ(Record("Base").Find("GetTemporaryRT", "_UIDrawModelTexture").size(), 1u);
  auto bind = Record("Base").Find("SetRenderTarget", "_UIDrawModelTexture");
  ASSERT_EQ(bind.size(), 1u);
  // Colour must be stored because the overlay cameras use the texture after this pass has ended.
  // Depth is needed just during the draw and may be dropped.
  EXPECT_EQ(bind[0]->colorStore, RenderBufferStoreAction::Store);
  EXPECT_EQ(bind[0]->depthStore, RenderBufferStoreAction::DontCare);
  // A release on the base camera or the first overlay would give the texture back while a later
  // camera in the stack may still need it. That is why the last camera does it.
  EXPECT_TRUE(Record("Base").Find("ReleaseTemporaryRT", "_UIDrawModelTexture").empty());
  EXPECT_TRUE(Record("First").Find("ReleaseTemporaryRT", "_UIDrawModelTexture").empty());
  EXPECT_EQ(Record("Second").Find("ReleaseTemporaryRT", "_UIDrawModelTexture").size(), 1u);
  // An unchanged count means that the pool did not have to collect the texture itself, and the
  // next check that nothing is still taken.
  EXPECT_EQ(Device().Pool().Counters().autoReleased, autoReleased);  // released by the pass
  EXPECT_EQ(Device().Pool().TakenCount(), 0);
}

TEST_F(UIModelTest, HelperWithoutAVirtualCameraIsSwitchedOffAtTheNextFrameStart) {
  MakeCamera("Base", {0, 0, -10});
  UIDrawModelHelper* helper = Helper({0, 0, -14}, {32, 32}, false);
  ASSERT_NE(UIDrawModelFeature::Instance(), nullptr);
  // Enabling switches the feature on and passes the size along even without a virtual camera. The
  // missing camera is noticed at the start of the next frame.
  EXPECT_TRUE(TheFeature().IsUsing);
  ASSERT_NE(TheFeature().pass(), nullptr);
  EXPECT_EQ(TheFeature().pass()->RTSize(), glm::ivec2(32, 32));
  RenderFrame();
  EXPECT_FALSE(TheFeature().IsUsing);
  // The switch goes off before passes are enqueued, so the pass does not appear on the base camera
  // even in this first frame.
  EXPECT_EQ(Scope("Base", "UIDrawModelPass"), -1);
  helper->SetEnabled(false);
  // Counted while the helper is off, as other code may listen to the same event. One enabling must
  // add exactly one listener and one disabling remove it, or repeated toggling would pile up
  // calls.
  const size_t listeners = RenderPipeline::BeginContextRendering().Count();
  helper->SetEnabled(true);
  EXPECT_EQ(RenderPipeline::BeginContextRendering().Count(), listeners + 1);
  helper->SetEnabled(false);
  EXPECT_EQ(RenderPipeline::BeginContextRendering().Count(), listeners);
  EXPECT_FALSE(TheFeature().IsUsing);
}

TEST_F(UIModelTest, AnEmptyTextureSideDrawsNothing) {
  MakeCamera("Base", {0, 0, -10});
  MakeObject("Model", MeshPrimitives::Cube(), FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0},
             glm::vec3(1.0f), kModelLayer);
  // One size has a zero side and the other a negative one. Both must skip the allocation and the
  // draw without logging an error.
  for (glm::ivec2 size : {glm::ivec2(0, 32), glm::ivec2(64, -3)}) {
    Helper({0, 0, -14}, size);
    RenderFrame();
    EXPECT_TRUE(Record("Base").Find("GetTemporaryRT", "_UIDrawModelTexture").empty());
    EXPECT_TRUE(PassCommands("Base", "Draw").empty());
    EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
  }
}

TEST_F(UIModelTest, DisposalClearsTheInstanceAndTheSwitchAndCleanUpNeedsABuffer) {
  ASSERT_NE(UIDrawModelFeature::Instance(), nullptr);
  UIDrawModelFeature& feature = TheFeature();
  // Set by hand, as no helper exists in this test, so that the check after Dispose sees a real
  // change from true to false.
  feature.IsUsing = true;
  ASSERT_NE(feature.pass(), nullptr);
  EXPECT_THROW(feature.pass()->FrameCleanup(nullptr), ArgumentNullException);
  feature.Dispose();
  // Dispose does not destroy the object, which still belongs to the pipeline, so the reference may
  // be read here.
  EXPECT_FALSE(feature.IsUsing);
  EXPECT_EQ(UIDrawModelFeature::Instance(), nullptr);
}

// Create makes the feature the current instance, replacing an earlier one. The two ways of ending
// a feature differ: Dispose clears the instance even when it is another feature's, while the
// destructor clears it only when it is its own.
TEST_F(UIModelTest, AnyDisposalClearsTheInstanceADestructionOnlyItsOwn) {
  ASSERT_NE(UIDrawModelFeature::Instance(), nullptr);
  UIDrawModelFeature& first = TheFeature();
  auto second = std::make_unique<UIDrawModelFeature>();
  auto third = std::make_unique<UIDrawModelFeature>();
  // The order matters: second is created last and becomes the instance, which leaves third alive
  // but not current when it is destroyed.
  third->Create();
  second->Create();
  ASSERT_EQ(UIDrawModelFeature::Instance(), second.get());
  // Destroyed without disposal, a feature takes only its own instance along.
  third.reset();
  EXPECT_EQ(UIDrawModelFeature::Instance(), second.get());
  // Disposal clears it whichever feature is disposed.
  first.Dispose();
  EXPECT_EQ(UIDrawModelFeature::Instance(), nullptr);
  // Registers second again, so that its destruction is now that of the current instance.
  second->Create();
  second.reset();
  EXPECT_EQ(UIDrawModelFeature::Instance(), nullptr);
}

TEST_F(UIModelTest, DrawnWhileAFullScreenUIHidesTheScene) {
  using RendererFeatures::UIRender::UIRenderFeature;
  // Replaces the pipeline from the constructor with one that has both features, since hiding the
  // scene and drawing the model belong to different ones.
  MakeForward(Json::array({Json{{"type", "UIRenderFeature"}},
                           Json{{"type", "UIDrawModelFeature"},
                                {"fields", {{"m_Setting", {{"layerMask", 1 << kModelLayer}}}}}}}));
  Camera* base = MakeCamera("Base", {0, 0, -10});
  Camera* ui = MakeCamera("UI", {0, 0, -10}, CameraRenderType::Overlay);
  base->SetStack({ui});
  Helper({0, 0, -14});
  MakeObject("Model", MeshPrimitives::Sphere(16, 12), FlatMaterial("Red", {1, 0, 0, 1}), {0, 0, 0},
             glm::vec3(3.0f), kModelLayer);
  UIRenderFeature::SetFullScreen(true);
  RenderFrame();
  // The switch is static and outlasts the pipeline. It is turned off right after the frame, ahead
  // of the assertions, because a failing ASSERT leaves the test at once and would leave it on for
  // the tests that follow.
  UIRenderFeature::SetFullScreen(false);
  // The base camera ran only the cross-stack model pass; the texture holds the model.
  EXPECT_EQ(Scope("Base", "DrawOpaqueObjects"), -1);
  EXPECT_EQ(PassCommands("Base", "Draw").size(), 1u);
  RenderTexture* t = ModelTexture();
  ASSERT_TRUE(t);
  EXPECT_TRUE(NearColor(t->GetColor(32, 16), {1, 0, 0, 1}));
  // The overlay is the last camera in the stack, so the release falls to it here too, even though
  // the base camera skipped its scene.
  EXPECT_EQ(Record("UI").Find("ReleaseTemporaryRT", "_UIDrawModelTexture").size(), 1u);
}

}  // namespace
}  // namespace render_test
