// A fresh temporary folder, removed with everything in it when the object goes. Shared by the
// tests, the tools' process helpers and the benchmarks; it needs nothing but the standard library.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace tools {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      m_Path = (base / ("gc-test-" + std::to_string(rd()))).string();
      if (std::filesystem::create_directory(m_Path)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_Path; }
  std::string operator/(const std::string& rel) const { return m_Path + "/" + rel; }

 private:
  std::string m_Path;
};

}  // namespace tools
