/*
 * Places a canvas among nested canvases by walking the transform parents above its own object.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
  Transform* parent = GetTransform().Parent();
  return !parent || !parent->GetGameObject().GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::RootCanvas() {
  Canvas* root = this;
  // There is no early exit, so the topmost canvas found wins; with none above, the result is this
  // canvas.
  for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (Canvas* c = t->GetGameObject().GetComponent<Canvas>()) root = c;
  return root;
}

}  // namespace engine
