// render-demo: renders the images of the render sample (samples/render/DemoImages.h: the sample
// scene as "frame.png", its UI images, one per effect shot and one per feature showcase) with the
// CPU device and writes them as PNG files in the output folder.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

#include "apps/gameclient/Commands.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "samples/render/DemoImages.h"

namespace gameclient {

namespace {

struct RenderDemoOptions {
  std::string out;
  std::string size = "1280x720";
  int frames = samples::kDemoFrames;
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

void Run(const RenderDemoOptions& options) {
  int width = 0, height = 0;
  ParseSize(options.size, width, height);
  if (options.frames < 1 || options.frames > 1000) ExitWith(kExitUsage, "--frames must be 1-1000");

  auto console = std::make_shared<engine::ConsoleLogSink>(engine::LogLevel::Warning);
  engine::Log::AddSink(console);
  engine::EngineOptions engineOptions;
  engineOptions.clockMode = engine::ClockMode::Manual;
  engine::Engine eng(std::move(engineOptions));
  engine::Directory::CreateDirectory(options.out);
  samples::RenderDemoImages(
      eng, width, height, options.frames, [&](const samples::DemoImage& image) {
        std::string path = engine::Path::Combine(options.out, image.file);
        engine::PngWriter::Write(path, image.width, image.height, image.rgba, true);
        if (image.file == "frame.png")
          std::printf("wrote %s (%dx%d, %d frames)\n", path.c_str(), width, height, options.frames);
        else
          std::printf("wrote %s\n", path.c_str());
      });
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
