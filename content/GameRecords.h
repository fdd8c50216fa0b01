// Records the system declares for the downloaded game code; nothing in the system creates or reads
// them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/OrderedMap.h"

// The JSON keys in DescribeFields repeat these spellings, so correcting one there would stop
// matching existing data.
class VersoinConfig {
 public:
  int versionId = 0;
  std::string remoteUrl;
  std::string cataLogName;
  std::string versionconfigName;
  std::string luaScriptName;
  std::string settingFileName;
  std::string extInfo;

  static void DescribeFields(engine::FieldTable<VersoinConfig>& f);
};

// The optional texts keep "not set" apart from an empty text. ForBootUpdate is the one flag that
// starts out true.
class AssetGroupInfo {
 public:
  std::optional<std::string> GroupName;
  bool BuildInMust = false;
  bool BuildIn = false;
  bool ForBootUpdate = true;
  std::optional<std::string> LableKey;
  std::optional<std::string> BusinessKey;
  bool inPacket = false;

  static void DescribeFields(engine::FieldTable<AssetGroupInfo>& f);
};

// GroupConfigs holds whole AssetGroupInfo records, so a change to that class's field table changes
// this JSON as well.
class AssetGroupConfig {
 public:
  engine::OrderedMap<std::string> MapingLables;
  engine::OrderedMap<std::vector<std::string>> MapingGroup;
  engine::OrderedMap<AssetGroupInfo> GroupConfigs;

  static void DescribeFields(engine::FieldTable<AssetGroupConfig>& f);
};
