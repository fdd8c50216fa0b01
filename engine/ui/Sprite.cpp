/*
 * Builds sprites from PNG bytes by checking the signature and the start of the first chunk. Load()
 * fetches the packaged bytes and passes them to FromPng(), which makes the checks and throws
 * ArgumentException when one fails. The field codec reads documents through Load() and turns that
 * exception into a JsonException that names the field.
 */
#include "engine/ui/Sprite.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/assets/Resources.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then the first chunk: length (13), type "IHDR", width, height, and five more bytes.
constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13;

// PNG stores integers with the highest byte first, so 00 00 01 00 reads as 256 on any host. Each
// byte is widened before its shift, which keeps a high top byte out of an int's sign bit.
std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace

std::shared_ptr<Sprite> Sprite::FromPng(std::string name, Bytes png) {
  auto fail = [&](const char* why) {
    throw ArgumentException("sprite '" + name + "' is not a PNG image: " + why);
  };
  // Must come first: the reads below stay within these 29 bytes, the furthest ending at byte 24.
  if (png.size() < kHeaderEnd) fail("too short");
  if (std::memcmp(png.data(), kPngSignature.data(), kPngSignature.size()) != 0)
    fail("no PNG signature");
  if (ReadBigEndian32(png.data() + 8) != 13 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
    fail("no image header");
  // The width follows 8 signature bytes, 4 length bytes and 4 type bytes, hence offset 16.
  std::uint32_t width = ReadBigEndian32(png.data() + 16);
  std::uint32_t height = ReadBigEndian32(png.data() + 20);
  // PNG limits both to 2^31 - 1; zero is not a valid size.
  constexpr std::uint32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The upper limit also guarantees that both casts to int below keep the value.
  if (width == 0 || height == 0 || width > kMax || height > kMax) fail("bad image size");
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<Sprite>(new Sprite(std::move(name), std::move(png),
                                            static_cast<int>(width), static_cast<int>(height)));
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view name) {
  std::optional<Bytes> bytes = Resources::LoadSpriteBytes(name);
  if (!bytes) return nullptr;
  return FromPng(std::string(name), std::move(*bytes));
}

namespace internal {

void FieldCodec<std::shared_ptr<Sprite>>::Read(const Json& j, std::shared_ptr<Sprite>& out,
                                               ReadContext*, const std::string& path) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) ThrowFieldType(path, "a sprite resource name", j);
  const std::string& name = j.get_ref<const std::string&>();
  try {
    // When Load() throws, the assignment does not happen and out keeps its earlier sprite.
    out = name.empty() ? nullptr : Sprite::Load(name);
  } catch (const ArgumentException& e) {
    throw JsonException("field '" + path + "': " + e.Message());
  }
}

}  // namespace internal

}  // namespace engine
