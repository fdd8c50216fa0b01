// Small companions of the bootstrap: keeping scene objects across scene loads, the shader warm-up
// version, the build switches record, and two hash operations offered to the game code.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace GameAOT {

// Marks its object to survive scene loads when it wakes.
class AOTDontDestroy : public engine::Behaviour {
 public:
  void Awake() override;
};

// The version of the shader warm-up; the warm-up compares it with its stored record.
class AOTVersion {
 public:
  static inline int m_Version = 1006;
  static int GetVersion() { return m_Version; }
};

// Build switches; the system never reads them (the run-time switches come from the packaged asset
// configuration).
class BuildConfig {
 public:
  bool OpenDevelopment = true;
  bool OpenScriptDebug = false;
  bool OpenDeepProfilingSupport = false;
  bool OpenHotUpdate = false;
  bool OpenResetAddressableInternalId = false;
  bool UploadShare = false;
  bool GenerateCommonGroup = true;
  int CommonGroupDuplicate = 1;
  bool OpenSmallPacket = false;
};

// Offered to the downloaded game code; both return empty text for every path and hash nothing.
class MD5Helper {
 public:
  static std::string ComputeHash(const std::string& path);
  static std::string ComputeFileHash(const std::string& path);
};

}  // namespace GameAOT
