// render-demo: renders the render sample scene with the CPU device and writes the display's image
// as "frame.png" in the output folder, then one PNG per effect shot of the sample (EffectShots.h),
// one per UI feature ("ui_blur.png", "ui_capture.png") and one per feature showcase of
// samples/render.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

#include "apps/gameclient/Commands.h"
#include "apps/gameclient/RenderDemoUI.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/Display.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderPipeline.h"
#include "render_features/RenderFeatures.h"
#include "samples/render/EffectShots.h"
#include "samples/render/FeatureShowcases.h"
#include "samples/render/SampleScene.h"
#include "samples/shaders/SampleShaders.h"

namespace gameclient {

namespace {

struct RenderDemoOptions {
  std::string out;
  std::string size = "1280x720";
  int frames = 3;
};

// "WxH" with two positive decimal sides of at most 8192.
void ParseSize(const std::string& text, int& width, int& height) {
  auto side = [](std::string_view digits, int& out) {
    if (digits.empty() || digits.size() > 5 || digits[0] == '0') return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return ec == std::errc() && end == digits.data() + digits.size() && out <= 8192;
  };
  size_t x = text.find('x');
  if (x == std::string::npos || !side(std::string_view(text).substr(0, x), width) ||
      !side(std::string_view(text).substr(x + 1), height))
    ExitWith(kExitUsage, "--size must be WxH with sides 1-8192, such as 1280x720");
}

// Renders one showcase with a pipeline of its own and writes its image.
void RenderShowcase(engine::Engine& eng, const samples::Showcase& showcase,
                    const std::string& out) {
  engine::RenderPipeline pipeline(showcase.pipelineAsset);
  pipeline.Attach(eng);
  eng.Scenes().LoadScene(showcase.sceneDocument, showcase.file, engine::LoadSceneMode::Single);
  for (int i = 0; i < showcase.frames; ++i) {
    if (showcase.beforeFrame) showcase.beforeFrame(i);
    eng.GetClock().Advance(1.0 / 30.0);
    eng.RunFrame();
  }
  std::string path = engine::Path::Combine(out, showcase.file);
  engine::PngWriter::WriteTexture(path, engine::Display::Main().Backbuffer());
  std::printf("wrote %s\n", path.c_str());
}

void Run(const RenderDemoOptions& options) {
  int width = 0, height = 0;
  ParseSize(options.size, width, height);
  if (options.frames < 1 || options.frames > 1000) ExitWith(kExitUsage, "--frames must be 1-1000");

  auto console = std::make_shared<engine::ConsoleLogSink>(engine::LogLevel::Warning);
  engine::Log::AddSink(console);
  engine::EngineOptions engineOptions;
  engineOptions.clockMode = engine::ClockMode::Manual;
  engine::Engine eng(std::move(engineOptions));
  samples::RegisterSampleShaders();
  RegisterRenderFeatures();
  samples::RegisterSampleAssets();
  engine::Display::Main().SetSize(width, height);
  {
    engine::RenderPipeline pipeline(samples::SamplePipelineAsset());
    pipeline.Attach(eng);
    samples::LoadSampleScene();
    for (int i = 0; i < options.frames; ++i) {
      eng.GetClock().Advance(1.0 / 30.0);
      eng.RunFrame();
    }
    engine::Directory::CreateDirectory(options.out);
    std::string path = engine::Path::Combine(options.out, "frame.png");
    engine::PngWriter::WriteTexture(path, engine::Display::Main().Backbuffer());
    std::printf("wrote %s (%dx%d, %d frames)\n", path.c_str(), width, height, options.frames);
    for (const std::string& image :
         {WriteUIBlurImage(eng, options.out), WriteUICaptureImage(eng, options.out)})
      std::printf("wrote %s\n", image.c_str());
  }
  for (const samples::EffectShot& shot : samples::EffectShots()) {
    engine::RenderPipeline pipeline(shot.pipelineAsset);
    pipeline.Attach(eng);
    samples::LoadSampleScene();
    if (shot.afterLoad) shot.afterLoad();
    for (int i = 0; i < options.frames; ++i) {
      if (shot.beforeFrame) shot.beforeFrame();
      eng.GetClock().Advance(1.0 / 30.0);
      eng.RunFrame();
    }
    std::string path = engine::Path::Combine(options.out, shot.fileName);
    engine::PngWriter::WriteTexture(path, engine::Display::Main().Backbuffer());
    std::printf("wrote %s\n", path.c_str());
  }
  for (const samples::Showcase& showcase : samples::FeatureShowcases())
    RenderShowcase(eng, showcase, options.out);
  engine::Log::RemoveSink(console);
}

}  // namespace

void AddRenderDemoCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("render-demo", "Render the sample scene to PNG files");
  // Options live as long as the command's callback, which the application owns.
  auto options = std::make_shared<RenderDemoOptions>();
  cmd->add_option("--out", options->out, "Output folder (created when missing)")->required();
  cmd->add_option("--size", options->size, "Display size WxH (default 1280x720)");
  cmd->add_option("--frames", options->frames, "Frames to render before writing (default 3)");
  cmd->callback([options] {
    try {
      Run(*options);
    } catch (const std::exception& e) {
      ExitWith(kExitFailure, e.what());
    }
  });
}

}  // namespace gameclient
