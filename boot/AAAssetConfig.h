// The bootstrap's reduced view of the packaged asset configuration: the four keys it reads; every
// other key of the file is ignored.
#pragma once

#include <string>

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
    f.Field("PlatformId", &AAAssetConfig::PlatformId);
    f.Field("TDAppId", &AAAssetConfig::TDAppId);
    f.Field("TDServerUrl", &AAAssetConfig::TDServerUrl);
  }
};

}  // namespace GameAOT
