#include "startup_ui/StartupUiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "startup_ui/AAFlashCg.h"
#include "startup_ui/AAFlashImg.h"
#include "startup_ui/AALoading.h"
#include "startup_ui/MaterialCollection.h"

void RegisterStartupUiComponents() {
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
  registry.Register<AAFlashImg>("AAFlashImg");
  registry.Register<AAFlashCg>("AAFlashCg");
  registry.Register<AALoading>("AALoading");
  TA::ShaderWarmUp::RegisterShaderWarmUpTypes();
}
