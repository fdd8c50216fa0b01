// Small value types of the render layer: compare functions, stencil operations, blending, culling,
// load and store actions, clear flags, filtering, sorting criteria and render-queue ranges. The
// numeric values are the engine's, because render assets and the system's settings store them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class CompareFunction : std::int32_t {
  Disabled = 0,
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8,
};

enum class StencilOp : std::int32_t {
  Keep = 0,
  Zero = 1,
  Replace = 2,
  IncrementSaturate = 3,
  DecrementSaturate = 4,
  Invert = 5,
  IncrementWrap = 6,
  DecrementWrap = 7,
};

enum class CullMode : std::int32_t { Off = 0, Front = 1, Back = 2 };

enum class BlendFactor : std::int32_t {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  OneMinusSrcAlpha = 10,
};

enum class RenderBufferLoadAction : std::int32_t { Load = 0, Clear = 1, DontCare = 2 };
enum class RenderBufferStoreAction : std::int32_t {
  Store = 0,
  Resolve = 1,
  StoreAndResolve = 2,
  DontCare = 3,
};

// Bit set: colour 1, depth 2, stencil 4.
enum class ClearFlag : std::int32_t { None = 0, Color = 1, Depth = 2, Stencil = 4, All = 7 };
inline ClearFlag operator|(ClearFlag a, ClearFlag b) {
  return static_cast<ClearFlag>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(ClearFlag set, ClearFlag bit) {
  return (static_cast<int>(set) & static_cast<int>(bit)) != 0;
}

enum class FilterMode : std::int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : std::int32_t { Repeat = 0, Clamp = 1 };

// Bit set of the draw-sorting criteria.
enum class SortingCriteria : std::int32_t {
  None = 0,
  SortingLayer = 1,
  RenderQueue = 2,
  BackToFront = 4,
  QuantizedFrontToBack = 8,
  OptimizeStateChanges = 16,
  CanvasOrder = 32,
  RendererPriority = 64,
  CommonOpaque = 1 | 2 | 8 | 16 | 32,
  CommonTransparent = 1 | 2 | 4 | 16,
};
inline SortingCriteria operator|(SortingCriteria a, SortingCriteria b) {
  return static_cast<SortingCriteria>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(SortingCriteria set, SortingCriteria bit) {
  return (static_cast<int>(set) & static_cast<int>(bit)) != 0;
}

// Render queues: opaque geometry 2000, alpha test 2450, transparent 3000, overlay 4000.
namespace RenderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kGeometryLast = 2500;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
}  // namespace RenderQueue

struct RenderQueueRange {
  int lowerBound = 0;
  int upperBound = 5000;
  static RenderQueueRange All() { return {0, 5000}; }
  static RenderQueueRange Opaque() { return {0, RenderQueue::kGeometryLast}; }
  static RenderQueueRange Transparent() { return {RenderQueue::kGeometryLast + 1, 5000}; }
  bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
  bool operator==(const RenderQueueRange&) const = default;
};

// A shader pass tag ("LightMode"), such as "UniversalForward".
struct ShaderTagId {
  std::string name;
  ShaderTagId() = default;
  ShaderTagId(std::string n) : name(std::move(n)) {}
  ShaderTagId(const char* n) : name(n) {}
  bool operator==(const ShaderTagId&) const = default;
};

}  // namespace engine
