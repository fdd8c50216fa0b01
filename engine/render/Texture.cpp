/*
 * Holds texels on the CPU as four floats each and samples them by point, bilinear and mip lookup.
 * Texture2D and RenderTexture own their planes and give the base class a raw m_Texels pointer,
 * which bilinear sampling reads directly; where it is null, Load is used. Colours set or filled
 * here are first reduced to what the format can hold, although memory stays float. GenerateMips
 * builds the smaller levels from the colour plane, so it has to run again after that plane changes
 * for SampleLevel to see it.
 */
#include "engine/render/Texture.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/Exceptions.h"
#include "engine/render/RenderMath.h"
#include "engine/render/internal/ParallelFor.h"

namespace engine {

namespace {

float Quantize8(float v) { return RenderTexture::Quantize8(v); }

}  // namespace

glm::vec4 Texture::SamplePoint(glm::vec2 uv) const {
  const float u = Wrap(uv.x) * static_cast<float>(m_Width);
  const float v = Wrap(uv.y) * static_cast<float>(m_Height);
  // If Wrap gives exactly 1, a width of 4 yields column 4, and the min brings it back to 3.
  return Load(std::min(static_cast<int>(u), m_Width - 1),
              std::min(static_cast<int>(v), m_Height - 1));
}

// Bilinear blend of the 2x2 texels starting at x0, y0, for blocks that may reach past the border;
// each neighbour is wrapped or clamped on its own.
glm::vec4 Texture::SampleEdge(int x0, int y0, float tx, float ty) const {
  // A texel centre on the last row or column.
  if (m_Texels && tx < 1e-4f && ty < 1e-4f && x0 >= 0 && y0 >= 0)
    return m_Texels[static_cast<size_t>(y0) * m_Width + x0];
  auto at = [&](int x, int y) {
    if (m_WrapMode == TextureWrapMode::Repeat) {
      // A remainder is negative for a negative x, hence the second step: at width 4, -1 gives -1,
      // then 3 after the addition, and stays 3.
      x = ((x % m_Width) + m_Width) % m_Width;
      y = ((y % m_Height) + m_Height) % m_Height;
    } else {
      x = x < 0 ? 0 : (x >= m_Width ? m_Width - 1 : x);
      y = y < 0 ? 0 : (y >= m_Height ? m_Height - 1 : y);
    }
    return m_Texels ? m_Texels[static_cast<size_t>(y) * m_Width + x] : Load(x, y);
  };
  glm::vec4 a = glm::mix(at(x0, y0), at(x0 + 1, y0), tx);
  glm::vec4 b = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
  return glm::mix(a, b, ty);
}

glm::vec4 Texture::SampleLevel(glm::vec2 uv, float) const { return Sample(uv); }

Texture2D::Texture2D(std::string name, int width, int height, bool floatPixels)
    : Texture(std::move(name), width, height), m_Float(floatPixels) {
  if (width <= 0 || height <= 0)
    throw ArgumentException("a texture needs a positive width and height");
  m_Pixels.assign(static_cast<size_t>(width) * height, glm::vec4(0, 0, 0, 1));
  // The pointer aliases m_Pixels, so the vector must not be resized from here on.
  m_Texels = m_Pixels.data();
}

const std::shared_ptr<Texture2D>& Texture2D::BlackTexture() {
  static const std::shared_ptr<Texture2D> s_Black = [] {
    auto black = std::make_shared<Texture2D>("Black", 4, 4);
    // Clears alpha as well, which the constructor set to 1.
    black->Fill(glm::vec4(0.0f));
    return black;
  }();
  return s_Black;
}

glm::vec4 Texture2D::Load(int x, int y) const {
  x = std::clamp(x, 0, m_Width - 1);
  y = std::clamp(y, 0, m_Height - 1);
  return m_Pixels[static_cast<size_t>(y) * m_Width + x];
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& c) {
  // Writes outside the texture are dropped, whereas Load moves such reads to the nearest border
  // texel.
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
  m_Pixels[static_cast<size_t>(y) * m_Width + x] =
      m_Float ? c : glm::vec4(Quantize8(c.r), Quantize8(c.g), Quantize8(c.b), Quantize8(c.a));
}

void Texture2D::Fill(const glm::vec4& c) {
  for (int y = 0; y < m_Height; ++y)
    for (int x = 0; x < m_Width; ++x) SetPixel(x, y, c);
}

// Rows follow each other without padding, starting at y 0. Bytes beyond the needed count are
// ignored.
void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> rgba32) {
  const size_t count = static_cast<size_t>(m_Width) * m_Height;
  if (rgba32.size() < count * 4)
    throw ArgumentException("raw texture data is smaller than width x height x 4");
  for (size_t i = 0; i < count; ++i)
    m_Pixels[i] =
        glm::vec4(rgba32[i * 4], rgba32[i * 4 + 1], rgba32[i * 4 + 2], rgba32[i * 4 + 3]) *
        (1.0f / 255.0f);
}

// Clamps, then rounds to the nearest code, so 0.5 becomes 128. Float pixels outside 0 to 1 lose
// their range here.
std::vector<std::uint8_t> Texture2D::GetRawTextureData() const {
  std::vector<std::uint8_t> out(m_Pixels.size() * 4);
  for (size_t i = 0; i < m_Pixels.size(); ++i)
    for (int c = 0; c < 4; ++c)
      out[i * 4 + static_cast<size_t>(c)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(m_Pixels[i][c], 0.0f, 1.0f) * 255.0f));
  return out;
}

RenderTexture::RenderTexture(const RenderTextureDescriptor& desc, std::string name)
    : Texture(std::move(name), desc.width, desc.height), m_Desc(desc) {
  if (desc.width <= 0 || desc.height <= 0)
    throw ArgumentException("a render texture needs a positive width and height (got " +
                            std::to_string(desc.width) + "x" + std::to_string(desc.height) + ")");
  // Only the planes the descriptor asks for are allocated; an empty vector marks an absent one,
  // and later code tests for that.
  size_t n = static_cast<size_t>(desc.width) * desc.height;
  if (desc.HasColor()) m_Color.assign(n, glm::vec4(0, 0, 0, 0));
  if (desc.HasDepth()) m_Depth.assign(n, 1.0f);
  if (desc.depthBufferBits >= 24) m_Stencil.assign(n, 0);
  if (!m_Color.empty()) m_Texels = m_Color.data();
  m_WrapMode = TextureWrapMode::Clamp;
}

glm::vec4 RenderTexture::Load(int x, int y) const {
  x = std::clamp(x, 0, m_Width - 1);
  y = std::clamp(y, 0, m_Height - 1);
  if (!m_Color.empty()) return m_Color[Index(x, y)];
  // Without a colour plane the depth goes into red, green and blue, so a depth target can be
  // sampled like a colour one.
  float d = m_Depth[Index(x, y)];
  return {d, d, d, 1.0f};
}

namespace {

// 8-bit sRGB storage by table: the linear value of each code, and the linear value from which each
// code rounds up to the next. The same result as encoding, rounding and decoding each write, at a
// fraction of the cost (writes into sRGB targets are per pixel). The code is the number of
// thresholds at or below the value; a coarse table of that count at steps of 1/4096 gives a start
// at or below it, from which at most a few thresholds are passed.
struct SrgbTables {
  static constexpr int kSteps = 4096;
  std::array<float, 256> decode{};
  std::array<float, 255> thresholds{};
  std::array<std::uint8_t, kSteps + 1> start{};
  SrgbTables() {
    for (int k = 0; k < 256; ++k)
      decode[static_cast<size_t>(k)] =
          RenderMath::GammaToLinearSpace(static_cast<float>(k) * (1.0f / 255.0f));
    // Entry k is the linear value of encoded k + 0.5, the border between codes k and k + 1. The
    // entries must rise, because upper_bound and the loop in Code rely on sorted thresholds.
    for (int k = 0; k < 255; ++k)
      thresholds[static_cast<size_t>(k)] =
          RenderMath::GammaToLinearSpace((static_cast<float>(k) + 0.5f) / 255.0f);
    for (int i = 0; i <= kSteps; ++i) {
      const float edge = static_cast<float>(i) / kSteps;
      start[static_cast<size_t>(i)] = static_cast<std::uint8_t>(
          std::upper_bound(thresholds.begin(), thresholds.end(), edge) - thresholds.begin());
    }
  }
  // For v = 0.5 the step is 2047, whose edge of about 0.49976 lies below v, and the loop then
  // passes the thresholds in between. NaN must be kept out by the caller, since casting it to int
  // is undefined.
  int Code(float v) const {
    // One step below the value's own, so that rounding in v * kSteps never starts too high.
    const int step = v >= 1.0f ? kSteps : std::max(0, static_cast<int>(v * kSteps) - 1);
    int code = start[static_cast<size_t>(step)];
    while (code < 255 && thresholds[static_cast<size_t>(code)] <= v) ++code;
    return code;
  }
};

float QuantizeSrgb8(float v) {
  // Built on the first call; the language makes other threads wait until a local static is ready.
  static const SrgbTables tables;
  if (!(v > 0.0f)) return 0.0f;  // NaN too
  return tables.decode[static_cast<size_t>(tables.Code(v))];
}

}  // namespace

glm::vec4 RenderTexture::QuantizeOther(const glm::vec4& c) const {
  switch (m_Desc.colorFormat) {
    case RenderTextureFormat::ARGB32:
      // Only the colour channels follow the sRGB curve; alpha is stored linearly.
      if (m_Desc.sRGB)
        return {QuantizeSrgb8(c.r), QuantizeSrgb8(c.g), QuantizeSrgb8(c.b), Quantize8(c.a)};
      return {Quantize8(c.r), Quantize8(c.g), Quantize8(c.b), Quantize8(c.a)};
    case RenderTextureFormat::ARGBHalf:
      // Packing to 16-bit floats and back leaves the value with the precision that the format
      // would keep.
      return glm::unpackHalf4x16(glm::packHalf4x16(c));
    default:
      return c;
  }
}

namespace {
// Large planes are filled in row chunks on the workers.
template <class T>
void ParallelFill(std::vector<T>& plane, const T& value) {
  const size_t n = plane.size();
  // 256 x 256 texels is the smallest square plane that gets split. Chunk c ends where chunk c + 1
  // begins, so no element is missed or written twice even when the division has a remainder: 10
  // elements in 3 chunks would split at 3 and 6.
  const int chunks = n < 65536 ? 1 : internal::ParallelWidth();
  internal::ParallelFor(chunks, [&](int c) {
    std::fill(plane.begin() + static_cast<std::ptrdiff_t>(n * c / chunks),
              plane.begin() + static_cast<std::ptrdiff_t>(n * (c + 1) / chunks), value);
  });
}
}  // namespace

// The colour is quantised once and then copied. An absent plane is empty, so filling it does
// nothing.
void RenderTexture::FillColor(const glm::vec4& c) { ParallelFill(m_Color, Quantize(c)); }
void RenderTexture::FillDepth(float d) { ParallelFill(m_Depth, d); }
void RenderTexture::FillStencil(std::uint8_t s) {
  std::fill(m_Stencil.begin(), m_Stencil.end(), s);
}

void RenderTexture::GenerateMips() {
  if (!m_Desc.useMipMap || m_Color.empty()) return;
  // Level 0 is the colour plane itself, so the first entry is level 1. A 5x3 target gets 2x1 and
  // then 1x1.
  if (m_Mips.empty()) {
    // Made once; a level reads the one above it.
    for (int w = m_Width, h = m_Height; w > 1 || h > 1;) {
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      m_Mips.push_back({w, h, std::vector<glm::vec4>(static_cast<size_t>(w) * h)});
    }
  }
  int w = m_Width, h = m_Height;
  const std::vector<glm::vec4>* src = &m_Color;
  for (MipLevel& dst : m_Mips) {
    const int nw = dst.width, nh = dst.height;
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        // The min matters once a side has shrunk to 1: both columns become 0 and that texel counts
        // twice, instead of a read past the row. With an odd width of 5 the two new texels average
        // columns 0 to 3.
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        auto at = [&](int px, int py) { return (*src)[static_cast<size_t>(py) * w + px]; };
        dst.texels[static_cast<size_t>(y) * nw + x] =
            Quantize((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1)) * 0.25f);
      }
    src = &dst.texels;
    w = nw;
    h = nh;
  }
}

// Coordinates are clamped but the level is not: one past the last throws std::out_of_range from
// at.
glm::vec4 RenderTexture::GetMipColor(int level, int x, int y) const {
  if (level <= 0) return Load(x, y);
  const MipLevel& m = m_Mips.at(static_cast<size_t>(level) - 1);
  x = std::clamp(x, 0, m.width - 1);
  y = std::clamp(y, 0, m.height - 1);
  return m.texels[static_cast<size_t>(y) * m.width + x];
}

// Texel centres lie at half coordinates, hence the - 0.5: uv.x = 0.5 at width 4 gives 1.5, an even
// blend of columns 1 and 2. Mip levels clamp at the border whatever the wrap mode is.
glm::vec4 RenderTexture::SampleMip(const MipLevel& level, glm::vec2 uv) const {
  float fx = std::clamp(uv.x, 0.0f, 1.0f) * level.width - 0.5f;
  float fy = std::clamp(uv.y, 0.0f, 1.0f) * level.height - 0.5f;
  // Needs floor, not a plain cast: -0.5 must give column -1 with weight 0.5, while a cast would
  // give 0 with weight -0.5.
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, level.width - 1);
    y = std::clamp(y, 0, level.height - 1);
    return level.texels[static_cast<size_t>(y) * level.width + x];
  };
  return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), tx),
                  glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// Blends the two levels around lod: 1.25 takes three quarters of level 1 and one quarter of level
// 2.
glm::vec4 RenderTexture::SampleLevel(glm::vec2 uv, float lod) const {
  // The negated comparison sends a NaN lod to the base level as well.
  if (m_Mips.empty() || !(lod > 0.0f)) return Sample(uv);
  lod = std::min(lod, static_cast<float>(m_Mips.size()));
  const int lo = static_cast<int>(std::floor(lod));
  const float t = lod - static_cast<float>(lo);
  glm::vec4 a = lo == 0 ? Sample(uv) : SampleMip(m_Mips[static_cast<size_t>(lo) - 1], uv);
  // At the last level there is no smaller one to blend with, and index lo would lie past the end.
  if (t <= 0.0f || lo >= static_cast<int>(m_Mips.size())) return a;
  return glm::mix(a, SampleMip(m_Mips[static_cast<size_t>(lo)], uv), t);
}

}  // namespace engine
