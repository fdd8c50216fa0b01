// Process-wide settings of the asset-bundle loader.
#pragma once

#include <atomic>

namespace engine {

class AssetBundleSettings {
 public:
  // The memory budget of the bundle cache, in KB (0: the loader's default).
  static void SetMemoryBudgetKB(int kilobytes) { s_MemoryBudgetKB = kilobytes; }
  static int MemoryBudgetKB() { return s_MemoryBudgetKB; }

 private:
  static inline std::atomic<int> s_MemoryBudgetKB{0};
};

}  // namespace engine
