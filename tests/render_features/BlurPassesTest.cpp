// The pipeline's blur and background-copy passes: the dual-Kawase pyramid's temporaries, shader
// passes and release, its done state, its pixels through the stand-in shader, and the plain copy.
#include "engine/render/CpuDevice.h"
#include "engine/render/Shader.h"
#include "render_features/pipeline/DrawBGPass.h"
#include "render_features/pipeline/DualKawaseBlur.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using namespace engine;

// Gives each test a source, a destination and a blur material. RunPass renders one frame with the
// pass in it, and Commands turns what the camera recorded in that frame into strings, so tests can
// compare names, sizes and order at once.
class BlurPassesTest : public FeatureTest {
 protected:
  BlurPassesTest() {
    m_Material =
        std::make_shared<Material>(Shader::Find("Hidden/PostProcessEX/DualKawaseBlur"), "BlurMat");
    // A white 8 x 8 square in the middle of a black 16 x 16 source.
    RenderTextureDescriptor desc(16, 16);
    // The square spans pixels 4 to 11 on both axes, 64 of 256, which is the quarter that the
    // brightness test expects.
    m_Source = std::make_unique<RenderTexture>(desc, "Source");
    m_Source->FillColor({0, 0, 0, 1});
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 12; ++x) m_Source->SetColor(x, y, {1, 1, 1, 1});
    m_Destination = std::make_unique<RenderTexture>(RenderTextureDescriptor(8, 8), "Destination");
    // Alpha 0 here against alpha 1 in the source: a black pixel that was copied has a different
    // value from one never written.
    m_Destination->FillColor({0, 0, 0, 0});
  }

  // Runs the pass once as the only pass of a base camera.
  void RunPass(ScriptableRenderPass& pass) {
    // The hook keeps a reference to the caller's pass, which is usually a local of the test. Each
    // call replaces the entry before rendering; no frame may run the old entry once its pass is
    // gone.
    HookFeature::Hooks()["hook"] = [&](ScriptableRenderer& r, RenderingData&) {
      r.EnqueuePass(&pass);
    };
    // Built on the first call only. Later calls in the same test render another frame with the
    // same camera, instead of adding a second one named Base.
    if (!m_Pipeline) {
      MakePipeline(Json::array({Hook("hook")}));
      MakeCamera("Base", {0, 0, -5});
    }
    RenderFrame();
  }
  // Lists the latest frame's commands of one kind in recorded order, as name and detail; a Blit
  // also gets its shader pass, as in "Source _BlurMipDown0 pass 0".
  std::vector<std::string> Commands(const char* kind) {
    std::vector<std::string> out;
    for (const RecordedCommand* c : Record("Base").Find(kind)) {
      std::string line = c->name;
      if (!c->detail.empty()) line += " " + c->detail;
      if (c->kind == "Blit") line += " pass " + std::to_string(static_cast<int>(c->value));
      out.push_back(line);
    }
    return out;
  }

  std::shared_ptr<Material> m_Material;
  std::unique_ptr<RenderTexture> m_Source;
  std::unique_ptr<RenderTexture> m_Destination;
};

TEST_F(BlurPassesTest, PyramidTakesItsLevelsAsGivenAndReleasesThem) {
  // For n levels the rows expect n down textures, n - 1 up textures and 2n blits: 3 levels give 5
  // textures and 6 blits. Sizes halve from 4x4 to 1x1. Pass 0 goes down and pass 1 goes up, the
  // last blit landing in the destination. Release goes level by level, down before up, and the
  // smallest level has no up texture.
  struct Row {
    int levels;
    std::vector<std::string> taken, blits, released;
  } rows[] = {
      {1,
       {"_BlurMipDown0 4x4"},
       {"Source _BlurMipDown0 pass 0", "_BlurMipDown0 Destination pass 1"},
       {"_BlurMipDown0"}},
      {3,
       {"_BlurMipDown0 4x4", "_BlurMipDown1 2x2", "_BlurMipDown2 1x1", "_BlurMipUp1 2x2",
        "_BlurMipUp0 4x4"},
       {"Source _BlurMipDown0 pass 0", "_BlurMipDown0 _BlurMipDown1 pass 0",
        "_BlurMipDown1 _BlurMipDown2 pass 0", "_BlurMipDown2 _BlurMipUp1 pass 1",
        "_BlurMipUp1 _BlurMipUp0 pass 1", "_BlurMipUp0 Destination pass 1"},
       {"_BlurMipDown0", "_BlurMipUp0", "_BlurMipDown1", "_BlurMipUp1", "_BlurMipDown2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.levels);
    DualKawaseBlur blur(RenderPassEvent::BeforeRenderingTransparents, m_Material, row.levels);
    // Setup returns the done state: false for a new blur, true once a frame has run it.
    EXPECT_FALSE(blur.Setup(RenderTargetIdentifier(m_Source.get()), m_Destination.get(), 0.3f));
    RunPass(blur);
    EXPECT_EQ(Commands("GetTemporaryRT"), row.taken);
    EXPECT_EQ(Commands("Blit"), row.blits);
    EXPECT_EQ(Commands("ReleaseTemporaryRT"), row.released);
    EXPECT_TRUE(blur.IsRTDone());
    EXPECT_EQ(Device().Pool().TakenCount(), 0);
    // Done: the next frame blurs nothing until marked dirty.
    EXPECT_TRUE(blur.Setup(RenderTargetIdentifier(m_Source.get()), m_Destination.get(), 0.3f));
    RunPass(blur);
    EXPECT_TRUE(Commands("Blit").empty());
    // There is no new Setup after this, so the blur has to keep its source and destination from
    // the last one.
    blur.SetDirty();
    RunPass(blur);
    EXPECT_EQ(Commands("Blit").size(), row.blits.size());
  }
  // The offset is written to the material that all the rows share, so this reads what the last of
  // them left.
  EXPECT_EQ(m_Material->Properties().GetFloat(Shader::PropertyToID("_Offset")), 0.3f);
}

TEST_F(BlurPassesTest, BlurSpreadsTheSquareAndKeepsItsBrightness) {
  DualKawaseBlur blur(RenderPassEvent::BeforeRenderingTransparents, m_Material, 1);
  blur.Setup(RenderTargetIdentifier(m_Source.get()), m_Destination.get(), 0.2f);
  RunPass(blur);
  float sum = 0.0f;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) sum += m_Destination->GetColor(x, y).r;
  // The mean over the 64 destination pixels may lie between 0.21 and 0.29.
  EXPECT_NEAR(sum / 64.0f, 0.25f, 0.04f);  // the square covers a quarter of the image
  // Brightest in the middle, falling off across where the square's edge was, dark in the corner.
  const float centre = m_Destination->GetColor(3, 3).r;
  // At half size the square covers pixels 2 to 5, so (3, 3) is inside it and (1, 3) is one pixel
  // outside. Light there can only come from the blur.
  const float edge = m_Destination->GetColor(1, 3).r;
  const float corner = m_Destination->GetColor(0, 0).r;
  EXPECT_GT(centre, 0.35f);
  EXPECT_GT(centre, edge);
  EXPECT_GT(edge, corner);
  EXPECT_GT(edge, 0.02f);
}

TEST_F(BlurPassesTest, WithoutADestinationTheBlurIsIdle) {
  DualKawaseBlur blur(RenderPassEvent::BeforeRenderingTransparents, m_Material, 2);
  blur.Setup(RenderTargetIdentifier(m_Source.get()), nullptr, 0.2f);
  RunPass(blur);
  EXPECT_TRUE(Commands("GetTemporaryRT").empty());
  EXPECT_TRUE(Commands("Blit").empty());
  // The blur is still pending, so the empty list after the next run comes from the lost
  // destination and not from the done state.
  EXPECT_FALSE(blur.IsRTDone());
  // A destination destroyed after set-up counts as none.
  auto doomed = std::make_unique<RenderTexture>(RenderTextureDescriptor(8, 8), "Doomed");
  blur.Setup(RenderTargetIdentifier(m_Source.get()), doomed.get(), 0.2f);
  // The texture dies between Setup and the frame, so a null check in Setup alone would not catch
  // it; the pass has to find out when it runs.
  doomed.reset();
  RunPass(blur);
  EXPECT_TRUE(Commands("Blit").empty());
}

TEST_F(BlurPassesTest, BackgroundCopyIsPlainAndRecordsNothingWithoutTextureOrTarget) {
  DrawBGPass copy(RenderPassEvent::BeforeRenderingTransparents);
  RunPass(copy);
  EXPECT_TRUE(Commands("Blit").empty());
  // Only the renderer's scope around the pass: the pass itself records nothing.
  EXPECT_EQ(Record("Base").Find("BeginSample", "DrawBGPass").size(), 1u);
  // A source is set now, but a default-constructed identifier counts as no target.
  copy.Setup(m_Source.get(), RenderTargetIdentifier(), nullptr);
  RunPass(copy);
  EXPECT_TRUE(Commands("Blit").empty());
  // A material is passed in, yet the recorded blit must name none: the copy stays plain.
  copy.Setup(m_Source.get(), RenderTargetIdentifier(m_Destination.get()), m_Material.get());
  RunPass(copy);
  EXPECT_EQ(Commands("Blit"), (std::vector<std::string>{"Source Destination pass 0"}));
  // A failed EXPECT above does not stop the test, so this guards the index into the list.
  ASSERT_FALSE(Record("Base").Find("Blit").empty());
  EXPECT_TRUE(Record("Base").Find("Blit")[0]->material.empty());
  // At half size (3, 3) falls inside the white square and (0, 0) in the black border, and an
  // unblurred copy keeps both colours.
  EXPECT_TRUE(NearColor(m_Destination->GetColor(3, 3), {1, 1, 1, 1}));
  EXPECT_TRUE(NearColor(m_Destination->GetColor(0, 0), {0, 0, 0, 1}));
}

}  // namespace
}  // namespace render_test
