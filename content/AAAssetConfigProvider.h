// Gives the update manager the packaged asset configuration and keeps the installed content version
// id ("localVersionId.txt", decimal, no line end), which never goes down during a process. It also
// holds this platform's content directory on the content server, set by the version check.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "content/AAAssetConfig.h"

class AAAssetConfigProvider {
 public:
  // Reads the packaged text resource named after streamingFile's file name without extension
  // ("assetconfig.json" → "assetconfig"). A missing resource or a text that is not a valid
  // configuration throws (InvalidOperationException or JsonException) with a message that names the
  // resource and never quotes its text, which holds the signing secret.
  explicit AAAssetConfigProvider(const std::string& streamingFile);

  const AAAssetConfig& Config() const { return m_Config; }
  const std::string& Platform() const { return m_Platform; }
  const std::optional<std::string>& RemoteAssetUrl() const { return m_RemoteAssetUrl; }
  const std::string& RemoteAADir() const { return m_RemoteAADir; }
  const std::string& GameVersion() const { return m_GameVersion; }
  const std::optional<std::string>& AssetVersion() const { return m_AssetVersion; }
  int LocalVersionId() const { return m_LocalVersionId; }

  // Never invoked by the system.
  std::function<void(const std::string&, const std::string&)> OnResetUrl;

  static AAAssetConfig ParseConfig(const std::string& filename, const std::string& gameVersion);

  // Writes the id unless the stored one is greater (an equal id is written again). The file is
  // replaced whole, through "localVersionId.txt.tmp" and a rename.
  void SaveLocalVersionId(int id);
  // RemoteAADir = urlRoot joined with the platform folder.
  void ResetUrl(const std::string& urlRoot);
  void cleanAADir();
  int GetGameVersionNO() const;

  // The installed id as a reader at start sees it: the file's whole text as a decimal integer, or
  // nullopt when there is no file. A text that is not a decimal integer is logged as an error and
  // counts as 0, so the content is checked again.
  static std::optional<int> ReadVersionIdFile(const std::string& path);

 private:
  static AAAssetConfig ParseConfigContent(const std::string& txtContent,
                                          const std::string& gameVersion);
  void ParseLocalVersion();

  AAAssetConfig m_Config;
  std::string m_Platform;
  std::optional<std::string> m_RemoteAssetUrl;
  std::string m_RemoteAADir;
  std::string m_GameVersion;
  std::optional<std::string> m_AssetVersion;
  int m_LocalVersionId = 0;
};
