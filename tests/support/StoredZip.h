// Zip files written byte by byte, for the readers' tests: stored (uncompressed) entries, each with
// the uncompressed size it declares, which may differ from the bytes it holds, in 64-bit fields
// where the size needs them. No zip library writes such archives; damaged or hostile ones do.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Files.h"

namespace testing_support {

struct StoredZipEntry {
  std::string name;
  std::string bytes;
  std::uint64_t declaredSize;
};

inline std::uint32_t ZipCrc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline engine::Bytes StoredZip(const std::vector<StoredZipEntry>& entries) {
  engine::Bytes out;
  engine::Bytes directory;
  auto put = [](engine::Bytes& to, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  auto text = [](engine::Bytes& to, const std::string& s) {
    to.insert(to.end(), s.begin(), s.end());
  };
  for (const StoredZipEntry& e : entries) {
    const bool wide = e.declaredSize >= std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t crc = ZipCrc32(e.bytes);
    // The ZIP64 extra field: the uncompressed size, then the stored size.
    engine::Bytes extra;
    if (wide) {
      put(extra, 0x0001, 2);
      put(extra, 16, 2);
      put(extra, e.declaredSize, 8);
      put(extra, e.bytes.size(), 8);
    }
    const std::uint64_t offset = out.size();
    const std::uint32_t small = wide ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.declaredSize);
    const std::uint32_t stored = wide ? 0xFFFFFFFFu : static_cast<std::uint32_t>(e.bytes.size());
    put(out, 0x04034b50, 4);
    put(out, wide ? 45 : 20, 2);  // version needed
    put(out, 0, 2);               // flags
    put(out, 0, 2);               // stored
    put(out, 0, 4);               // time and date
    put(out, crc, 4);
    put(out, stored, 4);
    put(out, small, 4);
    put(out, e.name.size(), 2);
    put(out, extra.size(), 2);
    text(out, e.name);
    out.insert(out.end(), extra.begin(), extra.end());
    text(out, e.bytes);

    put(directory, 0x02014b50, 4);
    put(directory, 45, 2);              // made by
    put(directory, wide ? 45 : 20, 2);  // version needed
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0, 4);
    put(directory, crc, 4);
    put(directory, stored, 4);
    put(directory, small, 4);
    put(directory, e.name.size(), 2);
    put(directory, extra.size(), 2);
    put(directory, 0, 2);  // comment length
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, 0, 4);  // external attributes
    put(directory, offset, 4);
    text(directory, e.name);
    directory.insert(directory.end(), extra.begin(), extra.end());
  }
  const std::uint64_t directoryOffset = out.size();
  out.insert(out.end(), directory.begin(), directory.end());
  put(out, 0x06054b50, 4);
  put(out, 0, 2);
  put(out, 0, 2);
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, directory.size(), 4);
  put(out, directoryOffset, 4);
  put(out, 0, 2);
  return out;
}

}  // namespace testing_support
