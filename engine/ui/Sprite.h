// A sprite: a packaged PNG image by name, with its pixel size read from the PNG header. The bytes
// are kept as they are (nothing here decodes pixels); images hold sprites shared.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/Files.h"

namespace engine {

class Sprite {
 public:
  // The packaged sprite resource `name` (Resources::LoadSpriteBytes); null when there is none.
  // Throws ArgumentException naming the resource when its bytes are not a PNG image.
  static std::shared_ptr<Sprite> Load(std::string_view name);
  // Throws ArgumentException naming `name` when `png` does not start with a PNG signature and a
  // well-formed image header (IHDR) of a non-empty image.
  static std::shared_ptr<Sprite> FromPng(std::string name, Bytes png);

  const std::string& Name() const { return m_Name; }
  const Bytes& PngBytes() const { return m_Png; }
  int PixelWidth() const { return m_Width; }
  int PixelHeight() const { return m_Height; }

 private:
  Sprite(std::string name, Bytes png, int width, int height)
      : m_Name(std::move(name)), m_Png(std::move(png)), m_Width(width), m_Height(height) {}

  std::string m_Name;
  Bytes m_Png;
  int m_Width;
  int m_Height;
};

namespace internal {

// A sprite field in a document is the name of a packaged sprite resource ("" or null: none). A
// name without a sprite reads as none, as a missing asset reference does; bytes that are not a
// PNG fail the read.
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static void Read(const Json& j, std::shared_ptr<Sprite>& out, ReadContext*,
                   const std::string& path);
  static Json Write(const std::shared_ptr<Sprite>& sprite) {
    return sprite ? Json(sprite->Name()) : Json(nullptr);
  }
};

}  // namespace internal

}  // namespace engine
