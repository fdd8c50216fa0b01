// PNG encoding of 8-bit RGBA pixels with libpng, and of render textures. Render textures keep row 0
// at the bottom; the PNG comes out upright (top row first).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class RenderTexture;

class PngWriter {
 public:
  // width x height RGBA8 pixels, rows packed, the first row the bottom one when bottomRowFirst.
  // Throws IOException (naming the path) when the file cannot be written.
  // Only the first width x height x 4 bytes are used (ArgumentException when there are fewer).
  static void Write(const std::string& path, int width, int height,
                    std::span<const std::uint8_t> rgba, bool bottomRowFirst);
  // The same into memory.
  static std::vector<std::uint8_t> Encode(int width, int height, std::span<const std::uint8_t> rgba,
                                          bool bottomRowFirst);
  // A texture's colour as RGBA8 (bottom row first); depth-only textures as grey.
  static std::vector<std::uint8_t> ToRgba8(const RenderTexture& texture);
  static void WriteTexture(const std::string& path, const RenderTexture& texture);
};

}  // namespace engine
