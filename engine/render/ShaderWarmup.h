// Shader warm-up: a shader's variants listed in a shader variant collection are prepared for a
// given vertex layout before anything draws with them. The CPU device runs C++ programs and has
// nothing to compile, so a warm-up records what it was asked to prepare (collection, shader,
// layout and the collection's variants of that shader); tests and diagnostics read the records.
//
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AssetTypes.h"
#include "engine/render/Shader.h"

namespace engine {

// Values as the engine reports them.
enum class VertexAttribute : std::int32_t {
  Position = 0,
  Normal = 1,
  Tangent = 2,
  Color = 3,
  TexCoord0 = 4,
  TexCoord1 = 5,
  TexCoord2 = 6,
  TexCoord3 = 7,
  TexCoord4 = 8,
  TexCoord5 = 9,
  TexCoord6 = 10,
  TexCoord7 = 11,
  BlendWeight = 12,
  BlendIndices = 13,
};

enum class VertexAttributeFormat : std::int32_t {
  Float32 = 0,
  Float16 = 1,
  UNorm8 = 2,
  SNorm8 = 3,
  UNorm16 = 4,
  SNorm16 = 5,
  UInt8 = 6,
  SInt8 = 7,
  UInt16 = 8,
  SInt16 = 9,
  UInt32 = 10,
  SInt32 = 11,
};

// One vertex attribute of a layout: which, its element format, its element count (1-4) and the
// vertex stream it comes from.
struct VertexAttributeDescriptor {
  VertexAttribute attribute = VertexAttribute::Position;
  VertexAttributeFormat format = VertexAttributeFormat::Float32;
  int dimension = 3;
  int stream = 0;
  bool operator==(const VertexAttributeDescriptor&) const = default;
};

// The vertex layout a shader is warmed up for.
struct ShaderWarmupSetup {
  std::vector<VertexAttributeDescriptor> vdecl;
};

struct ShaderWarmupRecord {
  std::string collection;
  std::string shader;
  std::vector<VertexAttributeDescriptor> layout;
  // The collection's variants of that shader (their keywords); none is a warm-up of nothing.
  std::vector<std::vector<std::string>> variants;
};

class ShaderWarmup {
 public:
  static void WarmupShaderFromCollection(const ShaderVariantCollectionAsset& collection,
                                         const Shader& shader, const ShaderWarmupSetup& setup);
  static const std::vector<ShaderWarmupRecord>& Records() { return s_Records; }
  static void ClearRecords() { s_Records.clear(); }

 private:
  static inline std::vector<ShaderWarmupRecord> s_Records;
};

}  // namespace engine
