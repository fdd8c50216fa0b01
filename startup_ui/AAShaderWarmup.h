// The shader warm-up. Before the game's first scene loads, the loading screen starts it
// (CompileShader) once the managed code is loaded: every material of the material collection
// "material_collection" is drawn in front of the main camera, 17 materials at a time on one set
// of renderers (two per mesh of the collection), so the driver has compiled what the game will
// draw. The record "cache/ShaderVersion" in the persistent data folder holds the bootstrap's
// warm-up version after a run that reached the drawing; while it matches, a run completes at once.
// Afterwards five shaders stay loaded for the process's life and the collection is released.
//
// Every run ends by raising OnShaderWarmupComplete: skipped, collection missing or null, no main
// camera, no light in the scene, or drawn.
//
// The precompile mode (PreCompileShader) warms the shaders of `shaderList` from the variant
// collections of `svcList` for the vertex layouts of known shader names; the start-up road does
// not use it.
//
// A plain single instance, created on first use; main thread only (its waits resume there).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/render/ShaderWarmup.h"
#include "startup_ui/MaterialCollection.h"

class AAShaderWarmup : public std::enable_shared_from_this<AAShaderWarmup> {
 public:
  static AAShaderWarmup& Instance();
  // Forgets the instance (a new boot in the same process starts from a fresh one); a run still
  // under way keeps the old instance alive until it ends.
  static void ResetInstance();

  static constexpr int kMaterialBatchSize = 17;
  static constexpr const char* kMaterialCollectionKey = "material_collection";
  // The shaders kept loaded after the pre-draw.
  static const std::vector<std::string>& KeptShaderKeys();
  // The version record: the persistent data folder's "cache/ShaderVersion".
  static std::string ShaderVersionPath();

  // Content keys of the precompile mode; nothing in the start-up road fills them.
  std::vector<std::string> shaderList;
  std::vector<std::string> svcList;
  // Progress: (index of the batch's first material + 1, material count) per batch drawn, or a
  // running count of loaded shaders and collections out of both lists in the precompile mode.
  engine::Event<int, int> OnShaderWarmup;
  engine::Event<> OnShaderWarmupComplete;

  // Starts a warm-up run; returns at the run's first wait (at once, after the completion event,
  // when the record matches).
  void CompileShader();
  // The precompile mode: loads the shaders of shaderList, then the variant collections of svcList,
  // and warms every shader with a known layout from each collection.
  void PreCompileShader();

 private:
  AAShaderWarmup() = default;

  engine::Task<void> WarmupShaderFromPreDraw();
  bool CompareShaderVersion();
  void WriteShaderVersion();
  engine::Task<void> PreDrawCollection(
      std::shared_ptr<TA::ShaderWarmUp::MaterialCollection> collection);

  // Vertex layouts of the precompile mode.
  static engine::ShaderWarmupSetup CreateShaderWarmupSetup(bool isSkinnedMesh, bool hasNormal,
                                                           bool hasTangent, bool hasColor,
                                                           bool hasUV, bool hasUV1, bool hasUV2);
  static engine::ShaderWarmupSetup CreateShaderWarmupSetupForParticleUnlit();
  static engine::ShaderWarmupSetup CreateShaderWarmupSetupForTerrain();
  static engine::ShaderWarmupSetup CreateShaderWarmupSetupForRadialBlur();
  // The layout for a shader name (exact text), or none for a shader the mode does not warm.
  static std::optional<engine::ShaderWarmupSetup> SetupForShader(const std::string& shaderName);

  static inline std::shared_ptr<AAShaderWarmup> s_Instance;
};
