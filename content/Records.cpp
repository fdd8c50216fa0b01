// Field tables of the content records: JSON keys are the field names.
#include "boot/AssetConfigFields.h"
#include "content/AAAssetConfig.h"
#include "content/AAVersionConfig.h"
#include "content/GameRecords.h"
#include "content/MainVersionConfig.h"

using engine::FieldTable;
using engine::Json;
using GameAOT::AssetConfigText;

// Text members registered through AssetConfigText use the helper shared with the bootstrap; the
// others go straight to Field. The keys are literals, so renaming a member leaves the JSON alone,
// while changing a literal stops existing files from matching.
void AAAssetConfig::DescribeFields(FieldTable<AAAssetConfig>& f) {
  AssetConfigText(f, "AssetServerUrl", &AAAssetConfig::AssetServerUrl);
  AssetConfigText(f, "AutoUrl", &AAAssetConfig::AutoUrl);
  AssetConfigText(f, "PhoneIdUrl", &AAAssetConfig::PhoneIdUrl);
  AssetConfigText(f, "CustomUrl", &AAAssetConfig::CustomUrl);
  AssetConfigText(f, "AssetVersionUrl", &AAAssetConfig::AssetVersionUrl);
  AssetConfigText(f, "GameVersionUrl", &AAAssetConfig::GameVersionUrl);
  AssetConfigText(f, "PlatformId", &AAAssetConfig::PlatformId);
  AssetConfigText(f, "UploadUrl", &AAAssetConfig::UploadUrl);
  f.Field("VersionId", &AAAssetConfig::VersionId);
  f.Field("CenterSecret", &AAAssetConfig::CenterSecret);
  f.Field("OpenDevelopment", &AAAssetConfig::OpenDevelopment);
  f.Field("OpenScriptDebug", &AAAssetConfig::OpenScriptDebug);
  f.Field("OpenDeepProfilingSupport", &AAAssetConfig::OpenDeepProfilingSupport);
  f.Field("OpenHotUpdate", &AAAssetConfig::OpenHotUpdate);
  f.Field("OpenResetAddressableInternalId", &AAAssetConfig::OpenResetAddressableInternalId);
  f.Field("UploadShare", &AAAssetConfig::UploadShare);
  f.Field("GenerateCommonGroup", &AAAssetConfig::GenerateCommonGroup);
  f.Field("CommonGroupDuplicate", &AAAssetConfig::CommonGroupDuplicate);
  f.Field("OpenSmallPacket", &AAAssetConfig::OpenSmallPacket);
  f.Field("BuildAAB", &AAAssetConfig::BuildAAB);
  f.Field("CleanBuildCache", &AAAssetConfig::CleanBuildCache);
  f.Field("CleanAddressableCache", &AAAssetConfig::CleanAddressableCache);
  f.Field("ExportProject", &AAAssetConfig::ExportProject);
  f.Field("TestBootstrap", &AAAssetConfig::TestBootstrap);
  AssetConfigText(f, "Language", &AAAssetConfig::Language);
  f.Field("BuildLocalExper", &AAAssetConfig::BuildLocalExper);
  AssetConfigText(f, "TDAppId", &AAAssetConfig::TDAppId);
  AssetConfigText(f, "TDServerUrl", &AAAssetConfig::TDServerUrl);
  f.Field("VoiceLanguages", &AAAssetConfig::VoiceLanguages);
}

// AAVersionConfigProvider builds the same file name by hand from the table key, "ui" becoming
// "ui.bundle", for the install-time set and the integrity check. A change of the suffix has to be
// made there too.
std::string AABundleInfo::GetBundleFileName() const {
  return m_BundleName.value_or("") + ".bundle";
}

// The name is not registered, so a record read from JSON answers GetBundleFileName with ".bundle"
// until SetBundleName is called with its table key.
void AABundleInfo::DescribeFields(FieldTable<AABundleInfo>& f) {
  // A record without an MD5 differs from one that has it, so CompareVersion then lists the bundle
  // for download.
  f.Field("HashCode", &AABundleInfo::HashCode);
  f.Field("Size", &AABundleInfo::Size);
  f.Field("InstallTimeIndex", &AABundleInfo::InstallTimeIndex);
}

// GetVersion reads the installed, the base and the downloaded copy through this one table, so a
// changed key affects all three, including copies already on devices.
void AAVersionConfig::DescribeFields(FieldTable<AAVersionConfig>& f) {
  f.Field("Bundles", &AAVersionConfig::Bundles);
  f.Field("LuaFileMd5", &AAVersionConfig::LuaFileMd5);
  f.Field("LuaScriptFileSize", &AAVersionConfig::LuaScriptFileSize);
  f.Field("AddressableCatalogFileSize", &AAVersionConfig::AddressableCatalogFileSize);
  // The only MD5 of this record that can be absent; the script and managed-code ones start as
  // empty texts.
  f.Field("AddressableCatalogMd5", &AAVersionConfig::AddressableCatalogMd5);
  f.Field("AddressableSettingsFileSize", &AAVersionConfig::AddressableSettingsFileSize);
  f.Field("CSharpFileMd5", &AAVersionConfig::CSharpFileMd5);
  f.Field("CSharpFileSize", &AAVersionConfig::CSharpFileSize);
}

// DeserializeStr::GetMainVerisonConfig does not use this table and sets only config, so in its
// result flag, name, os_type and status stay empty.
void MainVCfgDataAppInfo::DescribeFields(FieldTable<MainVCfgDataAppInfo>& f) {
  f.Field("flag", &MainVCfgDataAppInfo::flag);
  f.Field("name", &MainVCfgDataAppInfo::name);
  f.Field("os_type", &MainVCfgDataAppInfo::os_type);
  f.Field("config", &MainVCfgDataAppInfo::config);
  f.Field("status", &MainVCfgDataAppInfo::status);
}

void MainVCfgData::DescribeFields(FieldTable<MainVCfgData>& f) {
  f.Field("intranet", &MainVCfgData::intranet);
  f.Field("extranet", &MainVCfgData::extranet);
  f.Field("patch_link", &MainVCfgData::patch_link);
  // Anything but a JSON boolean reads as false instead of failing: 1 and "true" both give false.
  // GetMainVerisonConfig compares the text form instead and so also takes the string "True".
  f.Field("is_allow", &MainVCfgData::is_allow,
          [](const Json& j) { return j.is_boolean() && j.get<bool>(); });
  f.Field("app_info", &MainVCfgData::app_info);
}

// data is a record with its own table, and app_info inside it another, so three tables together
// describe the answer. GetMainVerisonConfig reads the keys one by one instead, and there the
// nested parts may also arrive as JSON text.
void MainVersionConfig::DescribeFields(FieldTable<MainVersionConfig>& f) {
  f.Field("resultCode", &MainVersionConfig::resultCode);
  f.Field("message", &MainVersionConfig::message);
  f.Field("data", &MainVersionConfig::data);
}

// The literals repeat the members' uneven capitals, such as cataLogName beside versionconfigName;
// keep them when tidying names.
void VersoinConfig::DescribeFields(FieldTable<VersoinConfig>& f) {
  f.Field("versionId", &VersoinConfig::versionId);
  f.Field("remoteUrl", &VersoinConfig::remoteUrl);
  f.Field("cataLogName", &VersoinConfig::cataLogName);
  f.Field("versionconfigName", &VersoinConfig::versionconfigName);
  f.Field("luaScriptName", &VersoinConfig::luaScriptName);
  f.Field("settingFileName", &VersoinConfig::settingFileName);
  f.Field("extInfo", &VersoinConfig::extInfo);
}

// A new member needs a line here too. Without one it would keep its default after a read, as
// ForBootUpdate would stay true whatever the JSON says.
void AssetGroupInfo::DescribeFields(FieldTable<AssetGroupInfo>& f) {
  f.Field("GroupName", &AssetGroupInfo::GroupName);
  f.Field("BuildInMust", &AssetGroupInfo::BuildInMust);
  f.Field("BuildIn", &AssetGroupInfo::BuildIn);
  f.Field("ForBootUpdate", &AssetGroupInfo::ForBootUpdate);
  f.Field("LableKey", &AssetGroupInfo::LableKey);
  f.Field("BusinessKey", &AssetGroupInfo::BusinessKey);
  f.Field("inPacket", &AssetGroupInfo::inPacket);
}

// The values differ in shape: a text per key in MapingLables, a list of texts in MapingGroup, and
// a record read through AssetGroupInfo's table in GroupConfigs.
void AssetGroupConfig::DescribeFields(FieldTable<AssetGroupConfig>& f) {
  f.Field("MapingLables", &AssetGroupConfig::MapingLables);
  f.Field("MapingGroup", &AssetGroupConfig::MapingGroup);
  f.Field("GroupConfigs", &AssetGroupConfig::GroupConfigs);
}
