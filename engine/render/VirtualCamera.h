// A camera rig's virtual camera: a lens (vertical field of view in degrees, near and far clip
// distances) and the pose of its object. It renders nothing itself; features that draw with a
// camera of their own read it once per frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

struct LensSettings {
  float FieldOfView = 40.0f;
  float NearClipPlane = 0.1f;
  float FarClipPlane = 5000.0f;

  static void DescribeFields(FieldTable<LensSettings>& f) {
    f.Field("FieldOfView", &LensSettings::FieldOfView);
    f.Field("NearClipPlane", &LensSettings::NearClipPlane);
    f.Field("FarClipPlane", &LensSettings::FarClipPlane);
  }
};

class VirtualCamera : public Behaviour {
 public:
  LensSettings m_Lens;

  static void DescribeFields(FieldTable<VirtualCamera>& f) {
    f.Field("m_Lens", &VirtualCamera::m_Lens);
  }
};

}  // namespace engine
