// The CPU device's triangle pipeline, driven through command buffers: culling and winding, depth,
// near-plane clipping, blending, stencil, and the DontCare marker of a bad load/store plan.
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "engine/render/CommandBuffer.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderMath.h"
#include "tests/engine_render/RenderTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Draws simple meshes into a small target and reads back its colour, depth and stencil. Most tests
// record Begin first, which binds and clears the shared 16x16 target and sets the camera, then add
// their draws and execute the buffer. The quad spans -1 to 1 and the view is 90 degrees wide, so
// at distance z it reaches 1/z of the way from the centre to the border. The last test uses its
// own targets and identity matrices instead, so that triangle edges fall on chosen pixels.
class RasterizerTest : public RenderTest {
 protected:
  RasterizerTest() {
    MakePipeline();
    m_Target = std::make_unique<RenderTexture>(
        RenderTextureDescriptor(16, 16, RenderTextureFormat::ARGB32, 24), "Target");
    m_Quad = MeshPrimitives::FullscreenQuad();
  }

  // Binds the target, clears it to black, sets a camera at the origin looking down +z.
  void Begin(CommandBuffer& cmd) {
    // The target has to be bound before the clear, which acts on whatever is bound.
    cmd.SetRenderTarget(RenderTargetIdentifier(m_Target.get()));
    cmd.ClearRenderTarget(true, true, {0, 0, 0, 1});
    glm::mat4 view(1.0f);
    // The projection expects the view direction along -z, while these tests place objects at
    // positive z, so the view matrix flips that axis.
    view[2][2] = -1.0f;
    cmd.SetViewProjectionMatrices(view, RenderMath::Perspective(90.0f, 1.0f, 0.1f, 100.0f));
  }
  static glm::mat4 At(glm::vec3 p, float yawDegrees = 0.0f, glm::vec3 scale = glm::vec3(1.0f)) {
    return RenderMath::TRS(p, Transform::Euler({0.0f, yawDegrees, 0.0f}), scale);
  }
  // At distance 5 the quad covers 8 - 1.6 to 8 + 1.6 pixels on each axis, so this pixel, with its
  // centre at 8.5, lies well inside.
  glm::vec4 Center() const { return m_Target->GetColor(8, 8); }

  std::unique_ptr<RenderTexture> m_Target;
  std::shared_ptr<Mesh> m_Quad;
};

TEST_F(RasterizerTest, FrontFacesDrawAndBackFacesCullUnlessWindingIsInverted) {
  auto red = FlatMaterial("Red", {1, 0, 0, 1});
  struct Row {
    const char* name;
    float yaw;
    bool invert;
    bool drawn;
  } rows[] = {
      {"facing the camera", 0.0f, false, true},
      {"facing away", 180.0f, false, false},
      {"facing the camera, inverted winding", 0.0f, true, false},
      {"facing away, inverted winding", 180.0f, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CommandBuffer cmd;
    Begin(cmd);
    cmd.SetInvertCulling(row.invert);
    cmd.DrawMesh(*m_Quad, At({0, 0, 5}, row.yaw), *red, 0, 0);
    // Put back in the same buffer, so that nothing after this draw runs with inverted winding.
    cmd.SetInvertCulling(false);
    Device().Execute(cmd);
    EXPECT_TRUE(NearColor(Center(), row.drawn ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 0, 1)));
  }
}

TEST_F(RasterizerTest, NearerSurfaceWinsInEitherDrawOrder) {
  auto red = FlatMaterial("Red", {1, 0, 0, 1});
  auto green = FlatMaterial("Green", {0, 1, 0, 1});
  // With the near quad drawn first, the depth test has to reject the far one; with it drawn
  // second, it has to overwrite it.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near first" : "far first");
    CommandBuffer cmd;
    Begin(cmd);
    if (nearFirst) cmd.DrawMesh(*m_Quad, At({0, 0, 3}), *green, 0, 0);
    cmd.DrawMesh(*m_Quad, At({0, 0, 5}), *red, 0, 0);
    if (!nearFirst) cmd.DrawMesh(*m_Quad, At({0, 0, 3}), *green, 0, 0);
    Device().Execute(cmd);
    EXPECT_TRUE(NearColor(Center(), {0, 1, 0, 1}));
    // Depth is the perspective depth of the near quad: (f+n)/(f-n) - 2fn/((f-n)z), mapped to 0-1.
    float n = 0.1f, f = 100.0f, z = 3.0f;
    // For z = 3 this is 1.0020 - 0.0667 = 0.9353, which maps to a depth of about 0.9676.
    float ndc = (f + n) / (f - n) - 2 * f * n / ((f - n) * z);
    EXPECT_NEAR(m_Target->GetDepth(8, 8), ndc * 0.5f + 0.5f, 1e-4);
  }
}

TEST_F(RasterizerTest, GeometryThroughTheNearPlaneIsClipped) {
  auto green = FlatMaterial("Green", {0, 1, 0, 1});
  // The triangles have corners behind the eye, where the perspective divide would mirror them to
  // the other side of the picture. The bottom row looks down and meets the ground about 1.07 in
  // front of the camera; the top row looks up and must stay black.
  auto ground = MeshPrimitives::Plane(200.0f, 3);  // reaches far behind the camera
  CommandBuffer cmd;
  Begin(cmd);
  cmd.DrawMesh(*ground, At({0, -1, 0}), *green, 0, 0);
  Device().Execute(cmd);
  for (int x = 0; x < 16; ++x) {
    EXPECT_TRUE(NearColor(m_Target->GetColor(x, 0), {0, 1, 0, 1})) << "bottom row x " << x;
    EXPECT_TRUE(NearColor(m_Target->GetColor(x, 15), {0, 0, 0, 1})) << "top row x " << x;
  }
}

TEST_F(RasterizerTest, AlphaBlendingMixesWithWhatIsThere) {
  auto shader = std::make_shared<Shader>("Test/Blend", RenderQueue::kTransparent);
  // The flat shader's pass is copied and only its blend and depth-write settings change, so the
  // draw differs from the opaque ones in nothing else.
  ShaderPass pass = FlatShader()->Pass(0);
  pass.blend = BlendState::Alpha();
  pass.depth.writeEnabled = false;
  shader->AddPass(pass);
  Material halfRed(shader, "HalfRed");
  halfRed.SetColor("_Color", {1, 0, 0, 0.5f});
  auto blue = FlatMaterial("Blue", {0, 0, 1, 1});
  CommandBuffer cmd;
  Begin(cmd);
  // The opaque quad goes first because blending needs its colour in the target: half of red plus
  // half of blue gives (0.5, 0, 0.5).
  cmd.DrawMesh(*m_Quad, At({0, 0, 5}), *blue, 0, 0);
  cmd.DrawMesh(*m_Quad, At({0, 0, 4}), halfRed, 0, 0);
  Device().Execute(cmd);
  EXPECT_TRUE(NearColor(Center(), {0.5f, 0.0f, 0.5f, 1.0f}));
}

TEST_F(RasterizerTest, StencilMasksALaterDraw) {
  auto red = FlatMaterial("Red", {1, 0, 0, 1});
  auto green = FlatMaterial("Green", {0, 1, 0, 1});
  CommandBuffer setup;
  Begin(setup);
  // The draws below call the device directly, so the target, the cleared contents and the matrices
  // must already be in place from an executed buffer.
  Device().Execute(setup);
  // A small quad writes stencil 1; a full-screen quad then draws only where stencil equals 1.
  StencilState write;
  write.enabled = true;
  write.compareFunction = CompareFunction::Always;
  write.passOperation = StencilOp::Replace;
  StencilState test;
  test.enabled = true;
  test.compareFunction = CompareFunction::Equal;
  // The large quad is nearer than the small one; with the depth test always passing, the stencil
  // alone decides where it appears.
  DepthState always{false, CompareFunction::Always};
  DrawItem small;
  small.mesh = m_Quad.get();
  // Half size at distance 5 covers pixels 7.2 to 8.8, so only pixels 7 and 8 on each axis get
  // stencil 1.
  small.objectToWorld = At({0, 0, 5}, 0.0f, {0.5f, 0.5f, 1.0f});
  small.material = red.get();
  small.stencil = &write;
  small.stencilReference = 1;
  // The copy keeps the mesh and the reference value 1, which is what the Equal test compares
  // against. At distance 1 and scale 3 the quad covers the whole target. Items hold pointers, so
  // the materials and states must live until Draw returns.
  DrawItem big = small;
  big.objectToWorld = At({0, 0, 1}, 0.0f, {3.0f, 3.0f, 1.0f});
  big.material = green.get();
  big.stencil = &test;
  big.depth = &always;
  Device().Draw({small, big});
  EXPECT_TRUE(NearColor(Center(), {0, 1, 0, 1}));
  EXPECT_TRUE(NearColor(m_Target->GetColor(0, 0), {0, 0, 0, 1}));
  EXPECT_EQ(m_Target->GetStencil(8, 8), 1);
}

TEST_F(RasterizerTest, DontCareLoadOrStoreLeavesTheMarker) {
  auto other = std::make_unique<RenderTexture>(RenderTextureDescriptor(16, 16), "Other");
  CommandBuffer cmd;
  Begin(cmd);
  // Storing nothing, then moving to another target, loses the contents.
  cmd.SetRenderTarget(RenderTargetIdentifier(m_Target.get()), RenderBufferLoadAction::Load,
                      RenderBufferStoreAction::DontCare, RenderTargetIdentifier(m_Target.get()),
                      RenderBufferLoadAction::Load, RenderBufferStoreAction::DontCare);
  // The DontCare store takes effect when the target is left, so without this second binding the
  // cleared contents would not be lost.
  cmd.SetRenderTarget(RenderTargetIdentifier(other.get()));
  Device().Execute(cmd);
  EXPECT_TRUE(NearColor(Center(), CpuDevice::kMarkerColor));
  // The depth marker is NaN, which equals nothing, not even itself, hence isnan.
  EXPECT_TRUE(std::isnan(m_Target->GetDepth(8, 8)));

  // A DontCare load shows at once, even on a freshly cleared target.
  CommandBuffer clear;
  Begin(clear);
  Device().Execute(clear);
  ASSERT_TRUE(NearColor(Center(), {0, 0, 0, 1}));
  CommandBuffer load;
  // Only the colour is loaded with DontCare. Depth is loaded normally and must keep its cleared
  // value, which the last check confirms.
  load.SetRenderTarget(RenderTargetIdentifier(m_Target.get()), RenderBufferLoadAction::DontCare,
                       RenderBufferStoreAction::Store, RenderTargetIdentifier(m_Target.get()),
                       RenderBufferLoadAction::Load, RenderBufferStoreAction::Store);
  Device().Execute(load);
  EXPECT_TRUE(NearColor(Center(), CpuDevice::kMarkerColor));
  EXPECT_FALSE(std::isnan(m_Target->GetDepth(8, 8)));
}

TEST_F(RasterizerTest, TrianglesSharingAnEdgeCoverEveryPixelOnItExactlyOnce) {
  // An additive quad: a pixel covered by neither triangle stays 0, by both 0.5.
  auto shader = std::make_shared<Shader>("Test/Additive");
  ShaderPass pass = FlatShader()->Pass(0);
  // With both factors at One each covering triangle adds 0.25, so the value counts how often a
  // pixel was drawn.
  pass.blend =
      BlendState{true, BlendFactor::One, BlendFactor::One, BlendFactor::One, BlendFactor::One};
  pass.cull = CullMode::Off;
  // A depth test might reject the second triangle on the shared edge and hide a pixel covered
  // twice.
  pass.depth = {false, CompareFunction::Always};
  shader->AddPass(pass);
  Material quarter(shader, "Quarter");
  quarter.SetColor("_Color", {0.25f, 0.25f, 0.25f, 0.25f});
  struct Row {
    const char* name;
    int width, height;
    glm::mat4 matrix;
  } rows[] = {
      {"the diagonal through pixel centres", 32, 32, glm::mat4(1.0f)},
      {"a quad a little wider than the target", 64, 36,
       glm::scale(glm::mat4(1.0f), glm::vec3(1.0125f, 1.0f, 1.0f))},
      {"a turned quad, edges anywhere", 37, 23,
       glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 0, 1)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(3.0f))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RenderTexture target(RenderTextureDescriptor(row.width, row.height), "Target");
    CommandBuffer cmd;
    cmd.SetRenderTarget(RenderTargetIdentifier(&target));
    cmd.ClearRenderTarget(false, true, {0, 0, 0, 0});
    // With identity matrices the mesh positions are the screen positions, so the unscaled quad
    // fills the target exactly. The turned one is scaled by 3, which keeps its outer edges outside
    // the target and leaves just the shared diagonal to test.
    cmd.SetViewProjectionMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
    cmd.DrawMesh(*m_Quad, row.matrix, quarter, 0, 0);
    Device().Execute(cmd);
    // Checks every pixel, not only those near the diagonal. The tolerance allows for 8-bit
    // storage, where 0.25 becomes 64 / 255 = 0.251.
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x)
        ASSERT_NEAR(target.GetColor(x, y).r, 0.25f, 0.01f) << x << "," << y;
  }
}

}  // namespace
}  // namespace render_test
