// The scene lighting's lightmaps: the list that renderers index with their lightmap index, and the
// lightmap mode. Process-wide (main thread): whoever sets them last wins, as with the scene
// lighting of the platform; the CPU device draws without them, they are kept as data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

struct LightmapData {
  std::shared_ptr<Texture2D> lightmapColor;
  std::shared_ptr<Texture2D> lightmapDir;
  std::shared_ptr<Texture2D> shadowMask;
};

enum class LightmapsMode : std::int32_t { NonDirectional = 0, CombinedDirectional = 1 };

class LightmapSettings {
 public:
  static const std::vector<LightmapData>& Lightmaps() { return s_Lightmaps; }
  static void SetLightmaps(std::vector<LightmapData> lightmaps) {
    s_Lightmaps = std::move(lightmaps);
  }
  static LightmapsMode Mode() { return s_Mode; }
  static void SetMode(LightmapsMode mode) { s_Mode = mode; }
  // No lightmaps, directional mode (tests).
  static void Reset() {
    s_Lightmaps.clear();
    s_Mode = LightmapsMode::CombinedDirectional;
  }

 private:
  static inline std::vector<LightmapData> s_Lightmaps;
  static inline LightmapsMode s_Mode = LightmapsMode::CombinedDirectional;
};

}  // namespace engine
