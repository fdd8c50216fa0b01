// The engine's managed-assembly image format (the engine has no managed runtime of its own; the
// images stand for compiled assemblies and carry an opaque payload). All integers little-endian:
//   offset 0        4 bytes   magic "GCAI"
//   offset 4        u16       format version (1)
//   offset 6        u16       name length N (1..255)
//   offset 8        N bytes   the assembly's name: ASCII letters, digits, '.', '_', '-'
//   offset 8+N      u32       payload length L
//   offset 12+N     16 bytes  MD5 digest of the payload
//   offset 28+N     L bytes   payload
// and nothing after it. ManagedRuntime validates every field before it keeps an image; the tools
// write images (tools/content_writer/ContentWriter.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Files.h"

namespace engine {

// Result codes of the runtime's loading calls.
enum class LoadImageErrorCode : int {
  OK = 0,
  BadImage = 1,            // not an image: magic, lengths, name or payload digest wrong
  UnsupportedVersion = 2,  // a well-formed header of another format version
  InvalidMode = 3,         // a metadata mode other than consistent (0) or superset (1)
  AlreadyLoaded = 4,       // an assembly (or metadata) of that name is already loaded
  AotAssemblyNotFound =
      5,  // consistent mode: the name is not one of the player's built-in assemblies
  InconsistentImage = 6,  // consistent mode: the payload differs from the built-in assembly's
};

std::string_view LoadImageErrorCodeName(LoadImageErrorCode code);

struct AssemblyImage {
  static constexpr char kMagic[4] = {'G', 'C', 'A', 'I'};
  static constexpr std::uint16_t kFormatVersion = 1;
  static constexpr size_t kMaxNameLength = 255;
  static constexpr size_t kHeaderSize = 28;  // without the name

  std::string name;
  std::span<const std::uint8_t> payload;  // into the parsed bytes
  std::string payloadMd5;                 // text form

  // OK and the fields, or the code that says what is wrong.
  static LoadImageErrorCode Parse(std::span<const std::uint8_t> bytes, AssemblyImage& out);
  static bool IsValidName(std::string_view name);
};

}  // namespace engine
