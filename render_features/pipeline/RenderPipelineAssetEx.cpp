/*
 * Binds the JSON keys of the pipeline asset to the members they fill; a key here is the serialized
 * name, so changing it stops existing assets from filling that field.
 */
#include "render_features/pipeline/RenderPipelineAssetEx.h"

void RenderPipelineAssetEx::DescribeFields(engine::FieldTable<RenderPipelineAssetEx>& f) {
  f.Field("m_Resolution", &RenderPipelineAssetEx::m_Resolution);
  f.Field("m_AvatarResolution", &RenderPipelineAssetEx::m_AvatarResolution);
  f.Field("m_ResolutionIOS", &RenderPipelineAssetEx::m_ResolutionIOS);
  f.Field("m_AvatarResolutionIOS", &RenderPipelineAssetEx::m_AvatarResolutionIOS);
  f.Field("m_IsResolutionMatchHeight", &RenderPipelineAssetEx::m_IsResolutionMatchHeight);
  f.Field("m_PortraitResolution", &RenderPipelineAssetEx::m_PortraitResolution);
  f.Field("renderScale", &RenderPipelineAssetEx::m_RenderScale);
}
