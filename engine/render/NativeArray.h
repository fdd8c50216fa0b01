// A byte buffer that is zero-filled when made and freed explicitly (Dispose), as native arrays are
// on the platform. A GPU read-back that writes into the buffer shares its storage: disposing the
// array while the read-back is in flight frees the storage when the read-back completes, so the
// write never reaches freed memory. Move-only; main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class NativeByteArray {
 public:
  NativeByteArray() = default;
  explicit NativeByteArray(size_t length)
      : m_Storage(std::make_shared<std::vector<std::uint8_t>>(length, std::uint8_t{0})) {}
  NativeByteArray(NativeByteArray&&) noexcept = default;
  NativeByteArray& operator=(NativeByteArray&&) noexcept = default;
  NativeByteArray(const NativeByteArray&) = delete;
  NativeByteArray& operator=(const NativeByteArray&) = delete;

  bool IsCreated() const { return m_Storage != nullptr; }
  size_t Length() const { return m_Storage ? m_Storage->size() : 0; }
  std::span<std::uint8_t> AsSpan() {
    return m_Storage ? std::span<std::uint8_t>(*m_Storage) : std::span<std::uint8_t>();
  }
  std::span<const std::uint8_t> AsSpan() const {
    return m_Storage ? std::span<const std::uint8_t>(*m_Storage) : std::span<const std::uint8_t>();
  }
  // Gives up this array's hold on the storage (freed now, or when a pending read-back ends).
  void Dispose() { m_Storage.reset(); }

  // The storage a read-back keeps while it writes.
  const std::shared_ptr<std::vector<std::uint8_t>>& SharedStorage() const { return m_Storage; }

 private:
  std::shared_ptr<std::vector<std::uint8_t>> m_Storage;
};

}  // namespace engine
