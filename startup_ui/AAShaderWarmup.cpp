#include "startup_ui/AAShaderWarmup.h"

#include <chrono>

#include "boot/AOT.h"
#include "boot/AOTCompanions.h"
#include "content/ExtensionMethods.h"
#include "engine/assets/ContentAddressing.h"
#include "engine/assets/Resources.h"
#include "engine/async/Delay.h"
#include "engine/core/Application.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

using namespace engine;
using TA::ShaderWarmUp::MaterialCollection;

namespace {

constexpr std::chrono::milliseconds kBatchWait{1};
constexpr std::chrono::milliseconds kClosingWait{100};

std::string VersionText() { return std::to_string(GameAOT::AOTVersion::GetVersion()); }

// An object named after the mesh under the warm-up root, with the mesh in a filter and a renderer.
MeshRenderer* AddMeshObject(GameObject& root, const std::shared_ptr<Mesh>& mesh) {
  GameObject* go = GameObject::Create(mesh ? mesh->Name() : "Mesh");
  go->GetTransform().SetParent(&root.GetTransform(), false);
  go->GetTransform().SetLocalPosition(glm::vec3(0.0f));
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  return go->AddComponent<MeshRenderer>();
}

}  // namespace

AAShaderWarmup& AAShaderWarmup::Instance() {
  if (!s_Instance) s_Instance = std::shared_ptr<AAShaderWarmup>(new AAShaderWarmup());
  return *s_Instance;
}

void AAShaderWarmup::ResetInstance() { s_Instance.reset(); }

const std::vector<std::string>& AAShaderWarmup::KeptShaderKeys() {
  static const std::vector<std::string> s_Keys = {
      "shader_charactertoonv2", "shader_charactertoonv2face", "shader_lit",
      "shader_particlesunlit_qez", "shader_particlesunlitchannel"};
  return s_Keys;
}

std::string AAShaderWarmup::ShaderVersionPath() {
  return Path::Combine(Path::Combine(Application::PersistentDataPath(), "cache"), "ShaderVersion");
}

// Nothing awaits the run and the loading screen waits for its completion, so an exception that
// ends it ends the start rather than leave the screen up for ever.
void AAShaderWarmup::CompileShader() { GameAOT::AOT::RunStartTask(WarmupShaderFromPreDraw()); }

bool AAShaderWarmup::CompareShaderVersion() {
  const std::string path = ShaderVersionPath();
  try {
    return File::Exists(path) && File::ReadAllText(path) == VersionText();
  } catch (const std::exception& e) {
    // An unreadable record counts as a mismatch: the warm-up runs again.
    Log::Warning("[AAShaderWarmUp] " + FullText(e));
    return false;
  }
}

void AAShaderWarmup::WriteShaderVersion() {
  const std::string path = ShaderVersionPath();
  try {
    std::string folder = Path::GetDirectoryName(path);
    if (!Directory::Exists(folder)) Directory::CreateDirectory(folder);
    File::WriteAllTextAtomic(path, VersionText());
  } catch (const std::exception& e) {
    // Without the record the next start warms up again; this run still completes.
    Log::Warning("[AAShaderWarmUp] " + FullText(e));
  }
}

Task<void> AAShaderWarmup::WarmupShaderFromPreDraw() {
  // The run keeps its instance, even one that was reset meanwhile.
  std::shared_ptr<AAShaderWarmup> self = shared_from_this();
  if (CompareShaderVersion()) {
    OnShaderWarmupComplete.Invoke();
    co_return;
  }

  ContentHandle<std::shared_ptr<MaterialCollection>> load =
      ContentAddressing::LoadAssetAsync<MaterialCollection>(kMaterialCollectionKey);
  co_await ExtensionMethods::GetAwaiter(load.Operation());
  if (load.Status() != OperationStatus::Succeeded) {
    ContentAddressing::Release(load);
    OnShaderWarmupComplete.Invoke();
    co_return;
  }
  std::shared_ptr<MaterialCollection> collection = load.Result();
  if (!collection) {
    Log::Error("[AAShaderWarmUp] material collection is null");
    ContentAddressing::Release(load);
    OnShaderWarmupComplete.Invoke();
    co_return;
  }

  co_await PreDrawCollection(collection);
  // Nothing of the run holds the collection any more, so the unload below can let it go.
  collection.reset();
  co_await Delay(kClosingWait);
  WriteShaderVersion();

  Log::Info("[AAShaderWarmUp] release material collection start");
  // Never released: these shaders stay loaded for the process's life. Begun before the
  // collection's release, so bundles both need stay open.
  ContentHandle<std::vector<std::shared_ptr<Object>>> kept =
      ContentAddressing::LoadAssetsAsync<Object>(KeptShaderKeys(), nullptr);
  (void)kept;
  ContentAddressing::Release(load);
  co_await Delay(kClosingWait);
  std::shared_ptr<UnloadUnusedAssetsOperation> unload = Resources::UnloadUnusedAssets();
  co_await ExtensionMethods::GetAwaiter(*unload);
  Log::Info("[AAShaderWarmUp] release material collection end");
  co_await Delay(kClosingWait);
  OnShaderWarmupComplete.Invoke();
}

Task<void> AAShaderWarmup::PreDrawCollection(std::shared_ptr<MaterialCollection> collection) {
  Camera* camera = Camera::Main();
  if (!camera) {
    Log::Error("[AAShaderWarmUp] camera is null");
    co_return;
  }
  GameObject* root = GameObject::Create("ShaderWarmupHelper");
  root->GetTransform().SetParent(&camera->GetTransform(), false);
  root->GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, 5.0f));
  // The camera (and the root with it) may go while the batches wait.
  const Ref<GameObject> rootRef(root);

  // Each mesh twice: on the default layer, then on "model", lightmapped, in rendering layers 1|2.
  const std::vector<std::shared_ptr<Mesh>>& meshes = collection->Meshes();
  std::vector<Ref<Renderer>> renderers;
  renderers.reserve(meshes.size() * 2);
  for (const std::shared_ptr<Mesh>& mesh : meshes)
    renderers.emplace_back(AddMeshObject(*root, mesh));
  const int modelLayer = LayerMask::NameToLayer("model");
  for (const std::shared_ptr<Mesh>& mesh : meshes) {
    MeshRenderer* renderer = AddMeshObject(*root, mesh);
    try {
      renderer->GetGameObject().SetLayer(modelLayer);
    } catch (const ArgumentException& e) {
      // A project without the layer: the object stays where it is, as the platform does.
      Log::Error(e.what());
    }
    renderer->SetLightmapIndex(0);
    renderer->SetRenderingLayerMask(3);
    renderers.emplace_back(renderer);
  }

  const std::shared_ptr<Texture2D>& black = Texture2D::BlackTexture();
  LightmapSettings::SetLightmaps({LightmapData{black, nullptr, black}});
  LightmapSettings::SetMode(LightmapsMode::NonDirectional);
  // A scene without a light keeps the rest of the warm-up.
  std::vector<Light*> lights = Light::AllLights();
  if (!lights.empty()) {
    Light* light = lights.front();
    light->SetBakingOutput({0, 0, LightmapBakeType::Mixed, MixedLightingMode::Shadowmask, true});
    light->SetShadows(LightShadows::Soft);
  }
  Shader::EnableKeyword("GLOBAL_CUSTOM_FOG");

  // Slots the last, shorter batch does not fill keep the previous batch's materials.
  const std::vector<std::shared_ptr<Material>>& materials = collection->Materials();
  const int count = static_cast<int>(materials.size());
  std::vector<std::shared_ptr<Material>> slots(kMaterialBatchSize);
  for (int i = 0; i < count; i += kMaterialBatchSize) {
    for (int j = 0; j < kMaterialBatchSize && i + j < count; ++j)
      slots[static_cast<size_t>(j)] = materials[static_cast<size_t>(i + j)];
    for (const Ref<Renderer>& renderer : renderers)
      if (Renderer* live = renderer.Get()) live->SetSharedMaterials(slots);
    OnShaderWarmup.Invoke(i + 1, count);
    co_await Delay(kBatchWait);
  }

  if (GameObject* live = rootRef.Get()) Object::Destroy(live);
  Log::Info("[AAShaderWarmUp] pre draw complete");
}
