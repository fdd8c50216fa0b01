// "jar:file://PATH!/ENTRY" URLs: an entry inside a zip file (the application package), behind the
// web-request interface as on a phone. The entry is read when the transfer starts and delivered in
// slices on the client's polls; status 200 and the entry's size as the content length. A missing
// archive or entry fails with the client's "File not found", a damaged one with "Cannot read file".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ZipArchive.h"
#include "engine/net/SchemeHandler.h"

namespace engine {

struct JarLocation {
  std::string archivePath;
  std::string entry;
};

// "jar:file://PATH!/ENTRY" → (PATH, ENTRY); nullopt for any other text.
std::optional<JarLocation> ParseJarUrl(std::string_view url);

class JarTransfer;

class JarSchemeHandler final : public SchemeHandler {
 public:
  static constexpr size_t kSliceSize = 256 * 1024;

  JarSchemeHandler() = default;
  ~JarSchemeHandler() override;

  std::unique_ptr<Transfer> Start(const TransferRequest& request, TransferSink& sink) override;
  bool Poll() override;

 private:
  friend class JarTransfer;
  std::shared_ptr<ZipArchive> ArchiveFor(const std::string& path);

  std::vector<JarTransfer*> m_Transfers;
  std::map<std::string, std::shared_ptr<ZipArchive>> m_Archives;
};

}  // namespace engine
