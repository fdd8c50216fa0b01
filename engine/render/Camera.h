// A camera component. The render layer gives it its projection, targets and stack; the boot path
// only needs to find one on the "UI" object and hand it to a canvas.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class Camera : public Behaviour {
 public:
  static void DescribeFields(FieldTable<Camera>&) {}
};

}  // namespace engine
