/*
 * Registers the members of the three settings records under string names, so that code working on
 * a field table can reach them by name. Each function covers one record; the filter and camera
 * records appear in the pass settings as single fields and have their own members described
 * separately. A member added to a record stays out of its table until a line is added here.
 */
#include "render_features/render_objects/RenderObjectsSettings.h"

#include "render_features/attributes/PropertyAttributes.h"

using engine::FieldTable;

void CustomFilterSettings::DescribeFields(FieldTable<CustomFilterSettings>& f) {
  f.Field("QueueBoundLower", &CustomFilterSettings::QueueBoundLower);
  f.Field("QueueBoundUpper", &CustomFilterSettings::QueueBoundUpper);
  f.Field("LayerMask", &CustomFilterSettings::LayerMask);
  // The attribute marks this plain unsigned integer as a rendering layer mask; the LayerMask field
  // above carries no such mark.
  f.Field("RenderingLayerMask", &CustomFilterSettings::RenderingLayerMask)
      .Attribute<Property::RenderingLayerMaskAttribute>();
  f.Field("PassNames", &CustomFilterSettings::PassNames);
}

void CustomCameraSettings::DescribeFields(FieldTable<CustomCameraSettings>& f) {
  f.Field("overrideCamera", &CustomCameraSettings::overrideCamera);
  f.Field("restoreCamera", &CustomCameraSettings::restoreCamera);
  f.Field("offset", &CustomCameraSettings::offset);
  f.Field("cameraFieldOfView", &CustomCameraSettings::cameraFieldOfView);
}

void RenderObjectsSettings::DescribeFields(FieldTable<RenderObjectsSettings>& f) {
  f.Field("Event", &RenderObjectsSettings::Event);
  f.Field("requiredInput", &RenderObjectsSettings::requiredInput);
  f.Field("isSupportNativeRenderPass", &RenderObjectsSettings::isSupportNativeRenderPass);
  // The field is also tied to the name filterSettings, so data that still uses that name can be
  // matched to it.
  f.Field("customFilterSettings", &RenderObjectsSettings::customFilterSettings)
      .FormerName("filterSettings");
  f.Field("overrideMaterial", &RenderObjectsSettings::overrideMaterial);
  f.Field("overrideMaterialPassIndex", &RenderObjectsSettings::overrideMaterialPassIndex);
  f.Field("overrideDepthState", &RenderObjectsSettings::overrideDepthState);
  f.Field("depthCompareFunction", &RenderObjectsSettings::depthCompareFunction);
  f.Field("enableWrite", &RenderObjectsSettings::enableWrite);
  f.Field("stencilSettings", &RenderObjectsSettings::stencilSettings);
  f.Field("cameraSettings", &RenderObjectsSettings::cameraSettings);
  f.Field("forceUseDepth", &RenderObjectsSettings::forceUseDepth);
  f.Field("passCameraRenderType", &RenderObjectsSettings::passCameraRenderType);
  f.Field("overrideGlobalFloatSettings", &RenderObjectsSettings::overrideGlobalFloatSettings);
  f.Field("overrideSoringCriteria", &RenderObjectsSettings::overrideSoringCriteria);
}
