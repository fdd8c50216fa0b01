// Extra shots of the render sample for render-demo, each with one effect feature added to the
// sample pipeline: the depth outline ("outline.png", asked for every frame), the height fog
// ("fog.png") and the full-screen blur after transparents ("blur.png"). Fog and blur run on every
// camera their renderer draws, so in those shots the UI camera draws with a second renderer
// (without features) and stays clear of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace samples {

struct EffectShot {
  std::string fileName;
  engine::Json pipelineAsset;
  // Runs before each frame (the game code's per-frame request), or empty.
  std::function<void()> beforeFrame;
  // Runs once the scene is loaded, or empty.
  std::function<void()> afterLoad;
};

std::vector<EffectShot> EffectShots();

}  // namespace samples
