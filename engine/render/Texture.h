// Textures of the CPU device. Colour is kept as RGBA floats and quantised on every write by the
// texture's format (8-bit, sRGB 8-bit, half, float), so what a test reads is what a GPU would have
// stored; depth is a float per pixel and stencil a byte. Textures are engine objects (a Ref reads
// null once one is destroyed) owned by whoever made them: the texture pool, a material library, a
// test. Main thread, except the device's own parallel pixel loops.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

namespace engine {

enum class RenderTextureFormat : std::int32_t {
  ARGB32 = 0,  // 8 bits per channel (sRGB when the descriptor says so)
  Depth = 1,   // depth only
  ARGBHalf = 2,
  ARGBFloat = 11,
};

// Bit set, as the engine stores it.
enum class RenderTextureMemoryless : std::int32_t { None = 0, Color = 1, Depth = 2, MSAA = 4 };

struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
  bool sRGB = false;
  int depthBufferBits = 0;  // 0, 16, 24 (with stencil) or 32
  int msaaSamples = 1;
  bool useMipMap = false;
  bool autoGenerateMips = false;
  bool enableRandomWrite = false;
  RenderTextureMemoryless memoryless = RenderTextureMemoryless::None;

  RenderTextureDescriptor() = default;
  RenderTextureDescriptor(int w, int h, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                          int depthBits = 0)
      : width(w), height(h), colorFormat(format), depthBufferBits(depthBits) {}
  bool operator==(const RenderTextureDescriptor&) const = default;
  bool HasColor() const { return colorFormat != RenderTextureFormat::Depth; }
  bool HasDepth() const { return colorFormat == RenderTextureFormat::Depth || depthBufferBits > 0; }
};

// The largest texture side the device makes (as GPUs have a limit).
inline constexpr int kMaxTextureSide = 16384;

// Sides of scaled targets (half size, a render scale): never 0, so a 1-pixel target halved is
// still 1 pixel and the pool is never asked for a zero side. A scaled side is cut toward zero and
// kept within 1..kMaxTextureSide (a NaN or negative scale gives 1).
inline int HalfSide(int side) { return side / 2 > 0 ? side / 2 : 1; }
inline int ScaledSide(int side, float scale) {
  float s = static_cast<float>(side) * scale;
  if (!(s >= 1.0f)) return 1;
  if (s >= static_cast<float>(kMaxTextureSide)) return kMaxTextureSide;
  return static_cast<int>(s);
}

class Texture : public Object {
 public:
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  FilterMode GetFilterMode() const { return m_FilterMode; }
  void SetFilterMode(FilterMode mode) { m_FilterMode = mode; }
  TextureWrapMode GetWrapMode() const { return m_WrapMode; }
  void SetWrapMode(TextureWrapMode mode) { m_WrapMode = mode; }

  // Texel (x, y), row 0 at the bottom; x and y are clamped. Depth-only textures give (d, d, d, 1).
  virtual glm::vec4 Load(int x, int y) const = 0;
  // uv in [0, 1] from the bottom-left corner, with the texture's filter and wrap modes.
  glm::vec4 Sample(glm::vec2 uv) const;

 protected:
  Texture(std::string name, int width, int height)
      : Object(std::move(name)), m_Width(width), m_Height(height) {}
  // Colour texels (row 0 at the bottom) when the texture has a colour plane; sampling reads them
  // directly. Planes are made once, in the constructors, and never reallocated.
  const glm::vec4* m_Texels = nullptr;
  int m_Width;
  int m_Height;
  FilterMode m_FilterMode = FilterMode::Bilinear;
  TextureWrapMode m_WrapMode = TextureWrapMode::Repeat;
};

// An image texture (RGBA float, 8-bit quantised unless made as a float texture).
class Texture2D final : public Texture {
 public:
  Texture2D(std::string name, int width, int height, bool floatPixels = false);
  glm::vec4 Load(int x, int y) const override;
  void SetPixel(int x, int y, const glm::vec4& c);
  void Fill(const glm::vec4& c);

 private:
  bool m_Float;
  std::vector<glm::vec4> m_Pixels;
};

class RenderTexture final : public Texture {
 public:
  // Zero or negative sizes are refused with an ArgumentException.
  explicit RenderTexture(const RenderTextureDescriptor& desc, std::string name = {});

  const RenderTextureDescriptor& Descriptor() const { return m_Desc; }
  bool HasColor() const { return !m_Color.empty(); }
  bool HasDepth() const { return !m_Depth.empty(); }
  bool HasStencil() const { return !m_Stencil.empty(); }

  glm::vec4 Load(int x, int y) const override;
  glm::vec4 GetColor(int x, int y) const { return m_Color[Index(x, y)]; }
  // Quantised by the format.
  void SetColor(int x, int y, const glm::vec4& c) { m_Color[Index(x, y)] = Quantize(c); }
  float GetDepth(int x, int y) const { return m_Depth[Index(x, y)]; }
  void SetDepth(int x, int y, float d) { m_Depth[Index(x, y)] = d; }
  std::uint8_t GetStencil(int x, int y) const { return m_Stencil[Index(x, y)]; }
  void SetStencil(int x, int y, std::uint8_t s) { m_Stencil[Index(x, y)] = s; }

  void FillColor(const glm::vec4& c);
  void FillDepth(float d);
  void FillStencil(std::uint8_t s);

  glm::vec4 Quantize(const glm::vec4& c) const {
    if (m_Desc.colorFormat == RenderTextureFormat::ARGB32 && !m_Desc.sRGB)
      return {Quantize8(c.r), Quantize8(c.g), Quantize8(c.b), Quantize8(c.a)};
    return QuantizeOther(c);
  }
  // To the nearest of 256 levels in [0, 1]; NaN becomes 0.
  static float Quantize8(float v) {
    float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<float>(static_cast<int>(c * 255.0f + 0.5f)) * (1.0f / 255.0f);
  }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_Width + x; }

  // Raw planes for the device's pixel loops.
  std::vector<glm::vec4>& ColorPlane() { return m_Color; }
  std::vector<float>& DepthPlane() { return m_Depth; }
  std::vector<std::uint8_t>& StencilPlane() { return m_Stencil; }

 private:
  glm::vec4 QuantizeOther(const glm::vec4& c) const;

  RenderTextureDescriptor m_Desc;
  std::vector<glm::vec4> m_Color;
  std::vector<float> m_Depth;
  std::vector<std::uint8_t> m_Stencil;
};

}  // namespace engine
