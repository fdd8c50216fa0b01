// The game's fields on the render pipeline asset: the target resolutions that the render scale of
// game camera stacks follows, and the portrait resolution. Read from the pipeline asset's JSON
// beside the engine's own keys.
#pragma once

#include <cstdint>

#include "engine/core/Fields.h"

// Two ints, serialized as {"x": .., "y": ..}.
struct Vector2Int {
  int x = 0;
  int y = 0;
  bool operator==(const Vector2Int&) const = default;
  static void DescribeFields(engine::FieldTable<Vector2Int>& f) {
    f.Field("x", &Vector2Int::x);
    f.Field("y", &Vector2Int::y);
  }
};

enum class PortraitResolution : std::int32_t {
  _256 = 256,
  _512 = 512,
  _1024 = 1024,
  _2048 = 2048,
  _4096 = 4096,
};

class RenderPipelineAssetEx {
 public:
  // Target render resolution of game camera stacks (width, height).
  const Vector2Int& resolution() const { return m_Resolution; }
  // Used instead of resolution() while RenderPipelineEx::useAvatarResolution() is set.
  const Vector2Int& avatarResolution() const { return m_AvatarResolution; }
  // The scale follows the target height when true, else the width.
  bool isResolutionMatchHeight() const { return m_IsResolutionMatchHeight; }
  int portraitResolution() const { return static_cast<int>(m_PortraitResolution); }
  void SetPortraitResolution(int value) {
    m_PortraitResolution = static_cast<PortraitResolution>(value);
  }
  // The asset's own render scale (scene-view and preview cameras use it).
  float renderScale() const { return m_RenderScale; }

  Vector2Int m_Resolution{1280, 720};
  Vector2Int m_AvatarResolution{1280, 720};
  // Stored only; not read on this platform.
  Vector2Int m_ResolutionIOS{1280, 720};
  Vector2Int m_AvatarResolutionIOS{1280, 720};
  bool m_IsResolutionMatchHeight = true;
  PortraitResolution m_PortraitResolution = PortraitResolution::_1024;
  float m_RenderScale = 1.0f;

  static void DescribeFields(engine::FieldTable<RenderPipelineAssetEx>& f);
};
