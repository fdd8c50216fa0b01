#include "engine/core/BuiltInComponents.h"

namespace engine {

void RegisterBuiltInComponents() {
  static bool s_Done = false;
  if (s_Done) return;
  s_Done = true;
  RegisterUiComponents();
  RegisterRenderComponents();
  RegisterMediaComponents();
}

}  // namespace engine
