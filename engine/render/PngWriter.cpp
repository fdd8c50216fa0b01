/*
 * Turns RGBA8 rows into PNG bytes through libpng's write callbacks, which append to a vector
 * rather than to a file. Write encodes completely in memory before it touches the disk, so an
 * encoding error leaves no partial file. Textures take the same path after ToRgba8 has turned
 * their float texels into bytes.
 */
#include "engine/render/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// libpng calls this repeatedly with chunks of the stream; the io pointer is the output vector that
// Encode passed to png_set_write_fn.
void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing to flush, since the bytes already sit in the vector.
void OnFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> PngWriter::Encode(int width, int height,
                                            std::span<const std::uint8_t> rgba,
                                            bool bottomRowFirst) {
  if (width <= 0 || height <= 0) throw ArgumentException("a PNG needs a positive size");
  // The cast comes first so that the whole product is computed in size_t and not in int.
  if (rgba.size() < static_cast<size_t>(width) * height * 4)
    throw ArgumentException("PNG pixel buffer is smaller than width x height x 4");
  // Declared before the setjmp, so a jump back skips no destructor and the throw there still frees
  // the vector.
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw IOException("PNG encoder could not be created");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw IOException("PNG encoder could not be created");
  }
  // libpng reports errors by jumping back here; nothing with a destructor is made after this.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw IOException("PNG encoding failed");
  }
  png_set_write_fn(png, &out, OnWrite, OnFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Only tags the file as sRGB; the pixel values are written as they are.
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // With height 3 and bottomRowFirst, y = 0, 1, 2 reads rows 2, 1, 0, so the top row goes out
    // first without a flipped copy.
    int row = bottomRowFirst ? height - 1 - y : y;
    png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(row) * stride));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void PngWriter::Write(const std::string& path, int width, int height,
                      std::span<const std::uint8_t> rgba, bool bottomRowFirst) {
  std::vector<std::uint8_t> bytes = Encode(width, height, rgba, bottomRowFirst);
  File::WriteAllBytes(path, bytes);
}

std::vector<std::uint8_t> PngWriter::ToRgba8(const RenderTexture& t) {
  std::vector<std::uint8_t> out(static_cast<size_t>(t.Width()) * t.Height() * 4);
  // Rounds to the nearest step, so 0.5 gives 127.5 and then 128. NaN and both infinities become 0
  // before the clamp, because NaN would pass through it and has no integer value.
  auto to8 = [](float v) {
    if (!std::isfinite(v)) return std::uint8_t{0};
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) {
      glm::vec4 c = t.Load(x, y);
      size_t i = (static_cast<size_t>(y) * t.Width() + x) * 4;
      out[i] = to8(c.r);
      out[i + 1] = to8(c.g);
      out[i + 2] = to8(c.b);
      out[i + 3] = to8(c.a);
    }
  return out;
}

void PngWriter::WriteTexture(const std::string& path, const RenderTexture& texture) {
  // ToRgba8 stores texture row 0 first, and that is the bottom row, hence the true.
  Write(path, texture.Width(), texture.Height(), ToRgba8(texture), true);
}

}  // namespace engine
