// Field codecs of render types that settings records hold: shaders and compute shaders by name
// (from their libraries; an unknown name is an error naming the field) and render-queue ranges.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"

namespace engine::internal {

// Shared by the two shader codecs below; T needs a static Find by name and a Name method.
template <class T>
struct NamedShaderCodec {
  static void Read(const Json& j, std::shared_ptr<T>& out, const std::string& path) {
    // Null and the empty string both mean no shader, which is different from an unknown name.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      out.reset();
      return;
    }
    if (!j.is_string()) ThrowFieldType(path, "a shader name", j);
    // The field is assigned before the check, so after a failed lookup it is already null when the
    // exception leaves.
    out = T::Find(j.get<std::string>());
    if (!out)
      throw JsonException("field '" + path + "': no shader named '" + j.get<std::string>() + "'");
  }
  // A null pointer is written as JSON null, which Read turns back into a null pointer.
  static Json Write(const std::shared_ptr<T>& v) { return v ? Json(v->Name()) : Json(nullptr); }
};

// Forwards to the shared codec without the read context, as a lookup by name doesn't need it.
template <>
struct FieldCodec<std::shared_ptr<Shader>> {
  static void Read(const Json& j, std::shared_ptr<Shader>& out, ReadContext*,
                   const std::string& path) {
    NamedShaderCodec<Shader>::Read(j, out, path);
  }
  static Json Write(const std::shared_ptr<Shader>& v) { return NamedShaderCodec<Shader>::Write(v); }
};

template <>
struct FieldCodec<std::shared_ptr<ComputeShader>> {
  static void Read(const Json& j, std::shared_ptr<ComputeShader>& out, ReadContext*,
                   const std::string& path) {
    NamedShaderCodec<ComputeShader>::Read(j, out, path);
  }
  static Json Write(const std::shared_ptr<ComputeShader>& v) {
    return NamedShaderCodec<ComputeShader>::Write(v);
  }
};

// {"lowerBound": .., "upperBound": ..}; a missing bound keeps its value.
template <>
struct FieldCodec<RenderQueueRange> {
  // Reads into the existing range, so the caller's defaults matter: a range of 0 to 5000 read from
  // {"upperBound": 2500} becomes 0 to 2500.
  static void Read(const Json& j, RenderQueueRange& out, ReadContext* ctx,
                   const std::string& path) {
    if (!j.is_object()) ThrowFieldType(path, "a render-queue range", j);
    // The key is added to the path so that an error names the bound and not just the range.
    if (auto it = j.find("lowerBound"); it != j.end())
      FieldCodec<int>::Read(*it, out.lowerBound, ctx, path + ".lowerBound");
    if (auto it = j.find("upperBound"); it != j.end())
      FieldCodec<int>::Read(*it, out.upperBound, ctx, path + ".upperBound");
  }
  // Writes both bounds, so reading the result back doesn't depend on defaults.
  static Json Write(const RenderQueueRange& r) {
    return Json{{"lowerBound", r.lowerBound}, {"upperBound", r.upperBound}};
  }
};

}  // namespace engine::internal
