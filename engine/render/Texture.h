// Textures of the CPU device. Colour is kept as RGBA floats and quantised on every write by the
// texture's format (8-bit, sRGB 8-bit, half, float), so what a test reads is what a GPU would have
// stored; depth is a float per pixel and stencil a byte. Textures are engine objects (a Ref reads
// null once one is destroyed) owned by whoever made them: the texture pool, a material library, a
// test. Main thread, except the device's own parallel pixel loops.
#pragma once

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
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
  // uv in [0, 1] from the bottom-left corner, with the texture's filter and wrap modes. A bilinear
  // fetch inside a colour plane is inline (the shaders' inner loops); point sampling, the edges
  // and textures without a colour plane are out of line.
  glm::vec4 Sample(glm::vec2 uv) const {
    if (m_FilterMode == FilterMode::Point) return SamplePoint(uv);
    const float u = Wrap(uv.x) * static_cast<float>(m_Width) - 0.5f;
    const float v = Wrap(uv.y) * static_cast<float>(m_Height) - 0.5f;
    const float fu = std::floor(u), fv = std::floor(v);
    const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
    const float tx = u - fu, ty = v - fv;
    if (m_Texels && x0 >= 0 && y0 >= 0 && x0 + 1 < m_Width && y0 + 1 < m_Height) {
      const glm::vec4* r0 = m_Texels + static_cast<size_t>(y0) * m_Width + x0;
      // At a texel centre (a copy between equal sizes) one fetch is the whole answer.
      if (tx < 1e-4f && ty < 1e-4f) return r0[0];
      const glm::vec4* r1 = r0 + m_Width;
      return glm::mix(glm::mix(r0[0], r0[1], tx), glm::mix(r1[0], r1[1], tx), ty);
    }
    return SampleEdge(x0, y0, tx, ty);
  }
  // Mip levels (1 without mips) and a sample at a level of detail (0 is the full image; between
  // levels the two nearest are blended). Without mips it is Sample.
  virtual int MipCount() const { return 1; }
  virtual glm::vec4 SampleLevel(glm::vec2 uv, float lod) const;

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

 private:
  float Wrap(float t) const {
    return m_WrapMode == TextureWrapMode::Clamp ? std::clamp(t, 0.0f, 1.0f) : t - std::floor(t);
  }
  glm::vec4 SamplePoint(glm::vec2 uv) const;
  // The bilinear fetch at texel (x0, y0) with weights (tx, ty) where a neighbour lies outside the
  // texture (wrapped or clamped) or there is no colour plane.
  glm::vec4 SampleEdge(int x0, int y0, float tx, float ty) const;
};

// An image texture (RGBA float, 8-bit quantised unless made as a float texture).
class Texture2D final : public Texture {
 public:
  Texture2D(std::string name, int width, int height, bool floatPixels = false);
  glm::vec4 Load(int x, int y) const override;
  void SetPixel(int x, int y, const glm::vec4& c);
  void Fill(const glm::vec4& c);
  // Raw RGBA32 bytes (four 8-bit channels, rows packed, the bottom row first); at least
  // width x height x 4 of them (ArgumentException otherwise), the rest ignored.
  void LoadRawTextureData(std::span<const std::uint8_t> rgba32);
  std::vector<std::uint8_t> GetRawTextureData() const;
  // Uploads what was loaded; the CPU device samples the pixels directly, so nothing to do.
  void Apply() {}

  // The engine's shared 4 x 4 texture of transparent black, made on first use (main thread).
  static const std::shared_ptr<Texture2D>& BlackTexture();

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

  // With useMipMap: the levels below the full image, down to 1x1, made from the colour plane
  // (2x2 box filter). The device makes them when a texture with autoGenerateMips stops being
  // a target; nothing else changes them.
  void GenerateMips();
  int MipCount() const override { return 1 + static_cast<int>(m_Mips.size()); }
  glm::vec4 SampleLevel(glm::vec2 uv, float lod) const override;
  glm::vec4 GetMipColor(int level, int x, int y) const;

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

  struct MipLevel {
    int width;
    int height;
    std::vector<glm::vec4> texels;
  };
  glm::vec4 SampleMip(const MipLevel& level, glm::vec2 uv) const;

  RenderTextureDescriptor m_Desc;
  std::vector<MipLevel> m_Mips;
  std::vector<glm::vec4> m_Color;
  std::vector<float> m_Depth;
  std::vector<std::uint8_t> m_Stencil;
};

}  // namespace engine
