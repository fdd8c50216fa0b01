/*
 * Maps each profiling id to the spelling of its enumerator through a switch, so the enum and this
 * list have to be kept in step by hand.
 */
#include "render_features/pipeline/ProfileId.h"

std::string ProfileIdName(ProfileId id) {
  switch (id) {
    case ProfileId::UniversalRenderTotal:
      return "UniversalRenderTotal";
    case ProfileId::UpdateVolumeFramework:
      return "UpdateVolumeFramework";
    case ProfileId::RenderCameraStack:
      return "RenderCameraStack";
    case ProfileId::AdditionalLightsShadow:
      return "AdditionalLightsShadow";
    case ProfileId::ColorGradingLUT:
      return "ColorGradingLUT";
    case ProfileId::CopyColor:
      return "CopyColor";
    case ProfileId::CopyDepth:
      return "CopyDepth";
    case ProfileId::DepthNormalPrepass:
      return "DepthNormalPrepass";
    case ProfileId::DepthPrepass:
      return "DepthPrepass";
    case ProfileId::DrawOpaqueObjects:
      return "DrawOpaqueObjects";
    case ProfileId::DrawTransparentObjects:
      return "DrawTransparentObjects";
    case ProfileId::DrawBluredUI:
      return "DrawBluredUI";
    case ProfileId::DrawUI:
      return "DrawUI";
    case ProfileId::RenderObjects:
      return "RenderObjects";
  }
  // Reached only by a value that has no case, such as one cast from an integer: 14 gives
  // "ProfileId14", so even then the text is not empty.
  return "ProfileId" + std::to_string(static_cast<int>(id));
}
