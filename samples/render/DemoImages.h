// The images render-demo writes, in its order: the render sample ("frame.png"), the blurred
// background under its UI ("ui_blur.png") and a full-screen UI capture ("ui_capture.png"), the
// effect shots (EffectShots.h) and the feature showcases (FeatureShowcases.h). The
// reference-picture test renders them with this same code, so its references are render-demo's
// images.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace samples {

// Frames rendered before each image is taken, unless asked otherwise.
inline constexpr int kDemoFrames = 3;

struct DemoImage {
  std::string file;
  int width = 0;
  int height = 0;
  // RGBA8, rows packed, the bottom row first (PngWriter's bottomRowFirst).
  std::vector<std::uint8_t> rgba;
};

// Registers the sample shaders, the render features and the sample's assets, sizes the main display
// and renders every image on the running manual-clock engine, `frames` frames each (the UI images
// take the frames they need on top of the sample's). `done` receives each image as soon as it is
// rendered. Throws std::runtime_error when the UI capture fails.
void RenderDemoImages(engine::Engine& engine, int width, int height, int frames,
                      const std::function<void(const DemoImage&)>& done);

}  // namespace samples
