// Value codecs behind field tables: how one C++ field type is read from and written to JSON. Every
// reader rejects a value of the wrong JSON type with a JsonException naming the field's path.
// Public: field tables (Fields.h) are templates over these codecs, and other facilities add codecs
// for their own types (engine/render/RenderFieldCodecs.h).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Json.h"

namespace engine {

class GameObject;
class Transform;

// Collects what a document read must finish after every object exists: references given as child
// paths from the document's root. Plain JSON records pass no context.
class ReadContext {
 public:
  using Resolver = std::function<GameObject*(const std::string& path)>;
  using Pending = std::function<void(const Resolver&)>;

  explicit ReadContext(std::string documentName) : m_DocumentName(std::move(documentName)) {}
  const std::string& DocumentName() const { return m_DocumentName; }
  // Pending work may hold references into the record being read, so that record must stay where it
  // is until Resolve has run.
  void Defer(Pending pending) { m_Pending.push_back(std::move(pending)); }
  // Runs the deferred work in the order it was added. The list is cleared only after the loop, so
  // an exception from one entry ends the pass with the list still filled. An entry must not call
  // Defer on this context, since growing the vector would invalidate the loop.
  void Resolve(const Resolver& resolver) {
    for (auto& p : m_Pending) p(resolver);
    m_Pending.clear();
  }

 private:
  std::string m_DocumentName;
  std::vector<Pending> m_Pending;
};

namespace internal {

[[noreturn]] void ThrowFieldType(const std::string& path, std::string_view expected,
                                 const Json& got);
[[noreturn]] void ThrowFieldRange(const std::string& path, std::string_view type);

// Left undefined on purpose of the language rule: a field whose type matches no specialisation
// below fails to compile instead of being read in some default way.
template <class V>
struct FieldCodec;

// objectFound separates the two failures: false when the path led to no object, true when the
// object exists but has no component of the wanted type.
[[noreturn]] void ThrowMissingReference(const ReadContext& ctx, const std::string& field,
                                        const std::string& path, bool objectFound);
// Out of line, so the codec below needs no complete GameObject.
Component* FindComponentOn(GameObject* go, bool (*matches)(const Component*));
Transform* TransformOf(GameObject* go);

// References in documents: a child path from the document's root, resolved after every object of
// the document exists. "" or null is no reference.
template <class T>
struct FieldCodec<Ref<T>> {
  // Null and "" clear the reference at once; any other string only queues a lookup, so `out` keeps
  // its earlier value until the context is resolved.
  static void Read(const Json& j, Ref<T>& out, ReadContext* ctx, const std::string& field) {
    if (j.is_null()) {
      out.Reset();
      return;
    }
    if (!j.is_string()) ThrowFieldType(field, "an object path", j);
    std::string path = j.get<std::string>();
    if (path.empty()) {
      out.Reset();
      return;
    }
    // Checked after the null and empty cases, so a record read without a context may still hold a
    // reference field as long as it names nothing.
    if (!ctx) throw JsonException("field '" + field + "': object references need a document");
    ReadContext* context = ctx;
    // `out` is captured by reference and the context by pointer, so both must outlive the wait and
    // not move. The path and field name are copied because callers often pass temporaries, such as
    // a path just joined with an index.
    ctx->Defer([&out, path, field, context](const ReadContext::Resolver& resolve) {
      GameObject* go = resolve(path);
      if (!go) ThrowMissingReference(*context, field, path, false);
      if constexpr (std::is_same_v<T, GameObject>) {
        out = Ref<T>(go);
      } else if constexpr (std::is_same_v<T, Transform>) {
        out = Ref<T>(TransformOf(go));
      } else {
        // The lambda captures nothing, so it converts to the plain function pointer
        // FindComponentOn takes. That keeps the search itself out of this template while the type
        // test stays here.
        Component* c = FindComponentOn(go, [](const Component* candidate) {
          return dynamic_cast<const T*>(candidate) != nullptr;
        });
        if (!c) ThrowMissingReference(*context, field, path, true);
        // The cast needs no check of its own, because the match above has already proved the
        // component is a T.
        out = Ref<T>(static_cast<T*>(c));
      }
    });
  }
  static Json Write(const Ref<T>& ref) {
    if (!ref) return nullptr;
    return ref->Name();
  }
};

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& out, ReadContext*, const std::string& path) {
    if (!j.is_boolean()) ThrowFieldType(path, "a boolean", j);
    out = j.get<bool>();
  }
  static Json Write(bool v) { return v; }
};

template <class V>
requires(std::is_integral_v<V> && !std::is_same_v<V, bool>) struct FieldCodec<V> {
  static void Read(const Json& j, V& out, ReadContext*, const std::string& path) {
    // The type is tested before the range, so 2.5 is reported as not an integer, while an integer
    // that V cannot hold gets the range message.
    if (!j.is_number_integer()) ThrowFieldType(path, "an integer", j);
    std::optional<V> v = IntegerValue<V>(j);
    if (!v) ThrowFieldRange(path, TypeText());
    out = *v;
  }
  static Json Write(V v) { return v; }
  static std::string_view TypeText() {
    if constexpr (sizeof(V) <= 4)
      return std::is_signed_v<V> ? "a 32-bit integer" : "a 32-bit unsigned integer";
    return std::is_signed_v<V> ? "a 64-bit integer" : "a 64-bit unsigned integer";
  }
};

template <class V>
requires std::is_floating_point_v<V>
struct FieldCodec<V> {
  static void Read(const Json& j, V& out, ReadContext*, const std::string& path) {
    // Integers pass as well: 3 is read as 3.0. The value goes through double and is then narrowed
    // to V.
    if (!j.is_number()) ThrowFieldType(path, "a number", j);
    out = static_cast<V>(j.get<double>());
  }
  // JSON has no notation for infinity or NaN, so these are written as null.
  static Json Write(V v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <class V>
requires std::is_enum_v<V>
struct FieldCodec<V> {
  using U = std::underlying_type_t<V>;
  // Enums travel as their underlying number. The range check is that of the underlying type;
  // whether the number matches an enumerator is not tested.
  static void Read(const Json& j, V& out, ReadContext* ctx, const std::string& path) {
    U raw{};
    FieldCodec<U>::Read(j, raw, ctx, path);
    out = static_cast<V>(raw);
  }
  static Json Write(V v) { return static_cast<U>(v); }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& out, ReadContext*, const std::string& path) {
    if (!j.is_string()) ThrowFieldType(path, "a string", j);
    out = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Json> {
  static void Read(const Json& j, Json& out, ReadContext*, const std::string&) { out = j; }
  static Json Write(const Json& v) { return v; }
};

template <class V>
struct FieldCodec<std::optional<V>> {
  static void Read(const Json& j, std::optional<V>& out, ReadContext* ctx,
                   const std::string& path) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    // Read in place: references resolved later point at the stored value.
    out.emplace();
    // The value was freshly constructed above, so keys missing from a nested record take that
    // record's defaults, not what the optional held before.
    FieldCodec<V>::Read(j, *out, ctx, path);
  }
  static Json Write(const std::optional<V>& v) {
    return v ? FieldCodec<V>::Write(*v) : Json(nullptr);
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static void Read(const Json& j, std::vector<V>& out, ReadContext* ctx, const std::string& path) {
    if (!j.is_array()) ThrowFieldType(path, "an array", j);
    // Read in place: references resolved later point at the stored elements.
    out.clear();
    // The full size is set before any element is read, so no later growth moves elements that
    // deferred references point at. Starting from an emptied vector also gives each element its
    // defaults.
    out.resize(j.size());
    // The index joins the path, so a bad third element of "items" is reported as "items[2]".
    for (size_t i = 0; i < j.size(); ++i)
      FieldCodec<V>::Read(j[i], out[i], ctx, path + "[" + std::to_string(i) + "]");
  }
  static Json Write(const std::vector<V>& v) {
    Json out = Json::array();
    for (auto& e : v) out.push_back(FieldCodec<V>::Write(e));
    return out;
  }
};

// A JSON object read as name/value pairs in file order.
template <class V>
struct FieldCodec<std::vector<std::pair<std::string, V>>> {
  using Pairs = std::vector<std::pair<std::string, V>>;
  static void Read(const Json& j, Pairs& out, ReadContext* ctx, const std::string& path) {
    if (!j.is_object()) ThrowFieldType(path, "an object", j);
    out.clear();
    // Sized once for the same reason as arrays: the stored values must not move after a reference
    // to them is deferred.
    out.resize(j.size());
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      out[i].first = it.key();
      // The key extends the path with a dot, so the entry "hp" of "stats" is reported as
      // "stats.hp".
      FieldCodec<V>::Read(it.value(), out[i].second, ctx, path + "." + it.key());
    }
  }
  static Json Write(const Pairs& v) {
    Json out = Json::object();
    // When two pairs share a key, the later value replaces the earlier one, since an object holds
    // one value per key.
    for (auto& [k, e] : v) out[k] = FieldCodec<V>::Write(e);
    return out;
  }
};

// Vectors and quaternions: [x, y, ...] or {"x": .., "y": .., ...}.
template <int N, class Vec>
struct VectorCodec {
  static void Read(const Json& j, Vec& out, const std::string& path) {
    static constexpr const char* kNames[] = {"x", "y", "z", "w"};
    // Work is done on a copy, so a bad component throws with `out` unchanged. The copy also
    // supplies what an object leaves out: with (1, 2, 3) in `out`, {"y": 5} gives (1, 5, 3). An
    // array has no such freedom and must hold exactly N numbers.
    Vec v = out;
    if (j.is_array()) {
      if (j.size() != static_cast<size_t>(N))
        ThrowFieldType(path, "an array of " + std::to_string(N) + " numbers", j);
      for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) ThrowFieldType(path, "numbers", j[i]);
        v[i] = j[i].get<float>();
      }
    } else if (j.is_object()) {
      for (int i = 0; i < N; ++i) {
        auto it = j.find(kNames[i]);
        if (it == j.end()) continue;
        if (!it->is_number()) ThrowFieldType(path + "." + kNames[i], "a number", *it);
        v[i] = it->get<float>();
      }
    } else {
      ThrowFieldType(path, "a vector", j);
    }
    out = v;
  }
  static Json Write(const Vec& v) {
    Json out = Json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
    return out;
  }
};

template <>
struct FieldCodec<glm::vec2> {
  static void Read(const Json& j, glm::vec2& out, ReadContext*, const std::string& path) {
    VectorCodec<2, glm::vec2>::Read(j, out, path);
  }
  static Json Write(const glm::vec2& v) { return VectorCodec<2, glm::vec2>::Write(v); }
};
template <>
struct FieldCodec<glm::vec3> {
  static void Read(const Json& j, glm::vec3& out, ReadContext*, const std::string& path) {
    VectorCodec<3, glm::vec3>::Read(j, out, path);
  }
  static Json Write(const glm::vec3& v) { return VectorCodec<3, glm::vec3>::Write(v); }
};
template <>
struct FieldCodec<glm::vec4> {
  static void Read(const Json& j, glm::vec4& out, ReadContext*, const std::string& path) {
    VectorCodec<4, glm::vec4>::Read(j, out, path);
  }
  static Json Write(const glm::vec4& v) { return VectorCodec<4, glm::vec4>::Write(v); }
};
// Integer pairs (sizes): [x, y] or {"x": .., "y": ..}, integers only.
template <>
struct FieldCodec<glm::ivec2> {
  static void Read(const Json& j, glm::ivec2& out, ReadContext* ctx, const std::string& path) {
    static constexpr const char* kNames[] = {"x", "y"};
    glm::ivec2 v = out;
    // An array of any other length falls through to the error at the end. Elements go through the
    // int codec, so [4, 2.5] fails at index 1 and the range check applies as well.
    if (j.is_array() && j.size() == 2) {
      for (int i = 0; i < 2; ++i)
        FieldCodec<int>::Read(j[i], v[i], ctx, path + "[" + std::to_string(i) + "]");
    } else if (j.is_object()) {
      for (int i = 0; i < 2; ++i)
        if (auto it = j.find(kNames[i]); it != j.end())
          FieldCodec<int>::Read(*it, v[i], ctx, path + "." + kNames[i]);
    } else {
      ThrowFieldType(path, "two integers", j);
    }
    out = v;
  }
  static Json Write(const glm::ivec2& v) { return Json::array({v.x, v.y}); }
};
// Quaternions as (x, y, z, w).
template <>
struct FieldCodec<glm::quat> {
  static void Read(const Json& j, glm::quat& out, ReadContext*, const std::string& path) {
    // The current components are copied in x, y, z, w order so that an object naming only some of
    // them keeps the rest.
    glm::vec4 v(out.x, out.y, out.z, out.w);
    VectorCodec<4, glm::vec4>::Read(j, v, path);
    // The glm constructor takes w first while the JSON has it last: [0, 0, 0, 1] becomes quat(1,
    // 0, 0, 0), the identity. The components are stored as given, without normalising.
    out = glm::quat(v.w, v.x, v.y, v.z);
  }
  // Written in the order Read expects, with w last.
  static Json Write(const glm::quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
};

}  // namespace internal
}  // namespace engine
