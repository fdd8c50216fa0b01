/*
 * Supplies the sample that the demo images build on: its layers, meshes, materials and noise
 * texture, one pipeline asset and one scene document. The asset and the scene refer to the
 * registered items by name, so a name changed in one place must be changed in the others, and
 * registration has to come before a pipeline or scene uses them. The two documents are made anew
 * at each call, which lets the shots and showcases extend their copies freely. A main camera draws
 * the scene and stacks an overlay camera that draws the UI.
 */
#include "samples/render/SampleScene.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"

namespace samples {

using engine::Json;

namespace {

// The colour property is a parameter because the shaders differ: the lit, unlit and model
// materials use "_BaseColor", the UI and solid-colour ones "_Color".
std::shared_ptr<engine::Material> MakeMaterial(const char* name, const char* shader,
                                               glm::vec4 color, const char* colorName) {
  auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader), name);
  m->SetColor(colorName, color);
  return m;
}

// Effect shots and showcases append to renderers[0], so the first renderer must exist and have a
// "features" array. "Noise" and "XRayMat" are names from RegisterSampleAssets. The LayerMask 256
// is 1 << 8, a literal that doesn't follow the layer constants when they change.
constexpr const char* kPipelineAsset = R"json({
  "renderers": [{
    "type": "ForwardRenderer",
    "fields": {"m_OpaqueLayerMask": -1, "m_TransparentLayerMask": -1},
    "features": [
      {"type": "GlobalRenderSetting", "name": "GlobalRenderSetting",
       "fields": {"floatSettings": [{"name": "_GlobalDarkPow", "value": 1.0}],
                  "textureSettings": [{"name": "_GlobalNoiseTex", "texture": "Noise"}]}},
      {"type": "RenderObjectsExFeature", "name": "ModelXRay",
       "fields": {"settings": {
         "Event": 300,
         "filterSettings": {"QueueBoundLower": 2000, "QueueBoundUpper": 3000, "LayerMask": 256},
         "overrideMaterial": "XRayMat",
         "overrideDepthState": true, "depthCompareFunction": 5, "enableWrite": false,
         "overrideGlobalFloatSettings": [{"name": "_GlobalDarkPow", "value": 0.5}]}}},
      {"type": "UIRenderFeature", "name": "UIRender",
       "fields": {"blurSettings": {"blurRadius": 0.6, "maxBlurCount": 1}}},
      {"type": "UICaptureFeature", "name": "UICapture"}
    ]
  }]
})json";

// Turns the vectors into the plain arrays of three numbers the scene document holds. Rotation is
// given in degrees, and components must be a JSON array, even for a single one.
Json Object(const std::string& name, int layer, glm::vec3 pos, glm::vec3 rot, glm::vec3 scale,
            Json components) {
  return Json{{"name", name},
              {"layer", layer},
              {"transform",
               {{"position", {pos.x, pos.y, pos.z}},
                {"rotation", {rot.x, rot.y, rot.z}},
                {"scale", {scale.x, scale.y, scale.z}}}},
              {"components", std::move(components)}};
}

// Mesh and material are given by their registered names. The material list has one entry, so the
// whole mesh is drawn with it.
Json MeshRendererComponent(const char* mesh, const char* material, int sortingOrder = 0) {
  return Json{{"type", "MeshRenderer"},
              {"fields",
               {{"m_Mesh", mesh},
                {"m_Materials", Json::array({material})},
                {"m_SortingOrder", sortingOrder}}}};
}

}  // namespace

// Must run with an engine current, as the layer names go into that engine's table, and after the
// sample shaders are registered, as each material finds its shader by name.
void RegisterSampleAssets() {
  engine::LayerTable& layers = engine::Engine::Current().Layers();
  layers.SetLayerName(kModelLayer, "model");
  layers.SetLayerName(kUICaptureLayer, "UICapture");
  layers.SetLayerName(kBlurredUILayer, "BlurredUI");

  engine::RenderAssets& assets = engine::RenderAssets::Global();
  auto ground = engine::MeshPrimitives::Plane(160.0f, 32);
  // The ground and the quad are renamed before they are added, since the scene asks for "Ground"
  // and "Quad". The sphere and the cube keep the names their primitives come with, and the scene's
  // "Sphere" and "Cube" rely on those.
  ground->SetName("Ground");
  assets.Add(ground);
  auto sphere = engine::MeshPrimitives::Sphere(32, 24);
  assets.Add(sphere);
  assets.Add(engine::MeshPrimitives::Cube());
  auto quad = engine::MeshPrimitives::FullscreenQuad();
  quad->SetName("Quad");
  assets.Add(quad);

  const char* lit = "Universal Render Pipeline/Lit";
  assets.Add(MakeMaterial("GroundMat", lit, {0.42f, 0.52f, 0.38f, 1.0f}, "_BaseColor"));
  assets.Add(MakeMaterial("RedMat", lit, {0.85f, 0.2f, 0.18f, 1.0f}, "_BaseColor"));
  assets.Add(MakeMaterial("BlueMat", lit, {0.2f, 0.4f, 0.9f, 1.0f}, "_BaseColor"));
  assets.Add(MakeMaterial("GoldMat", lit, {0.95f, 0.75f, 0.25f, 1.0f}, "_BaseColor"));
  assets.Add(MakeMaterial("StoneMat", lit, {0.6f, 0.6f, 0.62f, 1.0f}, "_BaseColor"));
  assets.Add(
      MakeMaterial("ModelMat", "Sample/ForwardOnly", {0.3f, 0.85f, 0.6f, 1.0f}, "_BaseColor"));
  assets.Add(MakeMaterial("GlowMat", "Universal Render Pipeline/Unlit", {1.0f, 0.95f, 0.7f, 1.0f},
                          "_BaseColor"));
  assets.Add(MakeMaterial("XRayMat", "Hidden/SolidColor", {1.0f, 0.45f, 0.1f, 1.0f}, "_Color"));
  assets.Add(MakeMaterial("PanelMat", "UI/Default", {0.08f, 0.1f, 0.18f, 0.72f}, "_Color"));
  assets.Add(MakeMaterial("BadgeMat", "UI/Default", {0.95f, 0.7f, 0.2f, 0.95f}, "_Color"));

  // The pattern is computed, not random, so each run draws the same pictures. The remainder is 0
  // to 16, which divided by 16 gives a grey from 0 to 1: at x = 1, y = 1 the sum is 128, the
  // remainder 9 and the grey 0.5625.
  auto noise = std::make_shared<engine::Texture2D>("Noise", 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      float v = static_cast<float>((x * 37 + y * 91) % 17) / 16.0f;
      noise->SetPixel(x, y, {v, v, v, 1.0f});
    }
  assets.Add(noise);
}

// Parses the text at each call, so a caller that adds features changes its own copy only.
Json SamplePipelineAsset() { return engine::ParseJson(kPipelineAsset); }

// Showcases append behind these objects and look some up by name, such as "Ground" and "UICamera",
// so those names are part of the contract.
Json SampleSceneDocument() {
  Json objects = Json::array();
  const int uiMask = (1 << 5);
  // All layers but the UI, capture and blurred-UI ones. Layers that showcases add, 11 to 13,
  // therefore stay visible to the main camera and have to be left out elsewhere if need be.
  const int sceneMask = ~(uiMask | (1 << kUICaptureLayer) | (1 << kBlurredUILayer));
  objects.push_back(Object("MainCamera", 0, {0.0f, 4.5f, -11.0f}, {20.0f, 0.0f, 0.0f}, {1, 1, 1},
                           Json::array({Json{{"type", "Camera"},
                                             {"fields",
                                              {{"m_CullingMask", sceneMask},
                                               {"m_RenderPostProcessing", true},
                                               {"m_Stack", Json::array({"UICamera"})}}}}})));
  // The main camera's stack lists this object by name. An orthographic size of 5 is half the
  // view's height, so with the camera at y = 0 it shows y from -5 to 5, and the panel at -3.9 lies
  // near the bottom edge.
  objects.push_back(
      Object("UICamera", 5, {0.0f, 0.0f, -10.0f}, {0, 0, 0}, {1, 1, 1},
             Json::array({Json{{"type", "Camera"},
                               {"fields",
                                {{"m_RenderType", 1},
                                 {"m_Orthographic", true},
                                 {"m_OrthographicSize", 5.0},
                                 {"m_CullingMask", uiMask | (1 << kUICaptureLayer)}}}}})));
  objects.push_back(Object(
      "Sun", 0, {0, 10, 0}, {50.0f, -35.0f, 0.0f}, {1, 1, 1},
      Json::array(
          {Json{{"type", "Light"},
                {"fields",
                 {{"m_Type", 1}, {"m_Color", {1.0, 0.96, 0.88, 1.0}}, {"m_Intensity", 1.1}}}}})));
  objects.push_back(Object("Ground", 0, {0, 0, 4}, {0, 0, 0}, {3, 1, 1},
                           Json::array({MeshRendererComponent("Ground", "GroundMat")})));
  // A ring of spheres; three of them are "model" objects.
  const char* materials[] = {"RedMat", "BlueMat", "GoldMat", "StoneMat"};
  for (int i = 0; i < 12; ++i) {
    // Twelve steps of 30 degrees around an ellipse centred at z = 5, with half-axes 6 in x and 4
    // in z. Sphere 3 is at 90 degrees, so it stands at x = 0, z = 9.
    float a = static_cast<float>(i) / 12.0f * 6.2831853f;
    glm::vec3 p(std::cos(a) * 6.0f, 0.9f, 5.0f + std::sin(a) * 4.0f);
    // True for spheres 1, 5 and 9, which get the model layer as well as the model material. Sphere
    // 6 glows instead of taking GoldMat, and the others follow the material list by i % 4.
    bool model = i % 4 == 1;
    const char* material = model ? "ModelMat" : (i == 6 ? "GlowMat" : materials[i % 4]);
    objects.push_back(Object("Sphere" + std::to_string(i), model ? kModelLayer : 0, p, {0, 0, 0},
                             {1.8f, 1.8f, 1.8f},
                             Json::array({MeshRendererComponent("Sphere", material)})));
  }
  // Cubes, one of them in front of a model sphere.
  for (int i = 0; i < 6; ++i) {
    // Places the cubes 2 apart from x = -5 to 5, in two rows at z = 1 and 2.5 by turns. Cube 5
    // stands at x = 5, z = 2.5, turned by 100 degrees.
    glm::vec3 p(-5.0f + i * 2.0f, 0.5f, 1.0f + (i % 2) * 1.5f);
    objects.push_back(Object("Cube" + std::to_string(i), 0, p, {0.0f, 20.0f * i, 0.0f}, {1, 1, 1},
                             Json::array({MeshRendererComponent("Cube", materials[(i + 1) % 4])})));
  }
  objects.push_back(Object("Occluder", 0, {5.6f, 1.2f, 3.2f}, {0.0f, 30.0f, 0.0f},
                           {1.2f, 2.4f, 0.4f},
                           Json::array({MeshRendererComponent("Cube", "StoneMat")})));
  // The UI: a panel along the bottom and a badge on it, seen by the overlay camera.
  objects.push_back(Object("UIPanel", 5, {0.0f, -3.9f, 0.0f}, {0, 0, 0}, {7.5f, 0.8f, 1.0f},
                           Json::array({MeshRendererComponent("Quad", "PanelMat")})));
  // In front of the panel twice over: nearer to the UI camera, at z = -0.1 against 0, and with
  // sorting order 1 against the panel's 0.
  objects.push_back(Object("UIBadge", 5, {-6.2f, -3.9f, -0.1f}, {0, 0, 0}, {0.5f, 0.5f, 1.0f},
                           Json::array({MeshRendererComponent("Quad", "BadgeMat", 1)})));
  // Has no renderer, so nothing is drawn for it; the object is there to carry the component.
  objects.push_back(Object("DarkSetting", 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1},
                           Json::array({Json{{"type", "GlobalRenderSettingDark"},
                                             {"fields", {{"m_DarkPower", 0.9}}}}})));
  return Json{{"objects", std::move(objects)}};
}

// Gives showcases the same object layout as the sample's own entries, so both can sit in one
// document.
Json SceneObject(const std::string& name, int layer, glm::vec3 position, glm::vec3 rotation,
                 glm::vec3 scale, Json components) {
  return Object(name, layer, position, rotation, scale, std::move(components));
}

Json MeshRendererEntry(const char* mesh, const char* material, int sortingOrder) {
  return MeshRendererComponent(mesh, material, sortingOrder);
}

// Loading in Single mode replaces the scene before it, so changes made to its objects, such as a
// camera's renderer index, don't carry over to the next shot.
void LoadSampleScene() {
  engine::Engine::Current().Scenes().LoadScene(SampleSceneDocument(), "render_sample",
                                               engine::LoadSceneMode::Single);
}

}  // namespace samples
