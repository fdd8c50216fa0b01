/*
 * Composes each showcase from new copies of the sample's pipeline asset and scene document, with
 * its own features and objects appended behind the sample's. The documents refer to materials and
 * meshes by name, so the content is registered before the showcases are built. Where a feature
 * needs a request from game code, a callback run before each frame makes it. The merged showcase
 * relies on the appending: it skips the sample's part of each list and joins what is left.
 */
#include "samples/render/FeatureShowcases.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "render_features/portrait/RenderPortraitFeature.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsFeature.h"
#include "render_features/ui_blur/UIRenderFeature.h"
#include "samples/render/SampleScene.h"

namespace samples {

using engine::Json;

namespace {

// Finds the shader by name, so the sample shaders must be registered before this runs. The
// material's own name is the key that the scene and pipeline documents use for it.
void AddMaterial(const char* name, const char* shader,
                 std::initializer_list<std::pair<const char*, glm::vec4>> colors = {}) {
  auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader), name);
  for (auto& [property, value] : colors) m->SetColor(property, value);
  engine::RenderAssets::Global().Add(m);
}

void RegisterShowcaseAssets() {
  engine::LayerTable& layers = engine::Engine::Current().Layers();
  layers.SetLayerName(kCharacterLayer, "character");
  layers.SetLayerName(kMirrorLayer, "mirror");
  layers.SetLayerName(kUIModelLayer, "uimodel");
  AddMaterial("CharacterRed", "Sample/Character", {{"_BaseColor", {0.9f, 0.35f, 0.3f, 1.0f}}});
  AddMaterial("CharacterTeal", "Sample/Character", {{"_BaseColor", {0.25f, 0.75f, 0.7f, 1.0f}}});
  AddMaterial("CharacterSkin", "Sample/Character", {{"_BaseColor", {0.98f, 0.82f, 0.7f, 1.0f}}});
  AddMaterial("TwistShadowMat", "Sample/TwistShadowPlanar");
  AddMaterial("PortraitBackgroundMat", "Sample/PortraitBackground",
              {{"_HalfSize", {0.2f, 0.34f, 0.0f, 0.0f}}});
  AddMaterial("SSPRFloorMat", "Sample/SSPRSurface", {{"_BaseColor", {0.16f, 0.2f, 0.28f, 1.0f}}});
  AddMaterial("MirrorMat", "Sample/PlanarReflectionSurface",
              {{"_BaseColor", {0.12f, 0.14f, 0.2f, 1.0f}}});
  AddMaterial("UIModelImageMat", "Sample/UIModelImage");
  AddMaterial("UIModelFrameMat", "UI/Default", {{"_Color", {0.1f, 0.12f, 0.22f, 0.85f}}});
  AddMaterial("UIBackdropMat", "UI/Default", {{"_Color", {0.32f, 0.36f, 0.5f, 1.0f}}});
  // AddMaterial takes colours only, so the mirror's two floats are set on the registered material
  // afterwards.
  if (auto m = engine::RenderAssets::Global().FindMaterial("MirrorMat")) {
    m->SetFloat("_Reflectivity", 0.8f);
    m->SetFloat("_ReflectionLod", 0.5f);
  }
}

// Appends to the first renderer and leaves the sample's features in front in their own order.
// AllFeaturesShowcase depends on that order to tell the added features from the sample's.
Json WithFeatures(std::initializer_list<Json> features) {
  Json asset = SamplePipelineAsset();
  for (const Json& f : features) asset["renderers"][0]["features"].push_back(f);
  return asset;
}

// Keeps the sample's objects as an unchanged front part of the list, which AllFeaturesShowcase
// skips by count.
Json WithObjects(const std::vector<Json>& objects) {
  Json doc = SampleSceneDocument();
  for (const Json& o : objects) doc["objects"].push_back(o);
  return doc;
}

// A body and a head standing on `feet`.
void AddCharacter(std::vector<Json>& out, const std::string& name, glm::vec3 feet, const char* body,
                  int layer = kCharacterLayer) {
  // With meshes of unit size the two parts meet: the body is 1.5 high and centred 0.75 above the
  // feet, so it ends at 1.5, and the head, 0.7 high and centred at 1.85, reaches from 1.5 to 2.2.
  // A change to one height needs the other part moved.
  out.push_back(SceneObject(name + "Body", layer, feet + glm::vec3(0, 0.75f, 0), {0, 25, 0},
                            {0.8f, 1.5f, 0.5f}, Json::array({MeshRendererEntry("Cube", body)})));
  out.push_back(SceneObject(name + "Head", layer, feet + glm::vec3(0, 1.85f, 0), {0, 0, 0},
                            {0.7f, 0.7f, 0.7f},
                            Json::array({MeshRendererEntry("Sphere", "CharacterSkin")})));
}

// Adds a component to an object of the scene document.
void AddComponentTo(Json& doc, const std::string& object, Json component) {
  // Object names must be unique here, because the first match takes the component by move. A name
  // that isn't in the document adds nothing.
  for (Json& o : doc["objects"])
    if (o["name"] == object) o["components"].push_back(std::move(component));
}

// The only showcase that changes an object of the sample scene instead of just adding new ones.
// The shadow plane lies at 0.01, just above the ground at 0, and the feature's mask, 1 << 11 =
// 2048, picks the character layer alone.
Showcase TwistShadow() {
  std::vector<Json> objects;
  AddCharacter(objects, "Hero", {-3.4f, 0, -2.5f}, "CharacterRed");
  AddCharacter(objects, "Friend", {-1.0f, 0, -3.8f}, "CharacterTeal");
  AddCharacter(objects, "Guard", {1.4f, 0, -2.6f}, "CharacterRed");
  Json doc = WithObjects(objects);
  // The config rides on the ground, which the camera always sees.
  AddComponentTo(
      doc, "Ground",
      Json{{"type", "TwistShadowGlobalConfig"},
           {"fields",
            {{"planeY", 0.01}, {"twistShadowColor", {0.15, 0.12, 0.25, 0.6}}, {"mode", 0}}}});
  return {"twist_shadow.png",
          WithFeatures({Json{{"type", "TwistShadowFeature"},
                             {"fields",
                              {{"m_Mask", 1 << kCharacterLayer},
                               {"m_Event", 300},
                               {"m_Material", "TwistShadowMat"}}}}}),
          doc,
          {}};
}

Showcase Portrait() {
  std::vector<Json> objects;
  // Far below the scene, where only the portrait camera looks.
  AddCharacter(objects, "Portrait", {0, -20.0f, 0}, "CharacterTeal");
  auto before = [](int frame) {
    // One request at frame 0 is enough for the whole showcase. Without a feature instance at that
    // frame there is no later try, and the portrait is never asked for.
    if (frame != 0 || !RenderPortraitFeature::Instance) return;
    auto data = std::make_shared<CustomCameraData>();
    data->FieldOfView = 30.0f;
    data->NearClipPlane = 0.3f;
    data->FarClipPlane = 50.0f;
    data->LookDir = {0, 0, 1};
    // The character's feet are at y = -20 and it is 2.2 high, so -18.9 is its middle. The point
    // lies 3.2 before it on the z axis, and LookDir faces it along +z.
    data->LocalToWordPosition = {0, -18.9f, -3.2f};
    data->Position = {1080, 470};
    data->Scale = 0.22f;
    data->Material = engine::RenderAssets::Global().FindMaterial("PortraitBackgroundMat");
    // The objects are looked up when the frame callback runs, by which time the scene is loaded;
    // they don't exist yet while the showcase is being built. A name that isn't found is left out.
    for (const char* name : {"PortraitBody", "PortraitHead"})
      if (engine::GameObject* go = engine::GameObject::Find(name))
        data->Renderers.emplace_back(go->GetComponent<engine::MeshRenderer>());
    RenderPortraitFeature::Instance->SetData(data);
  };
  return {
      "portrait.png",
      WithFeatures({Json{{"type", "RenderPortraitFeature"},
                         {"fields", {{"m_Event", 500}, {"lightDirectionAngle", {25, -35, 0}}}}}}),
      WithObjects(objects), before};
}

Showcase ScreenSpaceReflection() {
  std::vector<Json> objects;
  // Raised 0.02 above the ground, which lies at y = 0, so that the two flat surfaces don't compete
  // for the same depth.
  objects.push_back(SceneObject("ReflectiveFloor", 0, {0, 0.02f, 4}, {0, 0, 0}, {1, 1, 1},
                                Json::array({MeshRendererEntry("Floor", "SSPRFloorMat")})));
  // Switches the feature on ahead of each frame, not just the first, and skips this while there is
  // no instance.
  auto before = [](int) {
    if (auto* f = ScreenSpacePlanarReflectionsFeature::instance) f->enabled = true;
  };
  return {"sspr.png",
          WithFeatures({Json{{"type", "ScreenSpacePlanarReflectionsFeature"},
                             {"fields",
                              {{"settings",
                                {{"reflectionCS", "Sample/ScreenSpacePlanarReflection"},
                                 {"reflectionShader", "Sample/SSPRSurface"}}}}}}}),
          WithObjects(objects), before};
}

Showcase PlanarReflectionShowcase() {
  std::vector<Json> objects;
  // The mirror reflects the spheres, cubes and models; the ground lies below it and is clipped.
  objects.push_back(SceneObject("Mirror", kMirrorLayer, {0, 0.02f, 4}, {0, 0, 0}, {1, 1, 1},
                                Json::array({MeshRendererEntry("Floor", "MirrorMat"),
                                             Json{{"type", "PlanarReflectionToggle"},
                                                  {"fields",
                                                   {{"m_LayerMask", 1 | (1 << kModelLayer)},
                                                    {"m_TextureScale", 1.0},
                                                    {"m_BlurIterations", 2},
                                                    {"m_BlurOffset", 1}}}}})));
  return {"reflection.png",
          WithFeatures({Json{{"type", "PlanarReflection"}}}),
          WithObjects(objects),
          {}};
}

// With a full-screen UI the base camera skips the scene (only cross-stack passes run for it) and
// the UI covers the screen; the model texture is still drawn.
Showcase UIModel(bool fullScreen) {
  std::vector<Json> objects;
  // The model stands where the base camera's culling finds it; the scene's own passes leave its
  // layer out, so it shows only in the UI. The rig looks at its face, where the pass's light
  // (from +z) falls.
  AddCharacter(objects, "Model", {4.5f, 0, -4.0f}, "CharacterRed", kUIModelLayer);
  // Turned by 180 degrees about y, the rig looks along -z from z = -0.9 to the model at z = -4,
  // which is 3.1 away. Its height of 1.2 is a little above the middle of the 2.2 high model.
  objects.push_back(SceneObject(
      "ModelRig", 0, {4.5f, 1.2f, -0.9f}, {0, 180, 0}, {1, 1, 1},
      Json::array(
          {Json{{"type", "VirtualCamera"},
                {"fields", {{"m_Lens", {{"FieldOfView", 42}, {"NearClipPlane", 0.3}}}}}}})));
  // The UI camera's culling mask in the sample scene includes 1 << 5, so objects on this layer are
  // drawn by it and left out by the main camera.
  const int ui = 5;
  // The UI camera looks along +z, so the frame at z = 0.1 lies behind the image at z = 0, and its
  // larger scale leaves a border around it. The sorting orders agree with the depths: backdrop -1,
  // frame 0, image 2.
  objects.push_back(SceneObject("ModelFrame", ui, {5.6f, 0.9f, 0.1f}, {0, 0, 0}, {1.9f, 1.9f, 1},
                                Json::array({MeshRendererEntry("Quad", "UIModelFrameMat")})));
  objects.push_back(SceneObject(
      "ModelImage", ui, {5.6f, 0.9f, 0.0f}, {0, 0, 0}, {1.8f, 1.8f, 1},
      Json::array({MeshRendererEntry("Quad", "UIModelImageMat", 2),
                   Json{{"type", "UIDrawModelHelper"},
                        {"fields",
                         {{"m_VirtualCamera", "ModelRig"}, {"renderTextureSize", {360, 360}}}}}})));
  // Stays empty without the full-screen UI; callers test a callback before they use it.
  std::function<void(int)> request;
  if (fullScreen) {
    objects.push_back(SceneObject("Backdrop", ui, {0, 0, 0.5f}, {0, 0, 0}, {9.0f, 5.0f, 1},
                                  Json::array({MeshRendererEntry("Quad", "UIBackdropMat", -1)})));
    request = [](int) { RendererFeatures::UIRender::UIRenderFeature::SetFullScreen(true); };
  }
  Json asset =
      WithFeatures({Json{{"type", "UIDrawModelFeature"},
                         {"fields", {{"m_Setting", {{"layerMask", 1 << kUIModelLayer}}}}}}});
  // Clears bit 13 and keeps the other layers. The pass's own mask, 1 << 13 = 8192, is the exact
  // opposite, so the model goes into the texture but not into the scene's opaque pass.
  asset["renderers"][0]["fields"]["m_OpaqueLayerMask"] = ~(1 << kUIModelLayer);
  return {"ui_model.png", asset, WithObjects(objects), request};
}

// Needs the sample shaders and the running engine's layer table. Each public function below calls
// it, so either can be used without the other.
void RegisterShowcaseContent() {
  RegisterShowcaseAssets();
  auto floor = engine::MeshPrimitives::Plane(26.0f, 8);
  // The name is set before the mesh is added, because the reflective floor and the mirror refer to
  // it as "Floor".
  floor->SetName("Floor");
  engine::RenderAssets::Global().Add(floor);
}

}  // namespace

std::vector<Showcase> FeatureShowcases() {
  RegisterShowcaseContent();
  return {TwistShadow(), Portrait(), ScreenSpaceReflection(), PlanarReflectionShowcase(),
          UIModel(true)};
}

Showcase AllFeaturesShowcase() {
  // The UI model without its full-screen UI, which would hide the scene from the others.
  RegisterShowcaseContent();
  // Takes part in the merge in this order, which also becomes the order of the added features,
  // objects and requests.
  std::vector<Showcase> all = {TwistShadow(), Portrait(), ScreenSpaceReflection(),
                               PlanarReflectionShowcase(), UIModel(false)};
  // The sample has 4 features and 26 objects, so a showcase's additions start at indices 4 and 26.
  // Counting them here keeps the merge right when the sample grows.
  const size_t sampleFeatures = SamplePipelineAsset()["renderers"][0]["features"].size();
  const size_t sampleObjects = SampleSceneDocument()["objects"].size();
  // The twist shadow's scene comes first: it is the one that adds to a sample object.
  Showcase merged = all.front();
  merged.file = "all_features.png";
  std::vector<std::function<void(int)>> requests;
  for (const Showcase& s : all) {
    // Requests are gathered before the first showcase is skipped, since its features and objects
    // are in the merged copy already but a request of its own would not be.
    if (s.beforeFrame) requests.push_back(s.beforeFrame);
    if (&s == &all.front()) continue;
    const Json& features = s.pipelineAsset["renderers"][0]["features"];
    for (size_t i = sampleFeatures; i < features.size(); ++i)
      merged.pipelineAsset["renderers"][0]["features"].push_back(features[i]);
    const Json& objects = s.sceneDocument["objects"];
    for (size_t i = sampleObjects; i < objects.size(); ++i)
      merged.sceneDocument["objects"].push_back(objects[i]);
    // The UI model's renderer leaves the model layer out of the scene's opaque pass.
    if (s.file == "ui_model.png")
      merged.pipelineAsset["renderers"][0]["fields"] = s.pipelineAsset["renderers"][0]["fields"];
  }
  // The list is captured by value because the local vector is gone once the function returns. The
  // frame number is passed on, as the portrait acts on frame 0 only.
  merged.beforeFrame = [requests](int frame) {
    for (const auto& r : requests) r(frame);
  };
  return merged;
}

}  // namespace samples
