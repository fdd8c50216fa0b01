// The bootstrap's reduced view of the packaged asset configuration: the four keys it reads; every
// other key of the file is ignored. A null text key keeps its default (AssetConfigFields.h).
#pragma once

#include <string>

#include "boot/AssetConfigFields.h"
#include "engine/core/Fields.h"

namespace GameAOT {

class AAAssetConfig {
 public:
  int VersionId = 0;
  std::string PlatformId;
  std::string TDAppId;
  std::string TDServerUrl;

  static void DescribeFields(engine::FieldTable<AAAssetConfig>& f) {
    f.Field("VersionId", &AAAssetConfig::VersionId);
    AssetConfigText(f, "PlatformId", &AAAssetConfig::PlatformId);
    AssetConfigText(f, "TDAppId", &AAAssetConfig::TDAppId);
    AssetConfigText(f, "TDServerUrl", &AAAssetConfig::TDServerUrl);
  }
};

}  // namespace GameAOT
