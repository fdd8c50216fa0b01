// Reference pictures: every image render-demo writes (samples/render/DemoImages.h), rendered at
// 160x90, against its PNG in tests/data/render. A pixel differs when one of its channels is more
// than kChannelTolerance levels away from the reference's; a picture passes while at most
// kDifferingShare of its pixels differ, which a compiler's last-bit change (a rounding, an edge
// pixel's coverage) stays under and a real change does not. A failing picture's image is written
// to render-actual/ in the build folder. `scripts/dev render-references` writes the references
// again, from render-demo of the release build at this size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "samples/render/DemoImages.h"
#include "tests/engine_render/RenderTestSupport.h"
#include "tests/support/TestEngine.h"

namespace {

// scripts/dev render-references renders at the same size.
constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kChannelTolerance = 2;
constexpr double kDifferingShare = 0.002;

constexpr const char* kPictures[] = {"frame", "ui_blur",    "ui_capture",   "outline",
                                     "fog",   "blur",       "twist_shadow", "portrait",
                                     "sspr",  "reflection", "ui_model"};

// Rendered once per process, as render-demo does: one engine, the images in their order.
const std::map<std::string, samples::DemoImage>& Rendered() {
  static const std::map<std::string, samples::DemoImage> images = [] {
    engine::ScopedLogCapture log;
    testing_support::TempDir data;
    engine::EngineOptions options;
    options.clockMode = engine::ClockMode::Manual;
    options.app.persistentDataPath = data.Path();
    engine::Engine eng(std::move(options));
    std::map<std::string, samples::DemoImage> out;
    samples::RenderDemoImages(eng, kWidth, kHeight, samples::kDemoFrames,
                              [&](const samples::DemoImage& image) { out[image.file] = image; });
    return out;
  }();
  return images;
}

// Empty when the image matches the reference, else what is wrong.
std::string Compare(const samples::DemoImage& actual, const std::string& referencePath) {
  if (!std::filesystem::exists(referencePath)) return "there is no reference " + referencePath;
  int w = 0, h = 0;
  std::vector<std::uint8_t> reference = render_test::ReadPng(referencePath, w, h);
  std::ostringstream problem;
  if (w != actual.width || h != actual.height) {
    problem << "the image is " << actual.width << "x" << actual.height << ", its reference " << w
            << "x" << h;
    return problem.str();
  }
  int differing = 0;
  for (int y = 0; y < h; ++y) {
    // The reference's rows start at the top, the image's at the bottom.
    const std::uint8_t* want = reference.data() + static_cast<size_t>(y) * w * 4;
    const std::uint8_t* got = actual.rgba.data() + static_cast<size_t>(h - 1 - y) * w * 4;
    for (int x = 0; x < w * 4; x += 4) {
      bool differs = false;
      for (int c = 0; c < 4; ++c) differs |= std::abs(got[x + c] - want[x + c]) > kChannelTolerance;
      differing += differs ? 1 : 0;
    }
  }
  const int allowed = static_cast<int>(kDifferingShare * w * h);
  if (differing <= allowed) return {};
  problem << differing << " of " << w * h << " pixels differ by more than " << kChannelTolerance
          << " levels in a channel (at most " << allowed << " may)";
  return problem.str();
}

class RenderReferenceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderReferenceTest, MatchesReference) {
  const std::string file = std::string(GetParam()) + ".png";
  auto it = Rendered().find(file);
  ASSERT_NE(it, Rendered().end()) << "render-demo has no image " << file;
  const std::filesystem::path actualPath = std::filesystem::path(RENDER_ACTUAL_DIR) / file;
  std::error_code ec;
  std::filesystem::remove(actualPath, ec);  // an image of an earlier failure is not this run's

  const std::string problem = Compare(it->second, std::string(RENDER_REFERENCE_DIR) + "/" + file);
  if (problem.empty()) return;
  std::filesystem::create_directories(actualPath.parent_path());
  const samples::DemoImage& actual = it->second;
  engine::PngWriter::Write(actualPath.string(), actual.width, actual.height, actual.rgba, true);
  ADD_FAILURE() << file << ": " << problem << "; the actual image is " << actualPath.string()
                << " (scripts/dev render-references writes the references again)";
}

INSTANTIATE_TEST_SUITE_P(Pictures, RenderReferenceTest, ::testing::ValuesIn(kPictures),
                         [](const auto& row) { return std::string(row.param); });

// A new image of render-demo needs a reference and a row above.
TEST(RenderReferenceListTest, EveryImageHasARow) {
  std::vector<std::string> rendered, listed;
  for (const auto& [file, image] : Rendered()) rendered.push_back(file);
  for (const char* picture : kPictures) listed.push_back(std::string(picture) + ".png");
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(rendered, listed);
}

}  // namespace
