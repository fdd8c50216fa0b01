/*
 * Appends one record per call with copies of the layout and of the matching variants' keywords;
 * variants match by shader name, and a call without a match still leaves a record.
 */
#include "engine/render/ShaderWarmup.h"

namespace engine {

void ShaderWarmup::WarmupShaderFromCollection(const ShaderVariantCollectionAsset& collection,
                                              const Shader& shader,
                                              const ShaderWarmupSetup& setup) {
  ShaderWarmupRecord record{collection.Name(), shader.Name(), setup.vdecl, {}};
  for (const ShaderVariantCollectionAsset::Variant& variant : collection.variants)
    if (variant.shader == shader.Name()) record.variants.push_back(variant.keywords);
  s_Records.push_back(std::move(record));
}

}  // namespace engine
