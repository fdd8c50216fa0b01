#include "tests/fuzz/ZipMutator.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"

namespace fuzzing {

namespace {

constexpr std::size_t kMaxMember = 1 << 16;

std::optional<std::vector<std::uint8_t>> ReadMember(zip_t* archive, zip_uint64_t index) {
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[4096];
  zip_int64_t n = 0;
  while ((n = zip_fread(file, buffer, sizeof buffer)) > 0 && bytes.size() < kMaxMember)
    bytes.insert(bytes.end(), buffer, buffer + n);
  zip_fclose(file);
  if (n < 0) return std::nullopt;
  return bytes;
}

// The quoted strings of a member's text (a manifest's asset and entry names), as names to give
// other members.
void AddQuotedStrings(const std::vector<std::uint8_t>& bytes, std::vector<std::string>& names) {
  std::string text(bytes.begin(), bytes.end());
  for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
    size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    if (end > at + 1 && end - at < 64) names.push_back(text.substr(at + 1, end - at - 1));
    at = end;
  }
}

// The fuzzer's own mutation of a member's bytes, allowed to grow to twice its size.
void MutateBytes(std::vector<std::uint8_t>& bytes, std::mt19937& rng) {
  size_t size = bytes.size();
  bytes.resize(std::max<size_t>(64, 2 * size));
  if (size == 0) bytes[size++] = static_cast<std::uint8_t>(rng());
  bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
}

// Changes one member; false when libzip refuses the change. New bytes of a member go to `kept`.
bool ChangeMember(zip_t* archive, std::mt19937& rng, std::vector<std::uint8_t>& kept) {
  auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count <= 0) return false;
  std::vector<std::string> names;
  zip_int64_t manifest = zip_name_locate(archive, "bundle.json", 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0))
      names.emplace_back(name);
  if (manifest >= 0)
    if (auto bytes = ReadMember(archive, static_cast<zip_uint64_t>(manifest)))
      AddQuotedStrings(*bytes, names);
  if (names.empty()) return false;

  // The manifest is the first thing every reader reads: it is changed most often.
  zip_uint64_t target = static_cast<zip_uint64_t>(
      manifest >= 0 && pick(2) == 0 ? manifest : static_cast<zip_int64_t>(pick(count)));
  const std::string& name = names[pick(names.size())];
  switch (pick(8)) {
    case 0:
      return zip_file_rename(archive, target, name.c_str(), 0) == 0;
    case 1:
      return zip_delete(archive, target) == 0;
    case 2: {
      zip_stat_t st;
      if (zip_stat_index(archive, target, 0, &st) != 0) return false;
      bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
      return zip_set_file_compression(archive, target, stored ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) ==
             0;
    }
    default: {
      auto bytes =
          ReadMember(archive, pick(4) == 0 ? static_cast<zip_uint64_t>(pick(count)) : target);
      if (!bytes) return false;
      bool copy = pick(4) == 0;
      if (!copy || pick(2) == 0) MutateBytes(*bytes, rng);
      // The archive reads the bytes when it is written: they stay with the caller until then.
      kept = std::move(*bytes);
      zip_source_t* source = zip_source_buffer(archive, kept.data(), kept.size(), 0);
      if (!source) return false;
      zip_int64_t index = copy ? zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE)
                               : (zip_file_replace(archive, target, source, 0) == 0
                                      ? static_cast<zip_int64_t>(target)
                                      : -1);
      if (index < 0) {
        zip_source_free(source);
        return false;
      }
      // Most rewritten members are stored: compressing is the slowest part of a mutation.
      return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                      pick(4) == 0 ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) == 0;
    }
  }
}

// The archive with one member changed; empty when that is not possible.
std::vector<std::uint8_t> MutateArchive(const std::uint8_t* data, std::size_t size,
                                        std::mt19937& rng) {
  if (size == 0) return {};
  // A copy that the source owns: writing the archive back may reuse and free its first buffer.
  void* copy = std::malloc(size);
  if (!copy) return {};
  std::memcpy(copy, data, size);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(copy, size, 1, &error);
  zip_t* archive = source ? zip_open_from_source(source, 0, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (source)
      zip_source_free(source);
    else
      std::free(copy);
    return {};
  }
  // The source outlives the archive: the written archive is read from it after the close.
  zip_source_keep(source);
  std::vector<std::uint8_t> kept;
  std::vector<std::uint8_t> out;
  if (!ChangeMember(archive, rng, kept) || zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(source);
    return {};
  }
  zip_stat_t st;
  if (zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      zip_source_open(source) == 0) {
    out.resize(st.size);
    if (zip_source_read(source, out.data(), st.size) != static_cast<zip_int64_t>(st.size))
      out.clear();
    zip_source_close(source);
  }
  zip_source_free(source);
  return out;
}

}  // namespace

std::size_t ZipMutator::Mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                               unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> mutated;
  if (rng() % 5 != 0) mutated = MutateArchive(data, size, rng);
  if (mutated.empty() || mutated.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, mutated.data(), mutated.size());
  return mutated.size();
}

}  // namespace fuzzing
