// The packaged asset configuration, read from the packaged text resource "assetconfig": server
// address, platform id, packaged content version, the request signing secret, the update switches,
// language and analytics ids. Most switches are build-tool settings stored in the same file; the
// comments name the ones read at run time. A key that is absent keeps the default below, and so
// does a text key that is null (boot/AssetConfigFields.h); any other value of the wrong type is an
// error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

class AAAssetConfig {
 public:
  std::string AssetServerUrl;  // address of the version service
  std::string AutoUrl;
  std::string PhoneIdUrl;
  std::string CustomUrl;
  std::string AssetVersionUrl;
  std::string GameVersionUrl;
  std::string PlatformId;
  std::string UploadUrl;
  int VersionId = 0;  // content version packaged with the application
  // The shared secret that signs version-service requests; supplied by the packaged file only and
  // never written to a log.
  std::optional<std::string> CenterSecret;
  bool OpenDevelopment = false;
  bool OpenScriptDebug = false;
  bool OpenDeepProfilingSupport = false;
  bool OpenHotUpdate = true;  // content updates switched on
  bool OpenResetAddressableInternalId = false;
  bool UploadShare = false;
  bool GenerateCommonGroup = true;
  int CommonGroupDuplicate = 1;
  bool OpenSmallPacket = false;  // small-package mode
  bool BuildAAB = false;
  bool CleanBuildCache = false;
  bool CleanAddressableCache = true;
  bool ExportProject = false;
  bool TestBootstrap = false;
  std::string Language = "zh_tw";
  bool BuildLocalExper = false;
  std::string TDAppId;
  std::string TDServerUrl;
  std::vector<std::string> VoiceLanguages;

  static void DescribeFields(engine::FieldTable<AAAssetConfig>& f);
};
