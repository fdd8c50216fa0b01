// The render-objects pass: creation from the settings, per-camera scheduling, the override
// material, depth, stencil and sorting, the camera override, and the float overrides with their
// restore values.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "render_features/global_render_setting/GlobalRenderSetting.h"
#include "render_features/render_objects/RenderObjectsExFeature.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Builds a renderer from JSON settings, renders a frame, then reads back the pass's own fields, a
// camera's recorded commands and the pixels. RenderObjects wraps the settings for MakeForward,
// which creates the feature and its pass, so most settings have to be in the JSON before that
// call. The tests of the setters and of the render target construct the pass directly and need no
// frame. Layer 8 tells the model from ordinary objects: a mask of 1 << 8 selects it and leaves
// layer 0 out.
constexpr int kModel = 8;

// The name doubles as the sample name in the command record, so tests that look for the scope
// "Redraw" depend on this default.
Json RenderObjects(Json settings, const char* name = "Redraw") {
  return Json{
      {"type", "RenderObjectsExFeature"}, {"name", name}, {"fields", {{"settings", settings}}}};
}

class RenderObjectsTest : public FeatureTest {
 protected:
  RenderObjectsTest() {
    // Settings refer to the override material by its name, so it has to be among the global assets
    // before MakeForward reads them.
    auto yellow = std::make_shared<Material>(Shader::Find("Hidden/SolidColor"), "Yellow");
    yellow->SetColor("_Color", {1, 1, 0, 1});
    RenderAssets::Global().Add(yellow);
  }
  // A red "model" quad on the left, a blue ordinary one on the right.
  void Scene() {
    // The two quads sit 1.2 units either side of the centre and are scaled to 0.8, which leaves a
    // gap between them. The camera override test relies on that gap when it moves the model there.
    MakeCamera("Base", {0, 0, -5});
    MakeObject("Model", MeshPrimitives::FullscreenQuad(), FlatMaterial("Red", {1, 0, 0, 1}),
               {-1.2f, 0, 0}, glm::vec3(0.8f), kModel);
    MakeObject("Plain", MeshPrimitives::FullscreenQuad(), FlatMaterial("Blue", {0, 0, 1, 1}),
               {1.2f, 0, 0}, glm::vec3(0.8f), 0);
  }
  // The first feature; a caller asserts first that it is a render-objects feature.
  RenderObjectsExFeature& TheFeature() { return *Feature<RenderObjectsExFeature>(0); }
};

TEST_F(RenderObjectsTest, EventsBelowPrePassesAreRaisedInThePassAndTheSettings) {
  // The lower bound is 150: 0 and 100 are raised to it, 150 itself stays, and 300 passes through
  // unchanged.
  for (auto [given, want] :
       {std::pair{100, 150}, std::pair{0, 150}, std::pair{150, 150}, std::pair{300, 300}}) {
    SCOPED_TRACE(given);
    MakeForward(Json::array({RenderObjects({{"Event", given}})}));
    ASSERT_NE(Feature<RenderObjectsExFeature>(0), nullptr);
    EXPECT_EQ(ToInt(TheFeature().settings.Event), want);
    ASSERT_NE(TheFeature().renderObjectsPass, nullptr);
    EXPECT_EQ(ToInt(TheFeature().renderObjectsPass->renderPassEvent()), want);
  }
}

TEST_F(RenderObjectsTest, CameraRenderTypeChoosesTheCameras) {
  struct Row {
    int type;
    // Whether the pass is expected on each camera of the stack: type 0 means base only, 1 overlay
    // only, 2 both.
    bool base, overlay;
  } rows[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    MakeForward(Json::array({RenderObjects({{"passCameraRenderType", row.type}})}));
    Camera* base = MakeCamera("Base", {0, 0, -5});
    Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
    base->SetStack({overlay});
    RenderFrame();
    // Scope gives a negative index when the camera recorded no such sample. Comparing the test
    // with the row's flag therefore checks for a missing pass as well as for a present one.
    EXPECT_EQ(Scope("Base", "RenderObjectsExPass") >= 0, row.base);
    EXPECT_EQ(Scope("Overlay", "RenderObjectsExPass") >= 0, row.overlay);
    // Both cameras go before the next row, which makes new ones under the same names.
    Object::DestroyImmediate(&base->GetGameObject());
    Object::DestroyImmediate(&overlay->GetGameObject());
  }
}

TEST_F(RenderObjectsTest, PassIsBuiltOnceFromTheSettings) {
  MakeForward(Json::array({RenderObjects(
      {{"filterSettings",
        {{"QueueBoundLower", 1000}, {"LayerMask", 256}, {"PassNames", Json::array()}}},
       {"overrideMaterial", "Yellow"},
       {"overrideMaterialPassIndex", 0},
       {"overrideDepthState", true},
       {"depthCompareFunction", 5},
       {"enableWrite", false},
       {"stencilSettings",
        {{"overrideStencilState", true},
         {"stencilReference", 3},
         {"stencilCompareFunction", 3},
         {"passOperation", 2}}},
       {"overrideSoringCriteria", 23}})}));
  ASSERT_NE(Feature<RenderObjectsExFeature>(0), nullptr);
  ASSERT_NE(TheFeature().renderObjectsPass, nullptr);
  // This reference is used again after the frame below, so the later checks look at the pass that
  // was built at creation.
  RenderObjectsExPass& pass = *TheFeature().renderObjectsPass;
  EXPECT_EQ(TheFeature().settings.customFilterSettings.LayerMask, 256) << "read by its former name";
  // Only the lower bound is in the JSON; 3000 is the default upper bound.
  EXPECT_EQ(pass.filteringSettings().renderQueueRange, (RenderQueueRange{1000, 3000}));
  EXPECT_EQ(pass.filteringSettings().renderingLayerMask, 1u);
  // An empty PassNames list does not mean "match nothing": the pass falls back to these three
  // tags.
  EXPECT_EQ(pass.shaderTagIdList(), (std::vector<ShaderTagId>{"SRPDefaultUnlit", "UniversalForward",
                                                              "UniversalForwardOnly"}));
  ASSERT_NE(pass.overrideMaterial(), nullptr);
  EXPECT_EQ(pass.overrideMaterial()->Name(), "Yellow");
  const RenderStateBlock& state = pass.renderStateBlock();
  // Bit 4 marks the depth state as overridden and bit 8 the stencil state, 12 together. The
  // numbers in the JSON are enum values: depth comparison 5 is Greater, stencil comparison 3 is
  // Equal and stencil operation 2 is Replace.
  EXPECT_EQ(state.mask, 4 | 8);
  EXPECT_EQ(state.depthState, (DepthState{false, CompareFunction::Greater}));
  EXPECT_TRUE(state.stencilState.enabled);
  EXPECT_EQ(state.stencilState.compareFunction, CompareFunction::Equal);
  EXPECT_EQ(state.stencilState.passOperation, StencilOp::Replace);
  EXPECT_EQ(state.stencilReference, 3);
  EXPECT_EQ(static_cast<int>(pass.overrideSortingCriteria), 23);

  // Changing the settings later reaches the pass only for the inputs and the layer mask.
  TheFeature().settings.overrideDepthState = false;
  TheFeature().settings.customFilterSettings.LayerMask = 1;
  TheFeature().settings.requiredInput = ScriptableRenderPassInput::Color;
  MakeCamera("Base", {0, 0, -5});
  RenderFrame();
  // A state block rebuilt from the changed settings would have lost the depth bit and read 8. It
  // still reads 12, while the layer mask has moved from 256 to 1.
  EXPECT_EQ(pass.renderStateBlock().mask, 4 | 8);
  EXPECT_EQ(pass.filteringSettings().layerMask, 1);
  EXPECT_EQ(pass.input(), ScriptableRenderPassInput::Color);
}

TEST_F(RenderObjectsTest, ExplicitStateSettersUseTheirDefaultsAndMaskBits) {
  CustomFilterSettings filter;
  filter.PassNames = {"UniversalForward"};
  CustomCameraSettings camera;
  // A non-empty tag list is taken as given, without the three defaults, and no state is overridden
  // until a setter is called.
  RenderObjectsExPass pass("tag", RenderPassEvent::AfterRenderingOpaques, filter, camera);
  EXPECT_EQ(pass.shaderTagIdList(), (std::vector<ShaderTagId>{"UniversalForward"}));
  EXPECT_EQ(pass.renderStateBlock().mask, 0);
  pass.SetDetphState(true);
  EXPECT_EQ(pass.renderStateBlock().depthState.compareFunction, CompareFunction::Less);
  EXPECT_EQ(pass.renderStateBlock().mask, 4);
  // Each setter adds its own bit, so the depth bit survives this call and the mask goes from 4 to
  // 12. The three operations differ so that a swapped argument would show: the last one has to
  // arrive as the depth-fail operation.
  pass.SetStencilState(1, CompareFunction::Always, StencilOp::Keep, StencilOp::Zero,
                       StencilOp::Invert);
  EXPECT_EQ(pass.renderStateBlock().mask, 4 | 8);
  EXPECT_EQ(pass.renderStateBlock().stencilState.zFailOperation, StencilOp::Invert);
  // This constructor takes the queue bounds and layer mask directly. It leaves all rendering
  // layers enabled, where the pass built from the settings above has only the first, and null tags
  // select the default three.
  RenderObjectsExPass all("tag", RenderPassEvent::AfterRenderingOpaques, nullptr, 2000, 2500, 5,
                          camera);
  EXPECT_EQ(all.filteringSettings().renderingLayerMask, 0xFFFFFFFFu);
  EXPECT_EQ(all.shaderTagIdList().size(), 3u);
}

TEST_F(RenderObjectsTest, OverrideMaterialRedrawsOnlyItsLayerInItsColour) {
  MakeForward(Json::array({RenderObjects(
      {{"customFilterSettings", {{"LayerMask", 1 << kModel}}}, {"overrideMaterial", "Yellow"}})}));
  Scene();
  RenderFrame();
  EXPECT_TRUE(NearColor(Pixel(8, 12), {1, 1, 0, 1}));
  EXPECT_TRUE(NearColor(Pixel(22, 12), {0, 0, 1, 1}));
  const CameraRecord& rec = Record("Base");
  int pass = Scope("Base", "Redraw");
  // The index is cast to size_t as the start of the walk below, so a missing scope has to stop the
  // test here.
  ASSERT_GE(pass, 0);
  std::vector<std::string> drawn;
  for (int i = pass; i < static_cast<int>(rec.commands.size()); ++i) {
    const RecordedCommand& c = rec.commands[static_cast<size_t>(i)];
    // Stopping at the pass's own end marker keeps the draws of later passes out of the list.
    if (c.kind == "EndSample" && c.name == "Redraw") break;
    if (c.kind == "Draw") drawn.push_back(c.name + "/" + c.material);
  }
  // The exact list proves more than the pixels do: the model is drawn once, with the override
  // material, and the plain quad is not submitted at all.
  EXPECT_EQ(drawn, (std::vector<std::string>{"Model/Yellow"}));
}

TEST_F(RenderObjectsTest, SortingDefaultsToTheCamerasOpaqueSorting) {
  // 0 stands for "no override", so the pass uses the sorting of the camera's opaque pass; 23 is
  // passed on as it is.
  for (int criteria : {0, 23}) {
    SCOPED_TRACE(criteria);
    MakeForward(Json::array({RenderObjects(
        {{"customFilterSettings", {{"LayerMask", -1}}}, {"overrideSoringCriteria", criteria}})}));
    Scene();
    RenderFrame();
    const CameraRecord& rec = Record("Base");
    // Both passes draw the model, so each search starts at its own pass's scope to find the right
    // draw.
    const int opaqueDraw = rec.IndexOf("Draw", "Model", Scope("Base", "DrawOpaqueObjects"));
    const int redrawDraw = rec.IndexOf("Draw", "Model", Scope("Base", "Redraw"));
    ASSERT_GE(opaqueDraw, 0);
    ASSERT_GE(redrawDraw, 0);
    const RecordedCommand& opaque = rec.commands[static_cast<size_t>(opaqueDraw)];
    const RecordedCommand& redraw = rec.commands[static_cast<size_t>(redrawDraw)];
    // A recorded draw carries its sorting criteria in value, as a float.
    EXPECT_FLOAT_EQ(redraw.value, criteria == 0 ? opaque.value : 23.0f);
    for (const char* name : {"Base", "Model", "Plain"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
}

TEST_F(RenderObjectsTest, CameraOverrideShiftsTheViewAndRestoresItOnlyWhenAsked) {
  for (bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore" : "keep");
    // Starts as a zero matrix, which matches neither expected view, so the comparison fails if the
    // later pass never runs.
    glm::mat4 laterView(0.0f);
    LambdaPass later(
        "Later", RenderPassEvent::BeforeRenderingTransparents,
        [&](ScriptableRenderContext& ctx, RenderingData&) { laterView = ctx.Device().View(); });
    Scene();
    ASSERT_NE(GameObject::Find("Base"), nullptr);
    Camera* cam = GameObject::Find("Base")->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    // The hook captures this turn's pass by reference, so each turn has to replace the entry
    // before it renders.
    HookFeature::Hooks()["later"] = [&](ScriptableRenderer& r, RenderingData&) {
      r.EnqueuePass(&later);
    };
    MakeForward(Json::array({RenderObjects({{"customFilterSettings", {{"LayerMask", 1 << kModel}}},
                                            {"overrideMaterial", "Yellow"},
                                            {"cameraSettings",
                                             {{"overrideCamera", true},
                                              {"restoreCamera", restore},
                                              {"offset", {1.2f, 0.0f, 0.0f, 0.0f}}}}}),
                             Hook("later")}));
    RenderFrame();
    // The model (left of centre) is redrawn 1.2 units to the right, over the centre.
    EXPECT_TRUE(NearColor(Pixel(16, 12), {1, 1, 0, 1}));
    EXPECT_TRUE(NearColor(Pixel(8, 12), {1, 0, 0, 1})) << "the original stays";
    // The offset is added to the translation column of the view matrix, which moves objects in
    // view space: the model at x = -1.2 lands at 0. Without a restore, the later pass still sees
    // this shifted view.
    glm::mat4 shifted = cam->WorldToCameraMatrix();
    shifted[3] += glm::vec4(1.2f, 0, 0, 0);
    EXPECT_EQ(laterView, restore ? cam->WorldToCameraMatrix() : shifted);
    for (const char* name : {"Base", "Model", "Plain"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
}

TEST_F(RenderObjectsTest, FloatOverridesAreSetBeforeTheDrawAndRestoredAfterInListOrder) {
  struct Row {
    const char* name;
    bool globals;
    // Values written after the draw, in the order of the override list. With no global settings to
    // fall back on, the overrides 5 and 6 are themselves written again.
    std::vector<float> restored;
  } rows[] = {
      {"with global render settings", true, {1.0f, 0.0f}},  // _B is not configured: 0
      {"without global render settings", false, {5.0f, 6.0f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Json features = Json::array();
    if (row.globals)
      features.push_back(
          {{"type", "GlobalRenderSetting"},
           {"fields", {{"floatSettings", Json::array({{{"name", "_A"}, {"value", 1.0}}})}}}});
    features.push_back(RenderObjects(
        {{"customFilterSettings", {{"LayerMask", 1 << kModel}}},
         {"overrideGlobalFloatSettings",
          Json::array({{{"name", "_A"}, {"value", 5.0}}, {{"name", "_B"}, {"value", 6.0}}})}}));
    MakeForward(features);
    Scene();
    RenderFrame();
    const CameraRecord& rec = Record("Base");
    int pass = Scope("Base", "Redraw");
    int draw = rec.IndexOf("Draw", "Model", pass);
    int end = rec.IndexOf("EndSample", "Redraw", pass);
    ASSERT_GE(pass, 0);
    ASSERT_GE(draw, 0);
    std::vector<std::string> before, after;
    // The draw's index splits the pass's float writes into overrides and restores. If the end
    // marker were missing, its negative index would leave both lists empty and the expectations
    // below would fail.
    for (int i = pass; i < end; ++i) {
      const RecordedCommand& c = rec.commands[static_cast<size_t>(i)];
      if (c.kind != "SetGlobalFloat") continue;
      (i < draw ? before : after).push_back(c.name + "=" + std::to_string(c.value));
    }
    // Comparing lists of "name=value" checks order, names and values at once; std::to_string on
    // both sides keeps the formatting equal.
    EXPECT_EQ(before, (std::vector<std::string>{"_A=" + std::to_string(5.0f),
                                                "_B=" + std::to_string(6.0f)}));
    EXPECT_EQ(after, (std::vector<std::string>{"_A=" + std::to_string(row.restored[0]),
                                               "_B=" + std::to_string(row.restored[1])}));
    for (const char* name : {"Base", "Model", "Plain"})
      Object::DestroyImmediate(GameObject::Find(name));
  }
}

TEST_F(RenderObjectsTest, OverrideListGrownAfterCreationKeepsTheRestoreListInStep) {
  MakeForward(Json::array({RenderObjects(
      {{"customFilterSettings", {{"LayerMask", 1 << kModel}}},
       {"overrideGlobalFloatSettings", Json::array({{{"name", "_A"}, {"value", 5.0}}})}})}));
  Scene();
  ASSERT_NE(Feature<RenderObjectsExFeature>(0), nullptr);
  // The pass was built with one override, so its restore list has to grow to two before the frame
  // writes the values back.
  TheFeature().settings.overrideGlobalFloatSettings.push_back(FloatSetting{"_C", 7.0f});
  RenderFrame();
  ASSERT_NE(TheFeature().renderObjectsPass, nullptr);
  EXPECT_EQ(TheFeature().renderObjectsPass->restoreFloatingSettings().size(), 2u);
  auto c = Record("Base").Find("SetGlobalFloat", "_C");
  ASSERT_EQ(c.size(), 2u) << "set for the draw and restored after it";
  // No global setting supplies a value for _C, so the restore writes the override's own 7 again.
  EXPECT_FLOAT_EQ(c[1]->value, 7.0f);
}

TEST_F(RenderObjectsTest, SetupRenderTargetChoosesActionsByCameraAndEvent) {
  using L = RenderBufferLoadAction;
  using S = RenderBufferStoreAction;
  // Expected load and store actions. On a base camera, events below 440 discard the old contents
  // and 440 loads them; with several samples the colour is resolved instead of stored. An overlay
  // loads the colour but neither loads nor stores depth.
  struct Row {
    const char* name;
    CameraRenderType type;
    int event;
    int samples;
    L colorLoad;
    S colorStore;
    L depthLoad;
    S depthStore;
  } rows[] = {
      {"overlay", CameraRenderType::Overlay, 300, 1, L::Load, S::Store, L::DontCare, S::DontCare},
      {"base before 440", CameraRenderType::Base, 435, 1, L::DontCare, S::Store, L::DontCare,
       S::Store},
      {"base before 440, MSAA", CameraRenderType::Base, 300, 4, L::DontCare, S::Resolve,
       L::DontCare, S::Store},
      {"base at 440", CameraRenderType::Base, 440, 1, L::Load, S::Store, L::Load, S::DontCare},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CustomFilterSettings filter;
    CustomCameraSettings camera;
    // Filter and camera settings stay at their defaults, so only the event, camera type and sample
    // count can change the result.
    RenderObjectsExPass pass("tag", ToEvent(row.event), filter, camera);
    RenderingData data;
    data.cameraData.renderType = row.type;
    data.cameraData.cameraTargetDescriptor.msaaSamples = row.samples;
    CommandBuffer cmd;
    pass.SetupRenderTarget(cmd, data);
    // The target has to be the first command recorded; at and std::get throw if there is none or
    // it is of another kind.
    auto& bind = std::get<commands::SetRenderTarget>(cmd.Commands().at(0));
    EXPECT_EQ(bind.colorLoad, row.colorLoad);
    EXPECT_EQ(bind.colorStore, row.colorStore);
    EXPECT_EQ(bind.depthLoad, row.depthLoad);
    EXPECT_EQ(bind.depthStore, row.depthStore);
  }
}

}  // namespace
}  // namespace render_test
