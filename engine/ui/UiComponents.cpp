/*
 * Enters the concrete UI components in the global component registry, each under a string equal to
 * its class name.
 */
#include "engine/core/BuiltInComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

// Graphic and UIBehaviour have no entry, as their constructors are protected and they serve as
// bases. The names are literals, so renaming a class does not change its registered name.
void RegisterUiComponents() {
  ComponentRegistry& r = ComponentRegistry::Global();
  r.Register<Canvas>("Canvas");
  r.Register<RectTransform>("RectTransform");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<Text>("Text");
  r.Register<Image>("Image");
  r.Register<RawImage>("RawImage");
  r.Register<Slider>("Slider");
  r.Register<Button>("Button");
}

}  // namespace engine
