// Damages one entry of a zip file in place (an application package, a bundle): every byte of the
// entry's stored data is inverted, so reading it fails its checksum or its decompression while
// the archive itself still opens.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/Files.h"

namespace testing_support {

inline void DamageZipEntry(const std::string& zipPath, const std::string& entry) {
  engine::Bytes bytes = engine::File::ReadAllBytes(zipPath);
  auto u16 = [&](size_t at) { return static_cast<size_t>(bytes[at] | bytes[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // Local file headers: signature, ..., compressed size at 18, name length at 26, extra length at
  // 28, the name at 30, then the extra field and the data.
  for (size_t at = 0; at + 30 <= bytes.size(); ++at) {
    if (bytes[at] != 'P' || bytes[at + 1] != 'K' || bytes[at + 2] != 3 || bytes[at + 3] != 4)
      continue;
    const size_t nameLength = u16(at + 26);
    if (at + 30 + nameLength > bytes.size() ||
        std::string(bytes.begin() + at + 30, bytes.begin() + at + 30 + nameLength) != entry)
      continue;
    const size_t data = at + 30 + nameLength + u16(at + 28);
    const size_t size = u32(at + 18);
    if (size == 0 || data + size > bytes.size())
      throw std::runtime_error("the entry '" + entry + "' has no stored data to damage");
    for (size_t i = data; i < data + size; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
    engine::File::WriteAllBytes(zipPath, bytes);
    return;
  }
  throw std::runtime_error("'" + zipPath + "' has no entry '" + entry + "'");
}

}  // namespace testing_support
