/*
 * Builds the shots' pipeline assets by appending one feature to the first renderer of a new copy
 * of the sample's. The outline takes its request through the callback before each frame, while fog
 * and blur take none and instead move the UI camera to a second renderer once the scene is loaded.
 * That camera's renderer index and the order of the asset's renderers must agree.
 */
#include "samples/render/EffectShots.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "render_features/post_process_ex/SobelOutlineFeature.h"
#include "samples/render/SampleScene.h"

namespace samples {

using engine::Json;

namespace {

Json WithFeature(Json feature) {
  Json asset = SamplePipelineAsset();
  asset["renderers"][0]["features"].push_back(std::move(feature));
  return asset;
}

// The feature on the scene's renderer; a second renderer without features for the UI camera (so
// the scene's global render settings stay the ones in use).
Json WithSceneFeature(Json feature) {
  Json asset = WithFeature(std::move(feature));
  // Comes from another copy of the sample asset, so the new feature isn't in it; the next line
  // drops the sample's own features too.
  Json ui = SamplePipelineAsset()["renderers"][0];
  ui["features"] = Json::array();
  asset["renderers"].push_back(std::move(ui));
  return asset;
}

// Index 1 exists only in assets from WithSceneFeature. This has to run after each load, since a
// load brings in a new camera; without a "UICamera" object it does nothing.
void UiCameraOnSecondRenderer() {
  if (engine::GameObject* ui = engine::GameObject::Find("UICamera"))
    if (auto* camera = ui->GetComponent<engine::Camera>()) camera->SetRendererIndex(1);
}

}  // namespace

std::vector<EffectShot> EffectShots() {
  std::vector<EffectShot> shots;
  shots.push_back(
      {"outline.png",
       WithFeature({{"type", "SobelOutlineFeature"},
                    {"name", "Outline"},
                    {"fields", {{"m_Shader", "Hidden/SobelOutline"}, {"m_Event", 550}}}}),
       [] {
         // The instance can be null, in which case the frame goes without a request.
         if (SobelOutlineFeature* outline = SobelOutlineFeature::instance()) {
           SobelOutlineData data;
           data.color = {0.02f, 0.05f, 0.12f, 1.0f};
           data.thickness = 1.5f;
           outline->Use(data);
         }
       }});
  shots.push_back(
      {"fog.png",
       WithSceneFeature(
           {{"type", "HeightFog"},
            {"name", "Fog"},
            {"fields",
             {{"m_Settings", {{"renderPassEvent", 550}, {"shader", "Hidden/HeightFog"}}}}}}),
       {},
       UiCameraOnSecondRenderer});
  shots.push_back({"blur.png",
                   WithSceneFeature({{"type", "BlurFeature"},
                                     {"name", "Blur"},
                                     {"fields",
                                      {{"passSettings",
                                        {{"renderPassEvent", 500},
                                         {"downsample", 2},
                                         {"blurShader", "Hidden/FullscreenBlur"}}}}}}),
                   {},
                   UiCameraOnSecondRenderer});
  return shots;
}

}  // namespace samples
