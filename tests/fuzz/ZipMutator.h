// Mutation that knows the zip format, for targets whose input is a zip file (asset bundles). Most
// mutations change one member of the archive (its bytes through the fuzzer's own mutation, its
// name, its compression, whether it is there at all, a copy of it under another name) and let
// libzip write the archive again with correct sizes and checksums, so the inputs get past the
// archive's own checks to the readers of its members; the others change the archive's bytes as
// they are, which reaches the archive reader itself. Members that are not changed are copied as
// they are stored, not compressed again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

class ZipMutator {
 public:
  // libFuzzer's custom mutator contract: changes data[0, size) within maxSize, returns the size.
  static std::size_t Mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                            unsigned seed);
};

}  // namespace fuzzing
