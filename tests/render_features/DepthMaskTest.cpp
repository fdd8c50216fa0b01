// The half-resolution depth copy and the character mask: descriptors, commands, the copied depth,
// the flip vector, the material's lifetime, the error line, base cameras only, and which
// renderers the two mask draws reach.
#include "engine/core/Engine.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "render_features/depth_mask/CharacterMaskFeature.h"
#include "render_features/depth_mask/DepthDownSampleFeature.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Checks two renderer features at two levels: a pass called by hand with a made-up camera
// descriptor, and whole frames rendered on the CPU device. The frame tests follow one path: a JSON
// feature list goes into MakeForward, cameras and objects are placed, RenderFrame runs, and the
// commands recorded under the camera's name are searched. The depth test also compares the two
// global depth textures texel by texel. A later MakeForward swaps the feature list while the
// cameras and objects already made stay in the scene.
Json DepthFeature(const std::string& shader = "Hidden/DepthDownSample") {
  return Json{{"type", "DepthDownSampleFeature"}, {"fields", {{"m_DepthDownSamplePS", shader}}}};
}

class DepthMaskTest : public FeatureTest {
 protected:
  // A base camera that asks for the depth texture, with a quad close in front of a far one
  // (both drawn from either side, so a flipped projection shows them too).
  Camera* DepthScene() {
    // The camera looks along +z, so the near quad is 5 units away and the far one 25. At 25 units
    // a 60 degree, 4:3 view reaches about 19.2 to each side and 14.4 up and down, so the far quad
    // at scale 40 fills it and each texel gets a depth.
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    cam->SetRequiresDepthTexture(true);
    auto shader = std::make_shared<Shader>("Test/TwoSided");
    ShaderPass pass = FlatShader()->Pass(0);
    // Changes a copy of the flat shader's pass, which then goes into a shader of its own.
    pass.cull = CullMode::Off;
    shader->AddPass(std::move(pass));
    auto quad = MeshPrimitives::FullscreenQuad();
    MakeObject("Near", quad, std::make_shared<Material>(shader, "Near"), {-1, 0.8f, 0},
               {1.5f, 1.5f, 1});
    MakeObject("Far", quad, std::make_shared<Material>(shader, "Far"), {0, 0, 20}, {40, 40, 1});
    return cam;
  }
  RenderTexture* Global(const char* name) {
    // Gives null when the global is unset or is not a RenderTexture, so callers assert the result
    // before they read texels.
    return dynamic_cast<RenderTexture*>(Device().Globals().GetTexture(Shader::PropertyToID(name)));
  }
};

// Calls OnCameraSetup without rendering and reads the one command it records. The rows cover an
// even size, an odd one that rounds down (1921 / 2 = 960) and 1x1, where halving would give 0 and
// the size must stay 1.
TEST_F(DepthMaskTest, HalfSizeDepthDescriptorPointFilteredAndTheTargetOfThePass) {
  struct Row {
    int width, height, halfWidth, halfHeight;
  } rows[] = {{1920, 1080, 960, 540}, {1921, 1081, 960, 540}, {1, 1, 1, 1}};
  MakeForward(Json::array());
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    DepthDownSamplePass pass(RenderPassEvent::BeforeRenderingTransparents);
    RenderingData data;
    data.cameraData.cameraTargetDescriptor =
        RenderTextureDescriptor(row.width, row.height, RenderTextureFormat::ARGB32, 24);
    // Four samples, like the colour format and the 24 depth bits above, differ from what is
    // expected below, so a pass that handed the camera's descriptor on unchanged would fail.
    data.cameraData.cameraTargetDescriptor.msaaSamples = 4;
    CommandBuffer cmd;
    pass.OnCameraSetup(cmd, data);
    ASSERT_EQ(cmd.Commands().size(), 1u);
    // std::get throws if the command is of another kind, and the size check before it keeps index
    // 0 valid.
    const auto& get = std::get<commands::GetTemporaryRT>(cmd.Commands()[0]);
    EXPECT_EQ(get.id, Shader::PropertyToID("_CameraDepthTextureScaled"));
    EXPECT_EQ(get.desc.width, row.halfWidth);
    EXPECT_EQ(get.desc.height, row.halfHeight);
    EXPECT_EQ(get.desc.colorFormat, RenderTextureFormat::Depth);
    EXPECT_EQ(get.desc.depthBufferBits, 32);
    EXPECT_EQ(get.desc.msaaSamples, 1);
    EXPECT_EQ(get.filter, FilterMode::Point);
    EXPECT_EQ(pass.colorAttachment(), RenderTargetIdentifier("_CameraDepthTextureScaled"));
    EXPECT_EQ(pass.clearFlag(), ClearFlag::None);
    EXPECT_THROW(pass.OnCameraCleanup(nullptr), ArgumentNullException);
  }
}

// Positions of the commands, each searched from the one before; -1 once one is missing.
std::vector<int> Sequence(const CameraRecord& rec,
                          std::vector<std::pair<const char*, const char*>> commands) {
  std::vector<int> at;
  int from = 0;
  for (auto [kind, name] : commands) {
    // Once a command is missing, from stays -1 and each later entry is -1 too. With hits at 4 and
    // 9, the second search starts at 5, so a command that only occurs earlier than its predecessor
    // counts as missing.
    int i = from < 0 ? -1 : rec.IndexOf(kind, name, from);
    at.push_back(i);
    from = i < 0 ? -1 : i + 1;
  }
  return at;
}

TEST_F(DepthMaskTest, BaseCameraGetsTheCopiedDepthAtHalfSizeWithTheFlipVector) {
  DepthScene();
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "flipped projection" : "plain projection");
    MakeForward(Json::array({DepthFeature()}));
    // Must be set before the frame is rendered, as the flip vector recorded in that frame is
    // compared with this flag.
    Device().Capabilities().uvStartsAtTop = flipped;
    RenderFrame();
    const CameraRecord& rec = Record("Base");
    // After the depth copy, inside the pass's scope, in order; the global after the scope.
    for (int i : Sequence(rec, {{"BeginSample", "CopyDepth"},
                                {"BeginSample", "DepthDownSamplePass"},
                                {"BeginSample", "DepthDownSample"},
                                {"SetGlobalTexture", "_CameraDepthAttachment"},
                                {"SetRenderTarget", "_CameraDepthTextureScaled"},
                                {"SetGlobalVector", "_ScaleBiasRt"},
                                {"DrawMesh", "FullscreenMesh"},
                                {"EndSample", "DepthDownSample"},
                                {"SetGlobalTexture", "_CameraDepthTextureScaled"},
                                {"BeginSample", "DrawTransparentObjects"},
                                {"ReleaseTemporaryRT", "_CameraDepthTextureScaled"}}))
      EXPECT_GE(i, 0) << rec.ToString();
    // The list check above only reports failures and goes on, so these stop the test before back()
    // or [0] is used on an empty result.
    ASSERT_FALSE(rec.Find("SetGlobalTexture", "_CameraDepthAttachment").empty());
    ASSERT_FALSE(rec.Find("SetGlobalVector", "_ScaleBiasRt").empty());
    ASSERT_FALSE(rec.Find("DrawMesh", "FullscreenMesh").empty());
    // Looks at the last write of this global in the camera's record, so an earlier write of the
    // same name does not matter.
    EXPECT_EQ(rec.Find("SetGlobalTexture", "_CameraDepthAttachment").back()->detail,
              "_CameraDepthTexture");
    EXPECT_EQ(rec.Find("SetGlobalVector", "_ScaleBiasRt")[0]->vector,
              flipped ? glm::vec4(-1, 1, -1, 1) : glm::vec4(1, 0, 1, 1));
    EXPECT_EQ(rec.Find("DrawMesh", "FullscreenMesh")[0]->material, "Hidden/DepthDownSample");

    // The 16x12 texture holds the 32x24 depth texture's texel at each pixel centre.
    RenderTexture* half = Global("_CameraDepthTextureScaled");
    RenderTexture* full = Global("_CameraDepthTexture");
    ASSERT_TRUE(half && full);
    ASSERT_EQ(half->Width(), 16);
    ASSERT_EQ(half->Height(), 12);
    int nearTexels = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        // Pixel centre x + 0.5 of 16 lands at 2x + 1 of 32: for x = 3, 3.5 / 16 * 32 = 7, so texel
        // 7 is read. Point filtering blends nothing, hence the exact comparison. The same texels
        // are expected with and without the flip, so the copy may not end up upside down.
        ASSERT_EQ(half->GetDepth(x, y), full->GetDepth(2 * x + 1, 2 * y + 1)) << x << "," << y;
        // Smaller depth is nearer. Texel (31, 23) belongs to the far quad, because the near one
        // ends at x = 0.5 in the world, left of that corner. The near quad spans roughly 6 by 6
        // texels of the copy, well above the 10 asked for.
        nearTexels += half->GetDepth(x, y) < full->GetDepth(31, 23);
      }
    EXPECT_GT(nearTexels, 10) << "the near quad shows in the copy";
    // The temporary must be back in the pool after the frame, or each frame would take another.
    EXPECT_EQ(Device().Pool().TakenCount(), 0);
  }
}

// Both features are first shown to run on the base camera, so their absence from the overlay
// cannot come from features that were never built.
TEST_F(DepthMaskTest, OverlaysNeverRunEitherPassAndNoShaderSchedulesNothing) {
  MakeForward(Json::array({DepthFeature(), Json{{"type", "CharacterMaskFeature"}}}));
  Camera* base = MakeCamera("Base", {0, 0, -5});
  Camera* overlay = MakeCamera("Overlay", {0, 0, -5}, CameraRenderType::Overlay);
  base->SetStack({overlay});
  RenderFrame();
  EXPECT_GE(Scope("Base", "DepthDownSamplePass"), 0);
  EXPECT_GE(Scope("Base", "CharacterMaskPass"), 0);
  EXPECT_LT(Scope("Overlay", "DepthDownSamplePass"), 0);
  EXPECT_LT(Scope("Overlay", "CharacterMaskPass"), 0);

  // The feature is now built without a shader, and the base camera from above is still there to
  // render. Leaving the pass out is a silent case: no error may be logged, unlike a pass that is
  // enqueued without a material.
  MakeForward(Json::array({Json{{"type", "DepthDownSampleFeature"}}}));
  RenderFrame();
  EXPECT_LT(Scope("Base", "DepthDownSamplePass"), 0);
  EXPECT_TRUE(m_Log->Messages(LogLevel::Error).empty());
}

TEST_F(DepthMaskTest, APassWithoutMaterialLogsTheErrorAndDrawsNothing) {
  DepthDownSamplePass pass(RenderPassEvent::BeforeRenderingTransparents);
  // Enqueues the pass straight from a hook, going round the feature that would have given it a
  // material. The hook holds a reference to the local pass, so it may only run while this test
  // does.
  HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData&) {
    r.EnqueuePass(&pass);
  };
  MakeForward(Json::array({Hook("hook")}));
  MakeCamera("Base", {0, 0, -5});
  RenderFrame();
  // Compares the whole list, so a second error in the same frame would fail as well.
  EXPECT_EQ(m_Log->Messages(LogLevel::Error),
            std::vector<std::string>{
                "Missing . DepthDownSamplePass render pass will not execute. Check for missing "
                "reference in the renderer resources."});
  EXPECT_LT(Record("Base").IndexOf("BeginSample", "DepthDownSample"), 0);
  EXPECT_LT(Record("Base").IndexOf("DrawMesh", "FullscreenMesh"), 0);
  // The early exit must not keep a command buffer it has borrowed.
  EXPECT_EQ(Device().CommandBuffers().OutCount(), 0);
}

TEST_F(DepthMaskTest, DisposalDestroysTheMaterialWhichTheNextUseMakesAgain) {
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "play mode" : "outside play mode");
    Eng().App().isPlaying = playing;
    MakeForward(Json::array({DepthFeature()}));
    Camera* cam = MakeCamera("Base", {0, 0, -5});
    RenderFrame();
    auto* feature = Feature<DepthDownSampleFeature>();
    ASSERT_NE(feature, nullptr);
    // Holding a shared_ptr keeps the object readable after its destruction, so IsAlive can still
    // be asked, and a new material cannot reuse its address and pass for the old one.
    std::shared_ptr<Material> first = feature->m_DepthDownSampleMaterial;
    ASSERT_TRUE(first && first->IsAlive());
    feature->Dispose();
    // In play mode the material goes at the end of the frame.
    EXPECT_EQ(first->IsAlive(), playing);
    RenderFrame();
    EXPECT_FALSE(first->IsAlive());
    // A second frame is needed for play mode, where the old material lives until the end of the
    // frame before. Only after that is a different material certain in both modes.
    RenderFrame();
    ASSERT_NE(feature->m_DepthDownSampleMaterial, first);
    ASSERT_NE(feature->m_DepthDownSampleMaterial, nullptr);
    EXPECT_TRUE(feature->m_DepthDownSampleMaterial->IsAlive());
    EXPECT_EQ(Record("Base").Find("DrawMesh", "FullscreenMesh").size(), 1u);
    // The next round makes its own "Base", so this one has to go first.
    Object::DestroyImmediate(&cam->GetGameObject());
  }
}

// A shader with the given pass tags (each draws _Color), opaque unless a queue is given.
std::shared_ptr<Material> TaggedMaterial(const std::string& name, std::vector<std::string> tags,
                                         int queue = RenderQueue::kGeometry) {
  auto shader = std::make_shared<Shader>("Test/" + name, queue);
  for (const std::string& tag : tags) {
    ShaderPass p = FlatShader()->Pass(0);
    // The tag is both pass name and light mode, and the test reads it back as the detail of each
    // recorded draw.
    p.name = tag;
    p.lightMode = tag;
    shader->AddPass(std::move(p));
  }
  return std::make_shared<Material>(shader, name);
}

TEST_F(DepthMaskTest, CharacterMaskDrawsEachTagInTurnForOpaqueRenderersOnItsLayers) {
  constexpr int kCharacterLayer = 8;
  // The mask is a bit set: 1 << 8 = 256 lets layer 8 through, while an object on layer 0 has bit 1
  // and is left out.
  MakeForward(Json::array(
      {Json{{"type", "CharacterMaskFeature"}, {"fields", {{"m_Mask", 1 << kCharacterLayer}}}}}));
  ASSERT_NE(Feature<CharacterMaskFeature>(), nullptr);
  ASSERT_NE(Feature<CharacterMaskFeature>()->m_Pass, nullptr);
  EXPECT_EQ(ToInt(Feature<CharacterMaskFeature>()->m_Pass->renderPassEvent()), 410);
  auto quad = MeshPrimitives::FullscreenQuad();
  MakeCamera("Base", {0, 0, -5});
  // Each object stands for one case: both tags, either tag alone, neither tag, the right tag on
  // the wrong layer, and the right tag in the transparent queue.
  MakeObject("Both", quad, TaggedMaterial("Both", {"BeforeCharacterMask", "CharacterMask"}),
             {-1, 0, 0}, glm::vec3(0.5f), kCharacterLayer);
  MakeObject("MaskOnly", quad, TaggedMaterial("MaskOnly", {"CharacterMask"}), {1, 0, 0},
             glm::vec3(0.5f), kCharacterLayer);
  MakeObject("BeforeOnly", quad, TaggedMaterial("BeforeOnly", {"BeforeCharacterMask"}), {0, 1, 0},
             glm::vec3(0.5f), kCharacterLayer);
  MakeObject("Neither", quad, TaggedMaterial("Neither", {"UniversalForward"}), {0, -1, 0},
             glm::vec3(0.5f), kCharacterLayer);
  MakeObject("OtherLayer", quad, TaggedMaterial("OtherLayer", {"CharacterMask"}), {2, 0, 0},
             glm::vec3(0.5f), 0);
  MakeObject("Transparent", quad,
             TaggedMaterial("Transparent", {"CharacterMask"}, RenderQueue::kTransparent),
             {-2, 0, 0}, glm::vec3(0.5f), kCharacterLayer);
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  std::vector<std::string> draws;
  ASSERT_GE(rec.IndexOf("BeginSample", "CharacterMaskPass"), 0);
  // Walks from the start of the pass's scope to the first EndSample, so draws by other passes are
  // not collected. The check above guarantees a valid start index.
  for (int i = rec.IndexOf("BeginSample", "CharacterMaskPass");
       i < static_cast<int>(rec.commands.size()) && rec.commands[i].kind != "EndSample"; ++i)
    if (rec.commands[static_cast<size_t>(i)].kind == "Draw")
      draws.push_back(rec.commands[static_cast<size_t>(i)].name + " " +
                      rec.commands[static_cast<size_t>(i)].detail);
  // The order is by tag first and object second: "Both" appears once in each group, not twice in a
  // row.
  EXPECT_EQ(draws,
            (std::vector<std::string>{"Both BeforeCharacterMask", "BeforeOnly BeforeCharacterMask",
                                      "Both CharacterMask", "MaskOnly CharacterMask"}))
      << rec.ToString();

  // The default mask (no layer) runs the pass and draws nothing.
  MakeForward(Json::array({Json{{"type", "CharacterMaskFeature"}}}));
  RenderFrame();
  const CameraRecord& empty = Record("Base");
  int begin = empty.IndexOf("BeginSample", "CharacterMaskPass");
  ASSERT_GE(begin, 0);
  ASSERT_LT(static_cast<size_t>(begin) + 1, empty.commands.size());
  // An EndSample directly after the BeginSample proves that nothing was recorded in between.
  EXPECT_EQ(empty.commands[static_cast<size_t>(begin) + 1].kind, "EndSample");
}

}  // namespace
}  // namespace render_test
