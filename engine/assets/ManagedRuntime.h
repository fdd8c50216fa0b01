// The managed-code runtime: the engine keeps the assemblies loaded into the process and the
// supplementary metadata given for ahead-of-time compiled assemblies, from images in the format of
// AssemblyImage.h. Nothing is executed; the records are what the program reports and tests read.
// Every call validates the image first and answers with a LoadImageErrorCode, never an exception.
//
// Metadata modes: superset (1) accepts any well-formed image, which may carry more than the
// player's own build of that assembly; consistent (0) accepts only an image of a built-in assembly
// (RegisterBuiltInAssembly) whose payload is exactly the player's.
//
// Process-wide and thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssemblyImage.h"

namespace engine {

enum class MetadataMode : int { Consistent = 0, SuperSet = 1 };

struct LoadedAssembly {
  std::string name;
  size_t imageSize = 0;
  size_t payloadSize = 0;
  std::string payloadMd5;
  int order = 0;  // 0 for the first assembly loaded
};

struct LoadedMetadata {
  std::string name;
  size_t imageSize = 0;
  MetadataMode mode = MetadataMode::SuperSet;
  int order = 0;
};

struct AssemblyLoadResult {
  LoadImageErrorCode code = LoadImageErrorCode::OK;
  std::string name;  // the assembly's name when the header could be read
};

class ManagedRuntime {
 public:
  static LoadImageErrorCode LoadMetadataForAOTAssembly(std::span<const std::uint8_t> image,
                                                       MetadataMode mode);
  static AssemblyLoadResult LoadAssembly(std::span<const std::uint8_t> image);

  static std::vector<LoadedAssembly> LoadedAssemblies();
  static std::vector<LoadedMetadata> Metadata();
  static bool IsAssemblyLoaded(std::string_view name);

  // An assembly compiled into the player (consistent mode checks against these).
  static void RegisterBuiltInAssembly(std::string name, std::string payloadMd5);
  // Forgets every assembly, metadata record and built-in assembly (tests).
  static void Reset();
};

}  // namespace engine
