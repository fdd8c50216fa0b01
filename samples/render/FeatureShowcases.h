// The render features shown one by one on the render sample: each showcase is the sample's
// pipeline asset with a feature added, the sample scene with the objects the feature needs, what
// the game code would do before each frame, and the PNG file render-demo writes after the last
// frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace samples {

// Layers of the showcases.
inline constexpr int kCharacterLayer = 11;
inline constexpr int kMirrorLayer = 12;
inline constexpr int kUIModelLayer = 13;

struct Showcase {
  std::string file;
  engine::Json pipelineAsset;
  engine::Json sceneDocument;
  // Called before each frame with its number (from 0); may be empty.
  std::function<void(int frame)> beforeFrame;
  int frames = 3;
};

// Registers the showcases' assets (after RegisterSampleAssets) and returns them in order.
std::vector<Showcase> FeatureShowcases();
// All of them at once: every showcase's features, objects and per-frame requests in one scene.
Showcase AllFeaturesShowcase();

}  // namespace samples
