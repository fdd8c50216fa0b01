// The version configuration of a content version: every bundle with its MD5, size and install-time
// index, plus MD5 and size of the script bundle, the managed-code bundle and the catalog, and the
// size of the settings file (which has no MD5). The bundle table keeps the file's member order.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/OrderedMap.h"

class AABundleInfo {
 public:
  std::optional<std::string> HashCode;  // MD5 text of the bundle file
  int Size = 0;
  int InstallTimeIndex = 0;  // 0: shipped in the package; n > 0: fast-follow pack n

  void SetBundleName(std::string name) { m_BundleName = std::move(name); }
  const std::optional<std::string>& GetBundleName() const { return m_BundleName; }
  // "{0}.bundle" with the name (".bundle" while no name was set).
  std::string GetBundleFileName() const;

  static void DescribeFields(engine::FieldTable<AABundleInfo>& f);

 private:
  // Not part of the JSON: the bundle table's key carries it.
  std::optional<std::string> m_BundleName;
};

class AAVersionConfig {
 public:
  engine::OrderedMap<AABundleInfo> Bundles;
  std::string LuaFileMd5;
  int LuaScriptFileSize = 0;
  int AddressableCatalogFileSize = 0;
  std::optional<std::string> AddressableCatalogMd5;
  int AddressableSettingsFileSize = 0;
  std::string CSharpFileMd5;
  int CSharpFileSize = 0;

  static void DescribeFields(engine::FieldTable<AAVersionConfig>& f);
};
