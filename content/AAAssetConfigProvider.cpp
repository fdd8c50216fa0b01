/*
 * Loads the packaged configuration in the constructor, then settles the installed content version
 * against the id file. Without a file the packaged id is saved as the installed one; otherwise the
 * stored id stands, even when lower, and cleanAADir uses that difference to empty outdated content
 * folders. SaveLocalVersionId is the one method here that writes the file.
 */
#include "content/AAAssetConfigProvider.h"

#include "content/AAPath.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"

using namespace engine;

AAAssetConfigProvider::AAAssetConfigProvider(const std::string& streamingFile) {
  m_RemoteAADir = "";
  m_Platform = "Android";
  m_GameVersion = Application::Version();
  std::string resource = Path::GetFileNameWithoutExtension(streamingFile);
  std::optional<std::string> text = Resources::LoadText(resource);
  if (!text)
    throw InvalidOperationException("the packaged resource \"" + resource + "\" is missing");
  try {
    m_Config = ParseConfigContent(*text, m_GameVersion);
  } catch (const JsonException& e) {
    throw JsonException("the packaged resource \"" + resource +
                        "\" is not a valid configuration: " + e.what());
  }
  // Runs last because a first start takes the id to save from m_Config.
  ParseLocalVersion();
}

AAAssetConfig AAAssetConfigProvider::ParseConfigContent(const std::string& txtContent,
                                                        const std::string&) {
  return ParseRecord<AAAssetConfig>(txtContent);
}

AAAssetConfig AAAssetConfigProvider::ParseConfig(const std::string& filename,
                                                 const std::string& gameVersion) {
  return ParseConfigContent(File::ReadAllText(filename), gameVersion);
}

std::optional<int> AAAssetConfigProvider::ReadVersionIdFile(const std::string& path) {
  if (!File::Exists(path)) return std::nullopt;
  std::optional<int> id = ParseInt32(File::ReadAllText(path));
  if (!id) {
    Log::Error("[AAAssetConfigProvider] " + path +
               " does not hold a decimal integer; the installed version counts as 0");
    // Zero differs from the nullopt of a missing file: ParseLocalVersion keeps 0, whereas nullopt
    // makes it save the packaged id.
    return 0;
  }
  return id;
}

void AAAssetConfigProvider::ParseLocalVersion() {
  std::optional<int> stored = ReadVersionIdFile(AAPath::LocalVersionIdFile());
  if (!stored) {
    SaveLocalVersionId(m_Config.VersionId);
    return;
  }
  m_LocalVersionId = *stored;
}

void AAAssetConfigProvider::SaveLocalVersionId(int id) {
  if (m_LocalVersionId > id) return;
  if (!Directory::Exists(AAPath::AAAssetRoot())) Directory::CreateDirectory(AAPath::AAAssetRoot());
  File::WriteAllTextAtomic(AAPath::LocalVersionIdFile(), std::to_string(id));
  // Set after the write, so if writing throws, memory keeps the earlier id.
  m_LocalVersionId = id;
}

void AAAssetConfigProvider::ResetUrl(const std::string& urlRoot) {
  m_RemoteAADir = Path::Combine(urlRoot, m_Platform);
}

// With 5 installed and 8 packaged, both folders are deleted and recreated; with 8 and 8, as after
// a first start, nothing happens. The installed id is not changed here, so a repeated call empties
// the folders again until an id of at least the packaged one is saved.
void AAAssetConfigProvider::cleanAADir() {
  if (m_LocalVersionId >= m_Config.VersionId) return;
  const std::string root = AAPath::AAAssetRoot();
  for (const char* dir : {"aa", "aatemp"}) {
    std::string path = Path::Combine(root, dir);
    if (Directory::Exists(path)) Directory::Delete(path, true);
  }
  for (const char* dir : {"aa", "aatemp", "aatemp/bundles", "aa/bundles"})
    Directory::CreateDirectory(Path::Combine(root, dir));
}

int AAAssetConfigProvider::GetGameVersionNO() const { return m_Config.VersionId; }
