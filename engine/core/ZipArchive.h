// Read access to a zip file (the application package, asset bundles). Entries are read whole; the
// archive may be read from several threads (calls are serialised).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"

namespace engine {

class ZipArchive {
 public:
  // Throws FileNotFoundException for a missing file and IOException for one that is not a zip.
  static std::unique_ptr<ZipArchive> Open(const std::string& path);
  // A zip held in memory (a bundle stored inside the package); `name` stands for the path in
  // messages. Throws IOException for bytes that are not a zip.
  static std::unique_ptr<ZipArchive> OpenFromBytes(Bytes bytes, std::string name);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  const std::string& Path() const { return m_Path; }
  bool Contains(const std::string& entry) const;
  // The entry's bytes; nullopt when there is no such entry. Throws IOException on a damaged entry.
  std::optional<Bytes> Read(const std::string& entry) const;
  std::optional<std::int64_t> Size(const std::string& entry) const;
  // Entry names in archive order (folders included, ending in "/").
  std::vector<std::string> Entries() const;

 private:
  ZipArchive(std::string path, void* archive) : m_Path(std::move(path)), m_Archive(archive) {}
  std::string m_Path;
  void* m_Archive;  // zip_t
  Bytes m_Memory;   // the archive's bytes when it was opened from memory
  mutable std::mutex m_Mutex;
};

// Writes a zip file from named entries (tools and tests build packages and bundles with it).
class ZipWriter {
 public:
  void Add(std::string entry, Bytes bytes) {
    m_Entries.emplace_back(std::move(entry), std::move(bytes));
  }
  void Add(std::string entry, std::string_view text) {
    Add(std::move(entry), Bytes(text.begin(), text.end()));
  }
  // Entries in the order added; `compress` false stores them.
  void Write(const std::string& path, bool compress = true) const;

 private:
  std::vector<std::pair<std::string, Bytes>> m_Entries;
};

}  // namespace engine
