/*
 * Lists each setting under the key that asset data uses for it, such as the UI model showcase's
 * "layerMask"; an asset that uses a key must match it exactly.
 */
#include "render_features/ui_model/UIDrawModelSetting.h"

#include "render_features/attributes/PropertyAttributes.h"

using S = UIDrawModelSetting;

void S::DescribeFields(engine::FieldTable<S>& f) {
  f.Field("renderQueueRange", &S::renderQueueRange);
  f.Field("layerMask", &S::layerMask);
  f.Field("renderingLayerMask", &S::renderingLayerMask)
      .Attribute<Property::RenderingLayerMaskAttribute>();
  f.Field("renderPassEvent", &S::renderPassEvent);
  f.Field("renderTextureSize", &S::renderTextureSize);
  f.Field("renderTextureName", &S::renderTextureName);
  f.Field("passNames", &S::passNames);
}
