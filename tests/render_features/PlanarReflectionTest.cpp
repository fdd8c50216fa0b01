// The planar reflection: the texture size, the mirror and oblique matrices, the per-camera
// request with the toggle, the recorded frame, the blur pyramid and the reflected pixels.
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "render_features/attributes/PropertyAttributes.h"
#include "render_features/planar_reflection/PlanarReflection.h"
#include "render_features/planar_reflection/PlanarReflectionToggle.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// The mirror's own layer. No layer mask given to a toggle in these tests contains bit 12, so the
// mirror is not drawn into its own reflection.
constexpr int kMirrorLayer = 12;

// A toggle on a visible mirror hands its plane, layers and blur values to the feature and switches
// the request on. The next base camera's pass at event 0 draws the mirrored scene into
// _ReflectionMap, blurs it, publishes it and so uses the request up. The fixture offers the
// mirror, a viewer and a capture pass; tests then look at the pass's state, at the recorded
// commands or at the captured pixels.
class PlanarReflectionTest : public FeatureTest {
 protected:
  PlanarReflectionTest() {
    MakeForward(Json::array({Json{{"type", "PlanarReflection"}}, Hook("after")}));
  }
  // The helpers below read through the first feature and its pass: without them no test runs.
  void SetUp() override {
    // Placed in SetUp and not in the constructor because ASSERT returns from its function with a
    // value-less return, which a constructor does not allow, and because a fatal failure here
    // skips the test body.
    ASSERT_NE(Feature<PlanarReflection>(0), nullptr);
    ASSERT_NE(Feature<PlanarReflection>(0)->pass, nullptr);
  }
  // Looks the feature up at every call, so it follows a rebuilt pipeline. It holds only while the
  // reflection is the first feature: after a MakeForward that puts a hook in front, the cast gives
  // null and this must not be called.
  PlanarReflection& TheFeature() { return *Feature<PlanarReflection>(0); }
  PlanarReflectionPass& ThePass() { return *TheFeature().pass; }

  // A mirror surface facing up at the origin, reflecting `layers`.
  PlanarReflectionToggle* Mirror(std::int32_t layers, const std::string& name = "Mirror") {
    MeshRenderer* r = MakeObject(name, MeshPrimitives::Plane(20.0f, 2),
                                 FlatMaterial("MirrorMat", {0.2f, 0.2f, 0.3f, 1}), {0, 0, 0},
                                 glm::vec3(1.0f), kMirrorLayer);
    auto* t = r->GetGameObject().AddComponent<PlanarReflectionToggle>();
    t->m_LayerMask = layers;
    return t;
  }
  // Stands 2 above the mirror plane and looks 15 degrees down. The expected camera position and
  // the pixel rows below depend on these numbers.
  Camera* Viewer() {
    Camera* cam = MakeCamera("Base", {0, 2, -6});
    cam->GetTransform().SetRotation(Transform::Euler({15, 0, 0}));
    return cam;
  }
  // Copies "_ReflectionMap" right after the reflection pass (event 0) of each camera.
  std::vector<glm::vec4>& CaptureReflection() {
    // Captures this, and the pass is a member, so both outlive any frame the test renders. The
    // returned vector is refilled by each captured frame; the reference stays good.
    HookFeature::Hooks()["after"] = [this](ScriptableRenderer& r, RenderingData&) {
      r.EnqueuePass(&m_Capture);
    };
    return m_Pixels;
  }
  // Pixels are stored row by row: at a width of 64, At(32, 13) reads index 13 * 64 + 32 = 864.
  // Call it only after a frame that captured a map, with x and y inside the captured size.
  glm::vec4 At(int x, int y) const { return m_Pixels[static_cast<size_t>(y) * m_Width + x]; }

  std::vector<glm::vec4> m_Pixels;
  int m_Width = 0, m_Height = 0;
  // Event 1 puts the copy directly behind the reflection at event 0. It reads during the frame,
  // since the map is a temporary that the renderer releases before the frame's commands end.
  LambdaPass m_Capture{"Capture", ToEvent(1), [this](ScriptableRenderContext& ctx, RenderingData&) {
                         auto* t = dynamic_cast<RenderTexture*>(ctx.Device().Globals().GetTexture(
                             ShaderProperty::ToID("_ReflectionMap")));
                         // Cleared before the null check, so a frame without a map leaves no
                         // pixels of an earlier one. Width and height keep their old values in
                         // that case.
                         m_Pixels.clear();
                         if (!t) return;
                         m_Width = t->Width();
                         m_Height = t->Height();
                         for (int y = 0; y < t->Height(); ++y)
                           for (int x = 0; x < t->Width(); ++x)
                             m_Pixels.push_back(t->GetColor(x, y));
                       }};
};

// The larger side counts, whichever it is: 1080x1920 gives the same result as 1920x1080. With
// scale 0.1 the side is 192, the power of two below it 128, and the height half of that, 64. With
// 0.001 the side is 1.92, which gives 1, and the height stays at 1 instead of falling to 0. Zero,
// negative and NaN scales end at the same smallest size.
TEST_F(PlanarReflectionTest, TextureIsTwoToOneAtThePowerOfTwoBelowTheScaledSide) {
  struct Row {
    int width, height;
    float scale;
    int w, h;
  } rows[] = {
      {1920, 1080, 1.0f, 1024, 512}, {1920, 1080, 0.5f, 512, 256},
      {1920, 1080, 0.1f, 128, 64},   {2048, 1536, 1.0f, 2048, 1024},
      {1080, 1920, 1.0f, 1024, 512}, {100, 100, 1.0f, 64, 32},
      {1920, 1080, 0.001f, 1, 1},    {1920, 1080, 0.0f, 1, 1},
      {1920, 1080, -1.0f, 1, 1},     {1920, 1080, std::numeric_limits<float>::quiet_NaN(), 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " at " +
                 std::to_string(row.scale));
    CommandBuffer cmd;
    ThePass().textureScale = row.scale;
    RenderTextureDescriptor camera(row.width, row.height, RenderTextureFormat::ARGB32, 32);
    // Called directly, without a frame: the size depends on the camera's descriptor and the scale
    // alone.
    ThePass().Configure(cmd, camera);
    const RenderTextureDescriptor& d = ThePass().TextureDescriptor();
    EXPECT_EQ(d.width, row.w);
    EXPECT_EQ(d.height, row.h);
    EXPECT_EQ(d.depthBufferBits, 32);
    EXPECT_TRUE(d.useMipMap && d.autoGenerateMips);
    // The depth buffer serves only while the reflection is drawn. This fits the depth store action
    // DontCare that the recorded frame is checked for.
    EXPECT_EQ(d.memoryless, RenderTextureMemoryless::Depth);
    EXPECT_EQ(d.msaaSamples, 1);
  }
  // Gives the largest power of two that is not above x, and 0 for 0. The last pair checks the top
  // bit, where a method that first rounds up would overflow 32 bits.
  for (auto [x, want] : {std::pair{0u, 0u},
                         {1u, 1u},
                         {2u, 2u},
                         {3u, 2u},
                         {1023u, 512u},
                         {1024u, 1024u},
                         {0xFFFFFFFFu, 0x80000000u}})
    EXPECT_EQ(PlanarReflectionPass::flp2(x), want) << x;
}

// The pass lifts the plane by 0.01 along its normal. Mirroring about y = 0.01 sends y to 0.02 - y,
// so the y axis is negated and the translation column holds twice the offset.
TEST_F(PlanarReflectionTest, MirrorAboutThePlaneMovedByTheOffset) {
  ThePass().UpdatePlane({0, 0, 0}, {0, 1, 0}, -1);
  glm::mat4 m = ThePass().CaculateReflectMatrix();
  glm::mat4 want(1.0f);
  want[1][1] = -1.0f;
  want[3] = glm::vec4(0, 0.02f, 0, 1);
  EXPECT_EQ(m, want);
  // A tilted plane through (1, 2, 3): a point on the offset plane stays, its normal turns round.
  glm::vec3 n = glm::normalize(glm::vec3(1, 2, 2));
  // The vector (1, 2, 2) has length 3, so no component of the unit normal is zero and every
  // off-diagonal term of the matrix takes part.
  ThePass().UpdatePlane({1, 2, 3}, n, -1);
  m = ThePass().CaculateReflectMatrix();
  glm::vec3 onPlane = glm::vec3(1, 2, 3) + n * 0.01f;
  glm::vec4 p = m * glm::vec4(onPlane, 1);
  EXPECT_NEAR(glm::length(glm::vec3(p) - onPlane), 0.0f, 1e-5f);
  glm::vec3 above = onPlane + n;
  // A point one unit in front of the lifted plane has to land one unit behind it. Together with
  // the fixed point this checks direction and distance.
  EXPECT_NEAR(glm::length(glm::vec3(m * glm::vec4(above, 1)) - (onPlane - n)), 0.0f, 1e-5f);
}

// Only the row that yields clip z may change. Clip x, y and w come from the other three rows, so
// the reflected picture keeps its place on the screen while its near plane tilts onto the mirror.
TEST_F(PlanarReflectionTest, ObliqueProjectionPutsTheNearPlaneOnTheClipPlane) {
  const glm::mat4 p = RenderMath::Perspective(60.0f, 1.5f, 0.3f, 100.0f);
  struct Row {
    const char* name;
    glm::vec4 plane;  // view space, (n, d)
  } rows[] = {{"C.x = 0", {0, 0.8f, 0.6f, 1.5f}},
              {"negative x and y", {-0.3f, -0.7f, 0.6f, 2.0f}},
              {"C.y = 0", {0.6f, 0, 0.8f, 1.0f}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    glm::mat4 o = PlanarReflectionPass::CalculateObliqueMatrix(row.plane, p);
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(o[c][0], p[c][0]);
      EXPECT_EQ(o[c][1], p[c][1]);
      EXPECT_EQ(o[c][3], p[c][3]);
    }
    // Zero counts as positive in the corner that q is taken from.
    glm::vec4 corner(row.plane.x >= 0 ? 1.f : -1.f, row.plane.y >= 0 ? 1.f : -1.f, 1, 1);
    // The clip-space corner brought back into view space. Scaling the plane by k = 2 / dot(plane,
    // q) gives this point z = 2 - 1 = 1 with w = 1, so it lies exactly on the far plane and the
    // depth range is used as well as the tilt allows.
    glm::vec4 q = RenderMath::Inverse(p) * corner;
    float k = 2.0f / glm::dot(row.plane, q);
    // The new row is k * plane minus the w row, so clip z equals k times the plane's value minus
    // w. On the plane that value is 0, which leaves z = -w.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(o[c][2], k * row.plane[c] - p[c][3], 1e-5f);
    // A point of the plane in front of the camera lands on the near plane (clip z = -w).
    glm::vec3 n(row.plane);
    // The point of the plane nearest to the camera. In the first row n is (0, 0.8, 0.6) with
    // length 1 and d is 1.5, so it is (0, -1.2, -0.9).
    glm::vec3 onPlane = -n * row.plane.w / glm::dot(n, n);  // in front: z < 0 for these rows
    glm::vec4 clip = o * glm::vec4(onPlane, 1);
    ASSERT_GT(clip.w, 0.0f);
    EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-3f);
  }
}

// Follows the command list step by step. Most searches start at the index found before, so they
// check the order of the steps as well as their presence.
TEST_F(PlanarReflectionTest, RecordedFrameMirrorsCullsWithTheMirrorAndRestores) {
  Camera* cam = Viewer();
  Mirror(1)->SetOffest(0.5f);  // shown by the toggle, never used by the pass
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  int scope = rec.IndexOf("BeginSample", "PlanarReflection Pass");
  ASSERT_GE(scope, 0);
  // The bind and the clear must follow the scope directly, so they are read by position. This
  // check keeps both positions inside the list.
  ASSERT_LT(static_cast<size_t>(scope) + 2, rec.commands.size());
  const RecordedCommand& bind = rec.commands[static_cast<size_t>(scope) + 1];
  EXPECT_EQ(bind.kind, "SetRenderTarget");
  EXPECT_EQ(bind.name, "_ReflectionMap");
  EXPECT_EQ(bind.detail, "_ReflectionMap");
  // Old contents need not be loaded because the clear that follows covers colour and depth. The
  // colour must be stored, since it is sampled after the pass.
  EXPECT_EQ(bind.colorLoad, RenderBufferLoadAction::DontCare);
  EXPECT_EQ(bind.colorStore, RenderBufferStoreAction::Store);
  EXPECT_EQ(bind.depthLoad, RenderBufferLoadAction::DontCare);
  EXPECT_EQ(bind.depthStore, RenderBufferStoreAction::DontCare);
  const RecordedCommand& clear = rec.commands[static_cast<size_t>(scope) + 2];
  EXPECT_EQ(clear.kind, "Clear");
  EXPECT_EQ(clear.detail, "color+depth");
  EXPECT_EQ(clear.vector, glm::vec4(0.0f));
  int mirrored = rec.IndexOf("SetViewProjection", "", scope);
  ASSERT_GE(mirrored, 0);
  glm::mat4 reflect = ThePass().CaculateReflectMatrix();
  // The mirror stands on the right of the view matrix: a world point is first mirrored and then
  // seen by the unmoved camera.
  EXPECT_EQ(rec.commands[static_cast<size_t>(mirrored)].view, cam->WorldToCameraMatrix() * reflect);
  EXPECT_EQ(reflect[3], glm::vec4(0, 0.02f, 0, 1));
  int pos = rec.IndexOf("SetGlobalVector", "_WorldSpaceCameraPos", scope);
  ASSERT_GE(pos, 0);
  // Shaders get the viewer's real position. The mirrored one would have y = 0.02 - 2 = -1.98.
  EXPECT_EQ(rec.commands[static_cast<size_t>(pos)].vector, glm::vec4(0, 2, -6, 0));
  // Mirroring reverses the winding of every triangle, so front faces would be culled without the
  // inversion. It has to be undone before later passes draw with the camera's own matrices.
  int invert = rec.IndexOf("SetInvertCulling", "true", scope);
  int restore = rec.IndexOf("SetInvertCulling", "false", invert);
  ASSERT_GT(invert, pos);
  ASSERT_GT(restore, invert);
  int back = rec.IndexOf("SetViewProjection", "", restore);
  ASSERT_GE(back, 0);
  EXPECT_EQ(rec.commands[static_cast<size_t>(back)].view, cam->WorldToCameraMatrix());
  EXPECT_EQ(rec.commands[static_cast<size_t>(back)].projection, cam->ProjectionMatrix());
  int end = rec.IndexOf("EndSample", "PlanarReflection Pass", back);
  // The map is published after the scope has closed and released later still, which leaves it
  // available to the passes in between.
  int global = rec.IndexOf("SetGlobalTexture", "_ReflectionMap", end);
  EXPECT_GT(end, back);
  EXPECT_GT(global, end);
  EXPECT_GE(rec.IndexOf("ReleaseTemporaryRT", "_ReflectionMap", global), 0);
  // The toggle handed its plane and layers over; the request was consumed.
  EXPECT_EQ(ThePass().filteringSettings().layerMask, 1);
  EXPECT_EQ(ThePass().normal(), glm::vec3(0, 1, 0));
  // A request is good for one pass. The toggle has to renew it whenever its object is about to be
  // rendered.
  EXPECT_FALSE(TheFeature().m_On);
  EXPECT_EQ(ToInt(ThePass().renderPassEvent()), 0);
}

// The 256x128 map is halved at each step. Five iterations give four sizes down to 16x8, then three
// on the way up and the copy back into the map: 4 + 3 + 1 = 8 blits. One iteration has no way up:
// 1 + 1 = 2.
TEST_F(PlanarReflectionTest, BlurPyramidSizesBlitsAndReleases) {
  struct Row {
    int iterations;
    float offset;
    std::vector<std::string> temporaries;  // name and size, in order
    int blits;
  } rows[] = {
      {5,
       2.0f,
       {"_BlurMipDown0 128x64", "_BlurMipDown1 64x32", "_BlurMipDown2 32x16", "_BlurMipDown3 16x8",
        "_BlurMipUp2 32x16", "_BlurMipUp1 64x32", "_BlurMipUp0 128x64"},
       8},
      {1, 0.0f, {"_BlurMipDown0 128x64"}, 2},
  };
  Display::Main().SetSize(256, 128);
  Viewer();
  PlanarReflectionToggle* toggle = Mirror(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.iterations);
    // Changed on the toggle between frames with the same pipeline, so the row also shows that the
    // values are handed over anew each frame.
    toggle->m_BlurIterations = row.iterations;
    toggle->m_BlurOffset = static_cast<int>(row.offset);
    RenderFrame();
    const CameraRecord& rec = Record("Base");
    int scope = rec.IndexOf("BeginSample", "PlanarReflection Pass");
    ASSERT_GE(scope, 0);
    int end = rec.IndexOf("EndSample", "PlanarReflection Pass", scope);
    std::vector<std::string> temporaries, releases;
    int blits = 0;
    // Counts inside the reflection's scope alone; blits and temporaries of other passes in the
    // frame would spoil the numbers.
    for (int i = scope; i < end; ++i) {
      const RecordedCommand& c = rec.commands[static_cast<size_t>(i)];
      if (c.kind == "GetTemporaryRT") temporaries.push_back(c.name + " " + c.detail);
      if (c.kind == "ReleaseTemporaryRT") releases.push_back(c.name);
      if (c.kind == "Blit") {
        ++blits;
        EXPECT_EQ(c.material, "Hidden/PostProcessEX/DualKawaseBlur");
      }
    }
    EXPECT_EQ(temporaries, row.temporaries);
    EXPECT_EQ(blits, row.blits);
    // As many releases as temporaries before the scope ends means that the pyramid is given back
    // by the pass itself, not left for the end of the frame.
    EXPECT_EQ(releases.size(), row.temporaries.size());
    EXPECT_EQ(TheFeature().m_BlurMaterial->GetFloat("_Offset"), row.offset);
    // The last copy goes into the reflection map, bound as the target.
    int last = -1;
    for (int i = scope; i < end; ++i)
      if (rec.commands[static_cast<size_t>(i)].kind == "Blit") last = i;
    // Stricter than a check for -1, because the command just before the last blit is read too.
    // That command names the reflection map; the blit itself just says CurrentActive.
    ASSERT_GT(last, 0);
    EXPECT_EQ(rec.commands[static_cast<size_t>(last)].detail, "CurrentActive");
    EXPECT_EQ(rec.commands[static_cast<size_t>(last)].value, 1.0f);
    EXPECT_EQ(rec.commands[static_cast<size_t>(last) - 1].name, "_ReflectionMap");
  }
  toggle->m_BlurOn = false;
  RenderFrame();
  EXPECT_TRUE(Record("Base").Find("Blit", "_ReflectionMap").empty());
  // Without the blur shader's material the reflection is published unblurred.
  toggle->m_BlurOn = true;
  // The pass loses its material while the toggle still asks for blur. The frame must go on without
  // blits and publish the map once.
  ThePass().SetBlurMaterial(nullptr);
  RenderFrame();
  EXPECT_TRUE(Record("Base").Find("Blit", "_ReflectionMap").empty());
  EXPECT_EQ(Record("Base").Find("SetGlobalTexture", "_ReflectionMap").size(), 1u);
}

// The base camera's mask leaves out layer 12, so only the overlay sees the mirrors and lets their
// toggles ask. An overlay gets no reflection pass, hence the request is still on after the frame.
// In the second frame the overlay is off and nothing asks again; the base camera uses the request
// left over.
TEST_F(PlanarReflectionTest, AnOverlayLeavesTheRequestAndTheLastToggleDecides) {
  Camera* base = Viewer();
  base->SetCullingMask(1);  // does not see the mirror
  Camera* overlay = MakeCamera("Overlay", {0, 2, -6}, CameraRenderType::Overlay);
  overlay->GetTransform().SetRotation(Transform::Euler({15, 0, 0}));
  base->SetStack({overlay});
  Mirror(1, "First")->m_BlurIterations = 2;
  Mirror(1 << 3, "Second")->m_BlurIterations = 3;
  RenderFrame();
  EXPECT_EQ(Scope("Base", "PlanarReflection Pass"), -1);
  EXPECT_EQ(Scope("Overlay", "PlanarReflection Pass"), -1);
  EXPECT_TRUE(TheFeature().m_On);
  EXPECT_EQ(ThePass().filteringSettings().layerMask, 1 << 3);
  // Layers and iterations both come from the second mirror. The first one's 2 iterations are
  // overwritten, not combined.
  EXPECT_EQ(ThePass().blurIterations(), 3);
  overlay->SetEnabled(false);
  RenderFrame();
  EXPECT_EQ(Record("Base").Find("BeginSample", "PlanarReflection Pass").size(), 1u);
  EXPECT_FALSE(TheFeature().m_On);
}

// The toggles share one feature, so the later one overwrites what the earlier one set. Each value
// differs between the two mirrors, which shows that none of the first one's survives.
TEST_F(PlanarReflectionTest, TwoTogglesSeenByOneCameraRenderOneReflectionWithTheLastOnesValues) {
  Display::Main().SetSize(256, 128);
  Camera* cam = Viewer();
  PlanarReflectionToggle* first = Mirror(1 << 4, "First");
  first->m_BlurIterations = 1;
  // Made later, so processed later: its plane, layers, scale and blur decide.
  PlanarReflectionToggle* second = Mirror(1 << 5, "Second");
  second->GetTransform().SetPosition({0, -0.5f, 0});
  second->m_TextureScale = 0.5f;
  second->m_BlurIterations = 3;
  second->m_BlurOffset = 2;
  // One cube sits on layer 4, which the first toggle reflects, the other on layer 5 for the
  // second. If the masks were merged, both would be drawn.
  MakeObject("OnFirstLayers", MeshPrimitives::Cube(), FlatMaterial("Red", {1, 0, 0, 1}), {-1, 1, 2},
             glm::vec3(1.0f), 4);
  MakeObject("OnSecondLayers", MeshPrimitives::Cube(), FlatMaterial("Blue", {0, 0, 1, 1}),
             {1, 1, 2}, glm::vec3(1.0f), 5);
  RenderFrame();
  const CameraRecord& rec = Record("Base");
  ASSERT_EQ(rec.Find("BeginSample", "PlanarReflection Pass").size(), 1u);
  EXPECT_EQ(rec.Find("SetInvertCulling", "true").size(), 1u);
  EXPECT_FALSE(TheFeature().m_On);
  int scope = rec.IndexOf("BeginSample", "PlanarReflection Pass");
  int end = rec.IndexOf("EndSample", "PlanarReflection Pass", scope);
  std::vector<std::string> draws, temporaries;
  for (int i = scope; i < end; ++i) {
    const RecordedCommand& c = rec.commands[static_cast<size_t>(i)];
    if (c.kind == "Draw") draws.push_back(c.name);
    if (c.kind == "GetTemporaryRT") temporaries.push_back(c.name + " " + c.detail);
  }
  EXPECT_EQ(draws, std::vector<std::string>{"OnSecondLayers"});
  // A width of 256 at scale 0.5 makes a 128x64 map, so the pyramid starts at 64x32. Three
  // iterations give three sizes down and two up.
  EXPECT_EQ(temporaries, (std::vector<std::string>{"_BlurMipDown0 64x32", "_BlurMipDown1 32x16",
                                                   "_BlurMipDown2 16x8", "_BlurMipUp1 32x16",
                                                   "_BlurMipUp0 64x32"}));
  auto maps = rec.Find("GetTemporaryRT", "_ReflectionMap");
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->detail, "128x64");
  EXPECT_EQ(TheFeature().m_BlurMaterial->GetFloat("_Offset"), 2.0f);
  // Mirrored about y = -0.5 moved up by the pass's 0.01: y -> -0.98 - y.
  glm::mat4 mirror(1.0f);
  // The plane lies at -0.5 + 0.01 = -0.49 after the lift, and the translation is twice that.
  mirror[1][1] = -1.0f;
  mirror[3] = glm::vec4(0, -0.98f, 0, 1);
  glm::mat4 want = cam->WorldToCameraMatrix() * mirror;
  const int mirrored = rec.IndexOf("SetViewProjection", "", scope);
  ASSERT_GE(mirrored, 0);
  glm::mat4 view = rec.commands[static_cast<size_t>(mirrored)].view;
  // Compared with a tolerance, since these decimals have no exact float form and the pass may
  // round in another order than the test.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(view[c][r], want[c][r], 1e-5f) << c << "," << r;
}

TEST_F(PlanarReflectionTest, SettersIdleWithoutAPassAndDisposalClearsTheInstance) {
  EXPECT_EQ(PlanarReflection::s_Instance, &TheFeature());
  // Checked before disposal, so the empty material further down shows that Dispose let go of it.
  ASSERT_TRUE(TheFeature().m_BlurMaterial);
  EXPECT_EQ(ThePass().ReflectionMapHandle(), RenderTargetIdentifier("_ReflectionMap"));
  auto defaults = ThePass().shaderTagIdList();
  EXPECT_EQ(defaults, (std::vector<ShaderTagId>{"SRPDefaultUnlit", "UniversalForward",
                                                "UniversalForwardOnly"}));
  // Create is not called on this one, so it has no pass. The four setters must return quietly and
  // must not make a pass either.
  PlanarReflection idle;
  idle.SetTextureScale(0.5f);
  idle.UpdatePlane({1, 2, 3}, {0, 1, 0}, 5);
  idle.SetBlurOn(true);
  idle.UpdateBlur(3, 1.0f);
  EXPECT_FALSE(idle.pass);
  TheFeature().Dispose();
  EXPECT_EQ(PlanarReflection::s_Instance, nullptr);
  EXPECT_FALSE(TheFeature().m_BlurMaterial);
  // The toggle does nothing without a live feature.
  PlanarReflectionToggle* toggle = Mirror(1);
  // Set by hand so that the check after the call can tell whether the toggle switched it on. The
  // toggle is called directly; a frame would bring in the pass, which resets the flag itself.
  TheFeature().m_On = false;
  toggle->OnWillRenderObject();
  EXPECT_FALSE(TheFeature().m_On);
  // Its layer mask carries the picker; the offset it shows is not the pass's.
  auto* info = FieldsOf<PlanarReflectionToggle>().Info("m_LayerMask");
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->GetAttribute<Property::LayerMaskAttribute>());
  toggle->SetOffest(0.5f);
  EXPECT_EQ(toggle->offest(), 0.5f);
}

// Creation makes the newest feature the instance, so second owns it although third was built
// later. Destroying third while it is not the owner must leave the pointer alone; destroying the
// owner must clear it, or it would point at freed memory.
TEST_F(PlanarReflectionTest, AnyDisposalClearsTheInstanceADestructionOnlyItsOwn) {
  PlanarReflection& first = TheFeature();
  auto second = std::make_unique<PlanarReflection>();
  auto third = std::make_unique<PlanarReflection>();
  third->Create();
  second->Create();
  ASSERT_EQ(PlanarReflection::s_Instance, second.get());
  // Destroyed without disposal, a feature takes only its own instance along.
  third.reset();
  EXPECT_EQ(PlanarReflection::s_Instance, second.get());
  // Disposal clears it whichever feature is disposed.
  first.Dispose();
  EXPECT_EQ(PlanarReflection::s_Instance, nullptr);
  second->Create();
  second.reset();
  EXPECT_EQ(PlanarReflection::s_Instance, nullptr);
}

// Uses pixels to check what the command list cannot show: clipping at the plane, the winding and
// the set of objects culled for the mirror.
TEST_F(PlanarReflectionTest, AboveThePlaneIsMirroredBelowIsClippedAndMaskZeroStaysClear) {
  Display::Main().SetSize(64, 48);
  CaptureReflection();
  Viewer();
  PlanarReflectionToggle* toggle = Mirror(1);
  // Blur would mix neighbouring pixels and make the exact colours and the counts below unreliable.
  toggle->m_BlurOn = false;
  // One-sided, facing the viewer: with the winding left as it is, the mirror would show its back.
  MakeObject("Above", MeshPrimitives::FullscreenQuad(), FlatMaterial("Red", {1, 0, 0, 1}),
             {0, 1, 2}, glm::vec3(0.5f));
  // Lies under the mirror plane. Mirrored without clipping it would rise to about y = 1.02 and
  // show up in blue.
  MakeObject("Below", MeshPrimitives::Cube(), FlatMaterial("Blue", {0, 0, 1, 1}), {2.5f, -1, 2});
  // Above the viewer's own frustum, inside the mirrored one: culled with the mirrored matrices.
  MakeObject("High", MeshPrimitives::FullscreenQuad(), FlatMaterial("Green", {0, 1, 0, 1}),
             {0, 8, 6}, glm::vec3(2.0f));
  RenderFrame();
  // The display is 64 wide, so the map is 64x32. The row in the pixel check below holds for this
  // size only.
  ASSERT_EQ(m_Width, 64);
  ASSERT_EQ(m_Height, 32);
  // The mirrored quad lies 20.6 degrees below the viewer, 5.6 below the view's centre: row 13.
  EXPECT_TRUE(NearColor(At(32, 13), {1, 0, 0, 1}));
  // Each comparison adds 0 or 1, so these are numbers of pixels. Blue must be absent altogether;
  // red and green need more than a few stray pixels.
  int blue = 0, red = 0, green = 0;
  for (const glm::vec4& c : m_Pixels) {
    blue += c.b > 0.5f;
    red += c.r > 0.5f;
    green += c.g > 0.5f;
  }
  EXPECT_EQ(blue, 0);
  EXPECT_GT(red, 10);
  EXPECT_GT(green, 10);
  EXPECT_EQ(Record("Base").Find("Draw", "High").size(), 1u);  // the mirror's draw only

  // With no layer selected the pass still runs and clears but draws no object, so the captured map
  // holds the clear value, zero in all four channels.
  toggle->m_LayerMask = 0;
  RenderFrame();
  for (const glm::vec4& c : m_Pixels) ASSERT_EQ(c, glm::vec4(0.0f));
}

// Red from the wall has to arrive on the screen although the reflection pass bound another target
// in the middle of the camera's work.
TEST_F(PlanarReflectionTest, TheCameraImageSurvivesTheSwitchToTheReflectionMap) {
  // Another pass at event 0 binds (and clears) the camera's targets before the reflection; the
  // renderer's plan gives the later passes loads they need not do, so the camera's binding must
  // be there again afterwards, with and without the depth copy of post-processing.
  for (bool post : {true, false}) {
    SCOPED_TRACE(post);
    LambdaPass early("Early", RenderPassEvent::BeforeRendering);
    // Both passes sit at event 0, so the event cannot order them. The hook feature is listed
    // first, so its pass is enqueued ahead of the reflection.
    HookFeature::Hooks()["first"] = [&](ScriptableRenderer& r, RenderingData&) {
      r.EnqueuePass(&early);
    };
    // Replaces the fixture's pipeline. The reflection is now the second feature, so the fixture's
    // two accessors cannot be used here and the test relies on scopes and pixels.
    MakeForward(Json::array({Hook("first"), Json{{"type", "PlanarReflection"}}}));
    Camera* cam = Viewer();
    cam->SetRenderPostProcessing(post);
    Mirror(1);
    MakeObject("Wall", MeshPrimitives::FullscreenQuad(), FlatMaterial("Red", {1, 0, 0, 1}),
               {0, 2, 0}, glm::vec3(10.0f));
    RenderFrame();
    ASSERT_GE(Scope("Base", "PlanarReflection Pass"), 0);
    EXPECT_TRUE(NearColor(Pixel(16, 20), {1, 0, 0, 1}));
    // Covers the full 32x24 image, as a lost binding may spoil just a part of it. ASSERT stops at
    // the first bad pixel instead of printing up to 768 messages.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_NE(Pixel(x, y), CpuDevice::kMarkerColor) << x << "," << y;
    Object::DestroyImmediate(&cam->GetGameObject());
  }
}

}  // namespace
}  // namespace render_test
