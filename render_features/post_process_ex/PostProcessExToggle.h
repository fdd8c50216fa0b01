// Scene component on a rendered object: each time a camera is about to render the object it ORs
// its mask into PostProcessExFeature::copyMask and, when asked, first publishes the object's world
// position as the global vector "_PostProcessSceneRadialCenter" (w = 0). It works the same in the
// editor outside play mode.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class PostProcessExToggle : public engine::Behaviour {
 public:
  // Shader property id of "_PostProcessSceneRadialCenter".
  static const int s_PostProcessSceneRadialCenter;

  bool ExecuteAlways() const override { return true; }
  void OnWillRenderObject() override;

  bool IsSetupRadialCenter() const { return m_IsSetupRadialCenter; }
  void SetIsSetupRadialCenter(bool value) { m_IsSetupRadialCenter = value; }
  std::int32_t CopyMask() const { return m_CopyMask; }
  void SetCopyMask(std::int32_t value) { m_CopyMask = value; }

  static void DescribeFields(engine::FieldTable<PostProcessExToggle>& f) {
    f.Field("m_IsSetupRadialCenter", &PostProcessExToggle::m_IsSetupRadialCenter);
    f.Field("m_CopyMask", &PostProcessExToggle::m_CopyMask);
  }

 private:
  bool m_IsSetupRadialCenter = false;
  std::int32_t m_CopyMask = 0;
};
