// Where every content file lives in each of its four places: inside the application package (S, a
// "jar:file://" URL), installed under the persistent data folder (R/aa), in the temporary download
// folder (R/aatemp) and on the content server (names with a "{0}" placeholder for the platform's
// content directory). R is "uasset" in the persistent data folder, D the debug folder "vd". Paths
// are joined with the platform join and never normalised.
//
// The table is computed from the running engine's persistent data path and data path on first use
// (and again if those change, as they do between tests).
#pragma once

#include <string>

class AAPath {
 public:
  static const std::string& StreamingAssetsPath();
  static const std::string& Platform();
  static const std::string& PackageSettingsFile();
  static const std::string& AAAssetRoot();
  static const std::string& AAAssetDebugRoot();
  static const std::string& AAEngineCache();
  static const std::string& AATempDir();
  static const std::string& AALocalDir();

  static const std::string& AACatalogName();
  static const std::string& AAAssetConfigName();
  static const std::string& AAVersionConfigName();
  static const std::string& AAVersionConfigBaseName();
  static const std::string& AALuaScriptName();
  static const std::string& AASettingsName();
  static const std::string& CSharpBundleName();
  static const std::string& AALanguageManifestName();

  static const std::string& AABundleStreamingDir();
  static const std::string& AABundleTempDir();
  static const std::string& AABundleLocalDir();
  static const std::string& AABundleRemoteDir();
  static const std::string& AAAssetConfigResourcesFile();

  static const std::string& AAVersionConfigStreamingFile();
  static const std::string& AAVersionConfigTempFile();
  static const std::string& AAVersionConfigLocalFile();
  static const std::string& AAVersionConfigBaseFile();
  static const std::string& AAVersionConfigRemoteFile();
  static const std::string& AASettingsStreamingFile();
  static const std::string& AASettingsTempFile();
  static const std::string& AASettingsLocalFile();
  static const std::string& AASettingsRemoteFile();
  static const std::string& AACatalogStreamingFile();
  static const std::string& AACatalogTempFile();
  static const std::string& AACatalogLocalFile();
  static const std::string& AACatalogRemoteFile();
  static const std::string& LuaScriptStreamingFile();
  static const std::string& LuaScriptTempFile();
  static const std::string& LuaScriptLocalFile();
  static const std::string& LuaScriptRemoteFile();
  static const std::string& LanguageManifestStreamingFile();
  static const std::string& LanguageManifestTempFile();
  static const std::string& LanguageManifestLocalFile();
  static const std::string& LanguageManifestRemoteFile();
  static const std::string& CSharpBundleStreamingFile();
  static const std::string& CSharpBundleTempFile();
  static const std::string& CSharpBundleLocalFile();
  static const std::string& CSharpBundleRemoteFile();

  static const std::string& LuaScriptDebugFile();
  static const std::string& LocalVersionIdFile();
};
