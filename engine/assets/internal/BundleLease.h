// One load's hold on a bundle that the content-addressing layer opened. The layer counts the holds
// per bundle and unloads a bundle (with the assets made from it) when the last one goes. A hold
// taken before ContentAddressing::Reset releases nothing afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class AssetBundle;
}

namespace engine::internal {

class BundleLease {
 public:
  BundleLease() = default;
  BundleLease(std::string key, std::shared_ptr<AssetBundle> bundle, std::uint64_t generation)
      : m_Key(std::move(key)), m_Bundle(std::move(bundle)), m_Generation(generation) {}
  BundleLease(BundleLease&& other) noexcept { *this = std::move(other); }
  BundleLease& operator=(BundleLease&& other) noexcept;
  BundleLease(const BundleLease&) = delete;
  BundleLease& operator=(const BundleLease&) = delete;
  ~BundleLease() { Release(); }

  const std::shared_ptr<AssetBundle>& Bundle() const { return m_Bundle; }
  explicit operator bool() const { return m_Bundle != nullptr; }
  void Release();

 private:
  std::string m_Key;
  std::shared_ptr<AssetBundle> m_Bundle;
  std::uint64_t m_Generation = 0;
};

}  // namespace engine::internal
