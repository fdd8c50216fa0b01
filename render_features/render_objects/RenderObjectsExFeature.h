// A renderer feature that draws chosen renderers again at a chosen event with overrides (see
// RenderObjectsExPass). The pass is built once at creation from the settings; only the declared
// inputs and the object layer mask are taken from the settings again each frame.
#pragma once

#include <memory>

#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/render_objects/RenderObjectsExPass.h"
#include "render_features/render_objects/RenderObjectsSettings.h"

class RenderObjectsExFeature : public engine::ScriptableRendererFeature {
 public:
  static constexpr const char* kTooltip =
      "Render Objects simplifies the injection of additional render passes by exposing a "
      "selection of commonly used settings.";

  void Create() override;
  void AddRenderPasses(engine::ScriptableRenderer& renderer,
                       engine::RenderingData& renderingData) override;

  RenderObjectsSettings settings;
  std::unique_ptr<RenderObjectsExPass> renderObjectsPass;

  // The pass built exactly as this feature builds its own at creation (the event raised to at
  // least 150, the material, depth, stencil, sorting and float overrides copied), with the given
  // profiler tag; also used by other features that hold these settings.
  static std::unique_ptr<RenderObjectsExPass> BuildPass(const std::string& profilerTag,
                                                        RenderObjectsSettings& settings);

  static void DescribeFields(engine::FieldTable<RenderObjectsExFeature>& f) {
    f.Field("settings", &RenderObjectsExFeature::settings);
  }
};
