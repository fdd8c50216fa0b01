#include "content/AAPath.h"

#include <mutex>

#include "engine/core/Application.h"
#include "engine/core/Files.h"

using engine::Path;

namespace {

struct PathTable {
  std::string persistentDataPath;
  std::string dataPath;
  std::string StreamingAssetsPath;
  std::string Platform;
  std::string PackageSettingsFile;
  std::string AAAssetRoot;
  std::string AAAssetDebugRoot;
  std::string AAEngineCache;
  std::string AATempDir;
  std::string AALocalDir;
  std::string AACatalogName;
  std::string AAAssetConfigName;
  std::string AAVersionConfigName;
  std::string AAVersionConfigBaseName;
  std::string AALuaScriptName;
  std::string AASettingsName;
  std::string CSharpBundleName;
  std::string AALanguageManifestName;
  std::string AABundleStreamingDir;
  std::string AABundleTempDir;
  std::string AABundleLocalDir;
  std::string AABundleRemoteDir;
  std::string AAAssetConfigResourcesFile;
  std::string AAVersionConfigStreamingFile;
  std::string AAVersionConfigTempFile;
  std::string AAVersionConfigLocalFile;
  std::string AAVersionConfigBaseFile;
  std::string AAVersionConfigRemoteFile;
  std::string AASettingsStreamingFile;
  std::string AASettingsTempFile;
  std::string AASettingsLocalFile;
  std::string AASettingsRemoteFile;
  std::string AACatalogStreamingFile;
  std::string AACatalogTempFile;
  std::string AACatalogLocalFile;
  std::string AACatalogRemoteFile;
  std::string LuaScriptStreamingFile;
  std::string LuaScriptTempFile;
  std::string LuaScriptLocalFile;
  std::string LuaScriptRemoteFile;
  std::string LanguageManifestStreamingFile;
  std::string LanguageManifestTempFile;
  std::string LanguageManifestLocalFile;
  std::string LanguageManifestRemoteFile;
  std::string CSharpBundleStreamingFile;
  std::string CSharpBundleTempFile;
  std::string CSharpBundleLocalFile;
  std::string CSharpBundleRemoteFile;
  std::string LuaScriptDebugFile;
  std::string LocalVersionIdFile;
};

PathTable Build(const std::string& P, const std::string& dataPath) {
  PathTable t;
  t.persistentDataPath = P;
  t.dataPath = dataPath;
  const std::string S = "jar:file://" + dataPath + "!/assets";
  t.StreamingAssetsPath = S;
  t.Platform = "Android";
  t.PackageSettingsFile = "PackageSettings";
  const std::string R = Path::Combine(P, "uasset");
  t.AAAssetRoot = R;
  const std::string D = Path::Combine(P, "vd");
  t.AAAssetDebugRoot = D;
  t.AAEngineCache = Path::Combine(R, "aacache");
  t.AATempDir = Path::Combine(R, "aatemp");
  t.AALocalDir = Path::Combine(R, "aa");

  t.AACatalogName = "catalog.bundle";
  t.AAAssetConfigName = "assetconfig.json";
  t.AAVersionConfigName = "versionconfig.json";
  t.AAVersionConfigBaseName = "versionconfig_base.json";
  t.AALuaScriptName = "gamelogic.script.bundle";
  t.AASettingsName = "settings.json";
  t.CSharpBundleName = "csharpdll.bundle";
  t.AALanguageManifestName = "asset_language_manifest.json";

  t.AABundleStreamingDir = Path::Combine(S, "aa/bundles");
  t.AABundleTempDir = Path::Combine(R, "aatemp/bundles");
  t.AABundleLocalDir = Path::Combine(R, "aa/bundles");
  t.AABundleRemoteDir = Path::Combine("{0}", "bundles");
  t.AAAssetConfigResourcesFile = t.AAAssetConfigName;

  auto inAa = [&](const std::string& root, const std::string& name) {
    return Path::Combine(root, "aa/" + name);
  };
  auto inTemp = [&](const std::string& name) { return Path::Combine(R, "aatemp/" + name); };
  auto remote = [](const std::string& name) { return Path::Combine("{0}", name); };

  t.AAVersionConfigStreamingFile = inAa(S, t.AAVersionConfigName);
  t.AAVersionConfigTempFile = inTemp(t.AAVersionConfigName);
  t.AAVersionConfigLocalFile = inAa(R, t.AAVersionConfigName);
  t.AAVersionConfigBaseFile = inAa(R, t.AAVersionConfigBaseName);
  t.AAVersionConfigRemoteFile = remote(t.AAVersionConfigName);
  t.AASettingsStreamingFile = inAa(S, t.AASettingsName);
  t.AASettingsTempFile = inTemp(t.AASettingsName);
  t.AASettingsLocalFile = inAa(R, t.AASettingsName);
  t.AASettingsRemoteFile = remote(t.AASettingsName);
  t.AACatalogStreamingFile = inAa(S, t.AACatalogName);
  t.AACatalogTempFile = inTemp(t.AACatalogName);
  t.AACatalogLocalFile = inAa(R, t.AACatalogName);
  t.AACatalogRemoteFile = remote(t.AACatalogName);
  // The script bundle, the language manifest and the managed-code bundle sit at the package root.
  t.LuaScriptStreamingFile = Path::Combine(S, t.AALuaScriptName);
  t.LuaScriptTempFile = inTemp(t.AALuaScriptName);
  t.LuaScriptLocalFile = inAa(R, t.AALuaScriptName);
  t.LuaScriptRemoteFile = remote(t.AALuaScriptName);
  t.LanguageManifestStreamingFile = Path::Combine(S, t.AALanguageManifestName);
  t.LanguageManifestTempFile = inTemp(t.AALanguageManifestName);
  t.LanguageManifestLocalFile = inAa(R, t.AALanguageManifestName);
  t.LanguageManifestRemoteFile = remote(t.AALanguageManifestName);
  t.CSharpBundleStreamingFile = Path::Combine(S, t.CSharpBundleName);
  t.CSharpBundleTempFile = inTemp(t.CSharpBundleName);
  t.CSharpBundleLocalFile = inAa(R, t.CSharpBundleName);
  t.CSharpBundleRemoteFile = remote(t.CSharpBundleName);

  t.LuaScriptDebugFile = Path::Combine(D, t.AALuaScriptName);
  t.LocalVersionIdFile = Path::Combine(R, "localVersionId.txt");
  return t;
}

const PathTable& Current() {
  static std::mutex s_Mutex;
  static PathTable s_Table;
  static bool s_Built = false;
  const std::string& P = engine::Application::PersistentDataPath();
  const std::string& dataPath = engine::Application::DataPath();
  std::lock_guard lock(s_Mutex);
  if (!s_Built || s_Table.persistentDataPath != P || s_Table.dataPath != dataPath) {
    s_Table = Build(P, dataPath);
    s_Built = true;
  }
  return s_Table;
}

}  // namespace

const std::string& AAPath::StreamingAssetsPath() { return Current().StreamingAssetsPath; }
const std::string& AAPath::Platform() { return Current().Platform; }
const std::string& AAPath::PackageSettingsFile() { return Current().PackageSettingsFile; }
const std::string& AAPath::AAAssetRoot() { return Current().AAAssetRoot; }
const std::string& AAPath::AAAssetDebugRoot() { return Current().AAAssetDebugRoot; }
const std::string& AAPath::AAEngineCache() { return Current().AAEngineCache; }
const std::string& AAPath::AATempDir() { return Current().AATempDir; }
const std::string& AAPath::AALocalDir() { return Current().AALocalDir; }
const std::string& AAPath::AACatalogName() { return Current().AACatalogName; }
const std::string& AAPath::AAAssetConfigName() { return Current().AAAssetConfigName; }
const std::string& AAPath::AAVersionConfigName() { return Current().AAVersionConfigName; }
const std::string& AAPath::AAVersionConfigBaseName() { return Current().AAVersionConfigBaseName; }
const std::string& AAPath::AALuaScriptName() { return Current().AALuaScriptName; }
const std::string& AAPath::AASettingsName() { return Current().AASettingsName; }
const std::string& AAPath::CSharpBundleName() { return Current().CSharpBundleName; }
const std::string& AAPath::AALanguageManifestName() { return Current().AALanguageManifestName; }
const std::string& AAPath::AABundleStreamingDir() { return Current().AABundleStreamingDir; }
const std::string& AAPath::AABundleTempDir() { return Current().AABundleTempDir; }
const std::string& AAPath::AABundleLocalDir() { return Current().AABundleLocalDir; }
const std::string& AAPath::AABundleRemoteDir() { return Current().AABundleRemoteDir; }
const std::string& AAPath::AAAssetConfigResourcesFile() {
  return Current().AAAssetConfigResourcesFile;
}
const std::string& AAPath::AAVersionConfigStreamingFile() {
  return Current().AAVersionConfigStreamingFile;
}
const std::string& AAPath::AAVersionConfigTempFile() { return Current().AAVersionConfigTempFile; }
const std::string& AAPath::AAVersionConfigLocalFile() { return Current().AAVersionConfigLocalFile; }
const std::string& AAPath::AAVersionConfigBaseFile() { return Current().AAVersionConfigBaseFile; }
const std::string& AAPath::AAVersionConfigRemoteFile() {
  return Current().AAVersionConfigRemoteFile;
}
const std::string& AAPath::AASettingsStreamingFile() { return Current().AASettingsStreamingFile; }
const std::string& AAPath::AASettingsTempFile() { return Current().AASettingsTempFile; }
const std::string& AAPath::AASettingsLocalFile() { return Current().AASettingsLocalFile; }
const std::string& AAPath::AASettingsRemoteFile() { return Current().AASettingsRemoteFile; }
const std::string& AAPath::AACatalogStreamingFile() { return Current().AACatalogStreamingFile; }
const std::string& AAPath::AACatalogTempFile() { return Current().AACatalogTempFile; }
const std::string& AAPath::AACatalogLocalFile() { return Current().AACatalogLocalFile; }
const std::string& AAPath::AACatalogRemoteFile() { return Current().AACatalogRemoteFile; }
const std::string& AAPath::LuaScriptStreamingFile() { return Current().LuaScriptStreamingFile; }
const std::string& AAPath::LuaScriptTempFile() { return Current().LuaScriptTempFile; }
const std::string& AAPath::LuaScriptLocalFile() { return Current().LuaScriptLocalFile; }
const std::string& AAPath::LuaScriptRemoteFile() { return Current().LuaScriptRemoteFile; }
const std::string& AAPath::LanguageManifestStreamingFile() {
  return Current().LanguageManifestStreamingFile;
}
const std::string& AAPath::LanguageManifestTempFile() { return Current().LanguageManifestTempFile; }
const std::string& AAPath::LanguageManifestLocalFile() {
  return Current().LanguageManifestLocalFile;
}
const std::string& AAPath::LanguageManifestRemoteFile() {
  return Current().LanguageManifestRemoteFile;
}
const std::string& AAPath::CSharpBundleStreamingFile() {
  return Current().CSharpBundleStreamingFile;
}
const std::string& AAPath::CSharpBundleTempFile() { return Current().CSharpBundleTempFile; }
const std::string& AAPath::CSharpBundleLocalFile() { return Current().CSharpBundleLocalFile; }
const std::string& AAPath::CSharpBundleRemoteFile() { return Current().CSharpBundleRemoteFile; }
const std::string& AAPath::LuaScriptDebugFile() { return Current().LuaScriptDebugFile; }
const std::string& AAPath::LocalVersionIdFile() { return Current().LocalVersionIdFile; }
