#include "boot/AOTCompanions.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace GameAOT {

void AOTDontDestroy::Awake() {
  engine::Engine::Current().Scenes().DontDestroyOnLoad(GetGameObject());
}

std::string MD5Helper::ComputeHash(const std::string&) { return ""; }

std::string MD5Helper::ComputeFileHash(const std::string&) { return ""; }

}  // namespace GameAOT
