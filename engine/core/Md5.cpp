/*
 * Wraps an OpenSSL digest context that is fed in pieces and read out as 16 bytes or hexadecimal
 * text. A hasher owns its context alone; moving hands it over and leaves the source null, after
 * which only destruction or assignment is valid. The static helpers each run a temporary hasher
 * through the same Update and Final steps.
 */
#include "engine/core/Md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"

namespace engine {

namespace {
// The class keeps the context as void*, so its header needs no OpenSSL include.
EVP_MD_CTX* Ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }
}  // namespace

Md5::Md5() : m_Context(EVP_MD_CTX_new()) {
  ENGINE_ASSERT(m_Context, "OpenSSL could not allocate a digest context");
  EVP_DigestInit_ex(Ctx(m_Context), EVP_md5(), nullptr);
}

Md5::~Md5() {
  if (m_Context) EVP_MD_CTX_free(Ctx(m_Context));
}

Md5::Md5(Md5&& other) noexcept : m_Context(other.m_Context) { other.m_Context = nullptr; }

Md5& Md5::operator=(Md5&& other) noexcept {
  // Without this check a self-move would free the context and then keep using it.
  if (this != &other) {
    if (m_Context) EVP_MD_CTX_free(Ctx(m_Context));
    m_Context = other.m_Context;
    other.m_Context = nullptr;
  }
  return *this;
}

void Md5::Update(const void* data, size_t size) {
  ENGINE_ASSERT(m_Context, "use of a moved-from hasher");
  // An empty span or view may carry a null pointer, so it is not passed on.
  if (size) EVP_DigestUpdate(Ctx(m_Context), data, size);
}

Md5::Digest Md5::Final() {
  ENGINE_ASSERT(m_Context, "use of a moved-from hasher");
  Digest digest{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(Ctx(m_Context), digest.data(), &len);
  // A finished context takes no more data until it is initialised again; this makes the hasher
  // reusable.
  EVP_DigestInit_ex(Ctx(m_Context), EVP_md5(), nullptr);
  return digest;
}

Md5::Digest Md5::Compute(std::span<const std::uint8_t> bytes) {
  Md5 md5;
  md5.Update(bytes);
  return md5.Final();
}

std::string Md5::ComputeHex(std::span<const std::uint8_t> bytes) { return ToHex(Compute(bytes)); }

std::string Md5::ComputeHex(std::string_view text) {
  Md5 md5;
  md5.Update(text);
  return md5.FinalHex();
}

std::string Md5::ComputeFileHex(const std::string& path) {
  int fd = ::open(File::SystemPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Let the file layer form the platform's exception for the path.
    (void)File::ReadAllBytes(path);
    throw IOException("Reading '" + path + "' failed: " + std::strerror(errno));
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Md5 md5;
  std::vector<std::uint8_t> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so it is simply repeated.
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      int err = errno;
      ::close(fd);
      throw IOException("Reading '" + path + "' failed: " + std::strerror(err));
    }
    if (n == 0) break;
    md5.Update(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return md5.FinalHex();
}

std::string Md5::ToHex(const Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (size_t i = 0; i < digest.size(); ++i) {
    // High half first: byte 0xA7 becomes "a7".
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return out;
}

}  // namespace engine
