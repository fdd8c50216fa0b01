// Scene component that ties a camera rig's virtual camera to the UI model texture: while enabled
// it asks for the texture at its own size, and at the start of every frame hands the virtual
// camera's lens and pose to the feature, or switches the texture off while no virtual camera is
// set. It works the same in the editor and in play; without a feature it does nothing.
#pragma once

#include <glm/vec2.hpp>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/render/VirtualCamera.h"

namespace engine {
class Camera;
class ScriptableRenderContext;
}  // namespace engine

class UIDrawModelHelper : public engine::Behaviour {
 public:
  bool ExecuteAlways() const override { return true; }
  void OnEnable() override;
  void OnDisable() override;
  void OnBeginContextRendering(engine::ScriptableRenderContext& context,
                               const std::vector<engine::Camera*>& cameras);

  engine::Ref<engine::VirtualCamera> m_VirtualCamera;
  glm::ivec2 renderTextureSize{512, 512};

  static void DescribeFields(engine::FieldTable<UIDrawModelHelper>& f) {
    f.Field("m_VirtualCamera", &UIDrawModelHelper::m_VirtualCamera);
    f.Field("renderTextureSize", &UIDrawModelHelper::renderTextureSize);
  }

 private:
  engine::ListenerId m_BeginListener = 0;
};
