// PNG output (upright, exact bytes) and the colour and matrix helpers.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Files.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Texture.h"
#include "tests/engine_render/RenderTestSupport.h"
#include "tests/support/TestEngine.h"

namespace render_test {
namespace {

using namespace engine;

// Writes a small texture to a PNG file and reads it back, then checks the colour and matrix
// helpers against values worked out in the tests. Texture rows count from the bottom and file rows
// from the top, so a pixel set at y = 0 is looked up in the file's last row. The sRGB test goes
// through a one-texel render texture, because the rounding it checks happens when a colour is
// stored.
TEST(PngTest, TextureComesOutUprightWithItsBytes) {
  testing_support::TempDir dir;
  RenderTexture t(RenderTextureDescriptor(3, 2), "T");
  t.FillColor({0, 0, 0, 1});
  t.SetColor(0, 0, {1, 0, 0, 1});     // bottom-left
  t.SetColor(2, 1, {0, 0, 1, 0.5f});  // top-right
  std::string path = dir / "t.png";
  PngWriter::WriteTexture(path, t);
  int w = 0, h = 0;
  auto px = ReadPng(path, w, h);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  // Four bytes per pixel, row after row: at(2, 0) starts at byte 8 and at(0, 1) at byte 12.
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
  // Row 0 of the file is the top row.
  EXPECT_EQ(at(2, 0)[2], 255);
  // An alpha of 0.5 is 127.5 of 255 and rounds up to 128.
  EXPECT_EQ(at(2, 0)[3], 128);
  EXPECT_EQ(at(0, 1)[0], 255);
  EXPECT_EQ(at(0, 1)[3], 255);
  EXPECT_EQ(at(1, 1)[0], 0);
}

TEST(PngTest, UnwritablePathIsAnError) {
  // Exactly one RGBA pixel, so the first call can fail only on its path, while a 2x1 image would
  // need 8 bytes.
  std::vector<std::uint8_t> px(4, 255);
  EXPECT_THROW(PngWriter::Write("/nonexistent-dir/x/y.png", 1, 1, px, true), Exception);
  EXPECT_THROW(PngWriter::Encode(0, 1, px, true), ArgumentException);
  EXPECT_THROW(PngWriter::Encode(2, 1, px, true), ArgumentException);
}

TEST(RenderMathTest, GammaToLinearFollowsTheSrgbCurve) {
  // 0.04045 is where the curve's straight part ends: 0.04045 / 12.92 = 0.0031308.
  struct Row {
    float in, out;
  } rows[] = {{0.0f, 0.0f}, {0.04045f, 0.0031308f}, {0.5f, 0.21404f}, {1.0f, 1.0f}};
  for (const Row& r : rows) EXPECT_NEAR(RenderMath::GammaToLinearSpace(r.in), r.out, 1e-4) << r.in;
  Rgba c = RenderMath::GammaToLinear({0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_NEAR(c.r, 0.214f, 1e-3);
  // Alpha is not a colour value and passes through unconverted.
  EXPECT_FLOAT_EQ(c.a, 0.5f);
}

TEST(RenderMathTest, SrgbStorageKeepsTheCodeAValueRoundsTo) {
  // An 8-bit sRGB texel holds the decoded value of the code whose rounding interval holds the
  // value: k thresholds at or below it give code k. Dense values, and each threshold with its
  // neighbours, where a fast lookup that starts one code too high or too low shows.
  RenderTextureDescriptor desc(1, 1);
  desc.sRGB = true;
  RenderTexture texel(desc, "srgb");
  std::vector<float> thresholds;
  for (int k = 0; k < 255; ++k)
    thresholds.push_back(RenderMath::GammaToLinearSpace((static_cast<float>(k) + 0.5f) / 255.0f));
  std::vector<float> values;
  // Runs from 0 to 1.25 in steps of 1/16000, so values above 1, which must stay at code 255, are
  // covered too.
  for (int i = 0; i <= 20000; ++i) values.push_back(static_cast<float>(i) / 16000.0f);
  for (float t : thresholds)
    for (float v : {std::nextafter(t, 0.0f), t, std::nextafter(t, 2.0f)}) values.push_back(v);
  int mismatches = 0;
  for (float v : values) {
    // A plain scan serves as the reference: the code is the number of thresholds at or below the
    // value, so a value exactly on a threshold takes the higher code.
    int code = 0;
    while (code < 255 && thresholds[static_cast<size_t>(code)] <= v) ++code;
    const float expected =
        RenderMath::GammaToLinearSpace(static_cast<float>(code) * (1.0f / 255.0f));
    texel.SetColor(0, 0, {v, v, v, 1.0f});
    // The comparison is exact, with no tolerance. The counter goes up only on a mismatch; all are
    // counted but just the first five are printed.
    if (texel.Load(0, 0).r != expected && ++mismatches <= 5)
      ADD_FAILURE() << "value " << v << " stored as " << texel.Load(0, 0).r << ", code " << code
                    << " is " << expected;
  }
  EXPECT_EQ(mismatches, 0);
  // Out-of-range input is clamped to 0 or 1, and NaN is stored as 0.
  texel.SetColor(0, 0, {-1.0f, std::nanf(""), 7.0f, 1.0f});
  EXPECT_EQ(texel.Load(0, 0), glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
}

TEST(RenderMathTest, InverseOfASingularMatrixIsZero) {
  glm::mat4 singular(1.0f);
  // A zero column makes the determinant 0, where a plain inverse would divide by zero.
  singular[1] = glm::vec4(0.0f);
  EXPECT_EQ(RenderMath::Inverse(singular), glm::mat4(0.0f));
  glm::mat4 m = RenderMath::TRS({1, 2, 3}, glm::quat(1, 0, 0, 0), {2, 2, 2});
  glm::mat4 id = m * RenderMath::Inverse(m);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(id[c][r], c == r ? 1.0f : 0.0f, 1e-5);
}

TEST(RenderMathTest, GpuProjectionFlipsOnlyIntoTexturesOnTopOriginDevices) {
  glm::mat4 p = RenderMath::Perspective(60.0f, 1.5f, 0.3f, 100.0f);
  GpuCapabilities gl;
  EXPECT_EQ(RenderMath::GpuProjection(p, true, gl), p);
  GpuCapabilities top;
  top.uvStartsAtTop = true;
  // Element [1][1] scales y, so a changed sign turns the picture upside down.
  EXPECT_FLOAT_EQ(RenderMath::GpuProjection(p, true, top)[1][1], -p[1][1]);
  EXPECT_FLOAT_EQ(RenderMath::GpuProjection(p, false, top)[1][1], p[1][1]);
}

}  // namespace
}  // namespace render_test
