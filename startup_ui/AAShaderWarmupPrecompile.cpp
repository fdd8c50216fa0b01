// The precompile mode of the shader warm-up and its vertex layouts.
#include "engine/assets/ContentAddressing.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "startup_ui/AAShaderWarmup.h"

using namespace engine;

namespace {

using Attr = VertexAttribute;
using Fmt = VertexAttributeFormat;

// One run: the running count and the shaders with a layout, in load order.
struct PrecompileRun {
  int count = 0;
  // Fixed when the run starts, as shaders plus collections: three shader keys and two collection
  // keys give 5, and a load that fails leaves count short of it.
  int total = 0;
  // Parallel to setups: entry i of one belongs to entry i of the other, so both must grow
  // together.
  std::vector<std::shared_ptr<Shader>> shaders;
  std::vector<ShaderWarmupSetup> setups;
};

// The downcast is unchecked, so this accepts only operations that really are ContentOperation, as
// those of the content loads here are. The shared pointer lets a completion callback keep the
// operation beyond its own call.
std::shared_ptr<ContentOperation> OperationOf(AsyncOperation& operation) {
  return static_cast<ContentOperation&>(operation).shared_from_this();
}

}  // namespace

// Only starts the shader load; the rest runs in callbacks, the collections being requested from
// the shaders' completion. Both lists must be filled beforehand and left unchanged until the
// completion event, because the total is taken here while svcList is read again later.
void AAShaderWarmup::PreCompileShader() {
  auto run = std::make_shared<PrecompileRun>();
  run->total = static_cast<int>(shaderList.size() + svcList.size());
  // Captured by the callbacks so that the instance, and its events, outlive a ResetInstance during
  // the loads.
  std::shared_ptr<AAShaderWarmup> self = shared_from_this();

  auto onShader = [self, run](const std::shared_ptr<Shader>& shader) {
    Log::Info("[shader compile] load shader " + shader->Name());
    run->count += 1;
    self->OnShaderWarmup.Invoke(run->count, run->total);
    // Shaders without a layout still count as progress but are never warmed.
    if (std::optional<ShaderWarmupSetup> setup = SetupForShader(shader->Name())) {
      run->shaders.push_back(shader);
      run->setups.push_back(std::move(*setup));
      Log::Info("[shader compile] create shader setup " + shader->Name());
    }
  };
  auto onCollection = [self, run](const std::shared_ptr<ShaderVariantCollectionAsset>& svc) {
    Log::Info("[shader compile] OnAssetComplete precompile shader " + svc->Name());
    run->count += 1;
    self->OnShaderWarmup.Invoke(run->count, run->total);
    // Needs the shader list filled, which is why the collections load second. Every collection is
    // run against every kept shader: two collections and three kept shaders make six warm-up
    // calls.
    for (size_t i = 0; i < run->shaders.size(); ++i)
      ShaderWarmup::WarmupShaderFromCollection(*svc, *run->shaders[i], run->setups[i]);
  };

  auto shaders = ContentAddressing::LoadAssetsAsync<Shader>(shaderList, onShader);
  // The collections follow the shaders whether or not every shader loaded.
  shaders.Completed() += [self, onCollection](AsyncOperation& shaderLoad) {
    // Held until the collections are done, so the shaders are not released while they are still
    // being warmed.
    std::shared_ptr<ContentOperation> shaderOperation = OperationOf(shaderLoad);
    auto collections = ContentAddressing::LoadAssetsAsync<ShaderVariantCollectionAsset>(
        self->svcList, onCollection);
    collections.Completed() += [self, shaderOperation](AsyncOperation& collectionLoad) {
      Log::Info("[shader compile] precompile shader completed");
      ContentAddressing::ReleaseOperation(*OperationOf(collectionLoad));
      ContentAddressing::ReleaseOperation(*shaderOperation);
      // Raised last and without looking at either load's status, so listeners waiting for the end
      // also hear of a run whose loads failed.
      self->OnShaderWarmupComplete.Invoke();
    };
  };
}

// Position is always present and each flag adds one attribute. A skinned call with normal, tangent
// and the first UV gives position, normal and tangent in stream 0, TexCoord0 in stream 1, and
// weights and indices in stream 2.
ShaderWarmupSetup AAShaderWarmup::CreateShaderWarmupSetup(bool isSkinnedMesh, bool hasNormal,
                                                          bool hasTangent, bool hasColor,
                                                          bool hasUV, bool hasUV1, bool hasUV2) {
  // Skinned meshes keep full-precision positions and normals in stream 0; static meshes pack
  // them as halves, their normals and tangents beside the colours and UVs in stream 1.
  const Fmt f = isSkinnedMesh ? Fmt::Float32 : Fmt::Float16;
  // Applies to normal and tangent only; position stays in stream 0 for both kinds of mesh.
  const int s = isSkinnedMesh ? 0 : 1;
  const Fmt u = isSkinnedMesh ? Fmt::SNorm16 : Fmt::Float16;
  ShaderWarmupSetup setup;
  std::vector<VertexAttributeDescriptor>& v = setup.vdecl;
  v.push_back({Attr::Position, f, 3, 0});
  if (hasNormal) v.push_back({Attr::Normal, f, 3, s});
  if (hasTangent) v.push_back({Attr::Tangent, f, 4, s});
  if (hasColor) v.push_back({Attr::Color, Fmt::UNorm8, 4, 1});
  if (hasUV) v.push_back({Attr::TexCoord0, u, 2, 1});
  if (hasUV1) v.push_back({Attr::TexCoord1, u, 2, 1});
  if (hasUV2) v.push_back({Attr::TexCoord2, u, 2, 1});
  if (isSkinnedMesh) {
    v.push_back({Attr::BlendWeight, Fmt::UNorm16, 4, 2});
    v.push_back({Attr::BlendIndices, Fmt::UInt16, 4, 2});
  }
  return setup;
}

// Built by hand because everything sits in stream 0 and the second and third UV sets have four
// components, where the general builder gives two.
ShaderWarmupSetup AAShaderWarmup::CreateShaderWarmupSetupForParticleUnlit() {
  return {{{Attr::Position, Fmt::Float16, 3, 0},
           {Attr::Normal, Fmt::SNorm16, 3, 0},
           {Attr::Tangent, Fmt::SNorm16, 4, 0},
           {Attr::Color, Fmt::Float16, 4, 0},
           {Attr::TexCoord0, Fmt::Float16, 2, 0},
           {Attr::TexCoord1, Fmt::Float16, 4, 0},
           {Attr::TexCoord2, Fmt::Float16, 4, 0}}};
}

// The general builder uses one format for position and normal, so it cannot express this mix of
// full-precision position and half-precision normal.
ShaderWarmupSetup AAShaderWarmup::CreateShaderWarmupSetupForTerrain() {
  return {{{Attr::Position, Fmt::Float32, 3, 0},
           {Attr::Normal, Fmt::Float16, 3, 0},
           {Attr::TexCoord0, Fmt::Float16, 2, 0}}};
}

ShaderWarmupSetup AAShaderWarmup::CreateShaderWarmupSetupForRadialBlur() {
  return {{{Attr::Position, Fmt::Float32, 3, 0},
           {Attr::TexCoord0, Fmt::Float16, 2, 0},
           {Attr::TexCoord1, Fmt::Float16, 4, 0}}};
}

// Compares case-sensitive text. No name appears in two groups, so the order of the checks does not
// affect the result.
std::optional<ShaderWarmupSetup> AAShaderWarmup::SetupForShader(const std::string& name) {
  auto is = [&name](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == n) return true;
    return false;
  };
  if (is({"Custom/Character/ToonV2", "Custom/Character/ToonV2Face"}))
    return CreateShaderWarmupSetup(true, true, true, false, true, false, false);
  // With every flag off, the layout is a single half-precision position in stream 0.
  if (is({"Custom/Character/TwistShadow", "Custom/Character/TwistShadowCircle",
          "Skybox/CubemapGlow"}))
    return CreateShaderWarmupSetup(false, false, false, false, false, false, false);
  if (is({"Custom/Scene/Texture"}))
    return CreateShaderWarmupSetup(true, false, false, false, true, false, false);
  if (is({"Custom/Scene/Lit", "Custom/Scene/LitAlphaClip"}))
    return CreateShaderWarmupSetup(false, true, true, false, true, true, true);
  // The Lit layout plus vertex colour: seven attributes instead of six.
  if (is({"Custom/Scene/LitVertexAnim", "Custom/Scene/LitAlphaClipVertexAnim"}))
    return CreateShaderWarmupSetup(false, true, true, true, true, true, true);
  if (is({"Custom/Scene/LitLightmap"}))
    return CreateShaderWarmupSetup(true, true, true, false, true, true, false);
  if (is({"Custom/Particles/Unlit", "Custom/Particles/Unlit_Channel"}))
    return CreateShaderWarmupSetupForParticleUnlit();
  if (is({"PostProcessEX/RadialBlur"})) return CreateShaderWarmupSetupForRadialBlur();
  // The render pipeline's lit terrain shader and its hidden companions.
  if (is({"Universal Render Pipeline/Terrain/Lit",
          "Hidden/Universal Render Pipeline/Terrain/Lit (Base Pass)",
          "Hidden/Universal Render Pipeline/Terrain/Lit (Add Pass)",
          "Hidden/Universal Render Pipeline/Terrain/Lit (Basemap Gen)"}))
    return CreateShaderWarmupSetupForTerrain();
  // The caller takes this as a sign to leave the shader out of the warm-up, not as an error.
  return std::nullopt;
}
