/*
 * Checks an assembly image from front to back and fills an AssemblyImage only when the whole of it
 * holds up. Parse reads the name length first, since each later offset depends on it, and each
 * length check makes the reads after it possible. The payload is handed out as a view, so the
 * caller must keep the parsed bytes alive while using it.
 */
#include "engine/assets/AssemblyImage.h"

#include <cstring>

#include "engine/core/Md5.h"

namespace engine {

namespace {

// Goes from the highest byte down: the bytes 04 01 give 1, then 1 * 256 + 4 = 260. It checks no
// bounds, so the caller must have tested the size.
std::uint32_t ReadLe(std::span<const std::uint8_t> bytes, size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
  return value;
}

}  // namespace

std::string_view LoadImageErrorCodeName(LoadImageErrorCode code) {
  switch (code) {
    case LoadImageErrorCode::OK:
      return "OK";
    case LoadImageErrorCode::BadImage:
      return "BadImage";
    case LoadImageErrorCode::UnsupportedVersion:
      return "UnsupportedVersion";
    case LoadImageErrorCode::InvalidMode:
      return "InvalidMode";
    case LoadImageErrorCode::AlreadyLoaded:
      return "AlreadyLoaded";
    case LoadImageErrorCode::AotAssemblyNotFound:
      return "AotAssemblyNotFound";
    case LoadImageErrorCode::InconsistentImage:
      return "InconsistentImage";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "Unknown";
}

bool AssemblyImage::IsValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      return false;
  return true;
}

LoadImageErrorCode AssemblyImage::Parse(std::span<const std::uint8_t> bytes, AssemblyImage& out) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0)
    return LoadImageErrorCode::BadImage;
  if (ReadLe(bytes, 4, 2) != kFormatVersion) return LoadImageErrorCode::UnsupportedVersion;
  size_t nameLength = ReadLe(bytes, 6, 2);
  // kHeaderSize counts the payload length and digest that follow the name, so passing here covers
  // both reads below. With a 4-byte name the image needs at least 32 bytes, and the payload starts
  // at 32.
  if (nameLength == 0 || nameLength > kMaxNameLength || bytes.size() < kHeaderSize + nameLength)
    return LoadImageErrorCode::BadImage;
  std::string name(reinterpret_cast<const char*>(bytes.data()) + 8, nameLength);
  if (!IsValidName(name)) return LoadImageErrorCode::BadImage;
  size_t payloadLength = ReadLe(bytes, 8 + nameLength, 4);
  // The payload must end exactly where the bytes end: a truncated or padded image is damaged.
  if (bytes.size() - (kHeaderSize + nameLength) != payloadLength)
    return LoadImageErrorCode::BadImage;
  auto payload = bytes.subspan(kHeaderSize + nameLength, payloadLength);
  Md5::Digest digest = Md5::Compute(payload);
  if (std::memcmp(digest.data(), bytes.data() + 12 + nameLength, digest.size()) != 0)
    return LoadImageErrorCode::BadImage;
  // Nothing is written to out before this point, so a failed parse leaves it as it was.
  out.name = std::move(name);
  out.payload = payload;
  out.payloadMd5 = Md5::ToHex(digest);
  return LoadImageErrorCode::OK;
}

}  // namespace engine
