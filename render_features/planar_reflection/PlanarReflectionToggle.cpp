/*
 * Forwards one surface's settings to the shared PlanarReflection instance whenever a camera is
 * about to draw that surface, and describes the same settings as named fields. Every toggle writes
 * to the one instance, so it holds no values per surface.
 */
#include "render_features/planar_reflection/PlanarReflectionToggle.h"

#include "engine/core/RangeAttribute.h"
#include "engine/core/Transform.h"
#include "render_features/attributes/PropertyAttributes.h"
#include "render_features/planar_reflection/PlanarReflection.h"

using T = PlanarReflectionToggle;

void T::OnWillRenderObject() {
  PlanarReflection* feature = PlanarReflection::s_Instance;
  // Without a feature the call ends before any setting is touched.
  if (!feature) return;
  feature->SetOn(true);
  feature->SetTextureScale(m_TextureScale);
  const engine::Transform& t = GetTransform();
  feature->UpdatePlane(t.Position(), t.Up(), m_LayerMask);
  feature->SetBlurOn(m_BlurOn);
  feature->UpdateBlur(m_BlurIterations, static_cast<float>(m_BlurOffset));
}

void T::DescribeFields(engine::FieldTable<T>& f) {
  f.Field("m_Offset", &T::m_Offset);
  f.Field("m_LayerMask", &T::m_LayerMask).Attribute<Property::LayerMaskAttribute>();
  // The bounds belong to the field description; OnWillRenderObject passes the value on unchecked.
  f.Field("m_TextureScale", &T::m_TextureScale).Attribute<engine::RangeAttribute>(0.1f, 1.0f);
  f.Field("m_BlurOn", &T::m_BlurOn);
  f.Field("m_BlurIterations", &T::m_BlurIterations).Attribute<engine::RangeAttribute>(1.0f, 5.0f);
  f.Field("m_BlurOffset", &T::m_BlurOffset).Attribute<engine::RangeAttribute>(0.0f, 5.0f);
}
