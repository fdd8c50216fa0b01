// MD5 digests of byte arrays, file streams and data fed in chunks (so a download can be hashed as
// it arrives), and the digest's text form: 32 lower-case hexadecimal digits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  Md5();
  ~Md5();
  Md5(Md5&& other) noexcept;
  Md5& operator=(Md5&& other) noexcept;
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(const void* data, size_t size);
  void Update(std::span<const std::uint8_t> bytes) { Update(bytes.data(), bytes.size()); }
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  // The digest of everything fed so far; the hasher starts over afterwards.
  Digest Final();
  std::string FinalHex() { return ToHex(Final()); }

  static Digest Compute(std::span<const std::uint8_t> bytes);
  static std::string ComputeHex(std::span<const std::uint8_t> bytes);
  static std::string ComputeHex(std::string_view text);
  // Streams the file; throws the file exceptions of Files.h when it cannot be read.
  static std::string ComputeFileHex(const std::string& path);
  static std::string ToHex(const Digest& digest);

 private:
  void* m_Context;  // EVP_MD_CTX
};

}  // namespace engine
