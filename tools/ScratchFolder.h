// A uniquely named folder that removes itself, with everything in it, when it goes out of scope.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Exceptions.h"

namespace tools {

class ScratchFolder {
 public:
  // A new folder "PREFIX-XXXXXX" inside `parent` (created when missing).
  ScratchFolder(const std::filesystem::path& parent, const std::string& prefix) {
    std::filesystem::create_directories(parent);
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
      throw engine::IOException("cannot create a folder in '" + parent.string() + "'");
    m_Path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return m_Path; }
  std::string operator/(const std::string& name) const {
    return (std::filesystem::path(m_Path) / name).string();
  }

 private:
  std::string m_Path;
};

}  // namespace tools
