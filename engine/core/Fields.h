// Field tables: what the engine knows of a record's or a component's fields, by name. One table per
// type, built once from the type's static DescribeFields(FieldTable<T>&). It serves three users:
//  - JSON records (configuration files, server answers): a missing key keeps the record's default,
//  a
//    key present with the wrong type is a JsonException naming the field, and a field may have a
//    reader of its own that decides what qualifies;
//  - scene and template documents, which set component fields by name (and by former names) and
//    refer to other objects through Ref<T> fields given as child paths;
//  - type metadata such as inspector attributes, which tools and tests read from FieldInfo.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Json.h"

namespace engine {

// Base of metadata attached to a field (inspector markers and the like).
class FieldAttribute {
 public:
  virtual ~FieldAttribute() = default;
  virtual std::string_view TypeName() const = 0;
};

struct FieldInfo {
  std::string name;
  std::vector<std::string> formerNames;
  std::vector<std::shared_ptr<const FieldAttribute>> attributes;

  template <class A>
  const A* GetAttribute() const {
    for (auto& a : attributes)
      if (auto* found = dynamic_cast<const A*>(a.get())) return found;
    return nullptr;
  }
};

template <class T>
class FieldTable {
 public:
  class Builder {
   public:
    explicit Builder(FieldInfo& info) : m_Info(info) {}
    Builder& FormerName(std::string name) {
      m_Info.formerNames.push_back(std::move(name));
      return *this;
    }
    template <class A, class... Args>
    Builder& Attribute(Args&&... args) {
      m_Info.attributes.push_back(std::make_shared<const A>(std::forward<Args>(args)...));
      return *this;
    }

   private:
    FieldInfo& m_Info;
  };

  // A field read and written with its type's codec (a member of T or of one of its bases).
  template <class V, class B>
  requires std::is_base_of_v<B, T> Builder Field(std::string name, V B::*member) {
    Entry& e = Add(std::move(name));
    e.read = [member](const Json& j, T& record, ReadContext* ctx, const std::string& path) {
      internal::FieldCodec<V>::Read(j, record.*member, ctx, path);
    };
    e.write = [member](const T& record) { return internal::FieldCodec<V>::Write(record.*member); };
    return Builder(e.info);
  }

  // A field with a reader of its own: reader(const Json&) -> V decides what the value becomes.
  template <class V, class B, class Reader>
  requires std::is_base_of_v<B, T> Builder Field(std::string name, V B::*member, Reader reader) {
    Entry& e = Add(std::move(name));
    e.read = [member, reader](const Json& j, T& record, ReadContext*, const std::string&) {
      record.*member = reader(j);
    };
    e.write = [member](const T& record) { return internal::FieldCodec<V>::Write(record.*member); };
    return Builder(e.info);
  }

  // Reads the fields present in `object` (a JSON object) into `record`.
  void Read(const Json& object, T& record, ReadContext* ctx = nullptr,
            const std::string& path = {}) const {
    if (!object.is_object())
      internal::ThrowFieldType(path.empty() ? std::string("(root)") : path, "an object", object);
    for (const Entry& e : m_Entries) {
      const Json* value = Find(object, e.info);
      if (!value) continue;
      e.read(*value, record, ctx, path.empty() ? e.info.name : path + "." + e.info.name);
    }
  }

  Json Write(const T& record) const {
    Json out = Json::object();
    for (const Entry& e : m_Entries) out[e.info.name] = e.write(record);
    return out;
  }

  std::vector<const FieldInfo*> Infos() const {
    std::vector<const FieldInfo*> out;
    for (auto& e : m_Entries) out.push_back(&e.info);
    return out;
  }
  const FieldInfo* Info(std::string_view name) const {
    for (auto& e : m_Entries)
      if (e.info.name == name) return &e.info;
    return nullptr;
  }

 private:
  struct Entry {
    FieldInfo info;
    std::function<void(const Json&, T&, ReadContext*, const std::string&)> read;
    std::function<Json(const T&)> write;
  };

  Entry& Add(std::string name) {
    m_Entries.push_back(Entry{});
    m_Entries.back().info.name = std::move(name);
    return m_Entries.back();
  }

  static const Json* Find(const Json& object, const FieldInfo& info) {
    auto it = object.find(info.name);
    if (it != object.end()) return &*it;
    for (auto& former : info.formerNames) {
      it = object.find(former);
      if (it != object.end()) return &*it;
    }
    return nullptr;
  }

  std::vector<Entry> m_Entries;
};

template <class T>
concept HasFields = requires(FieldTable<T>& table) {
  T::DescribeFields(table);
};

// The table of T, built on first use.
template <HasFields T>
const FieldTable<T>& FieldsOf() {
  static const FieldTable<T> table = [] {
    FieldTable<T> t;
    T::DescribeFields(t);
    return t;
  }();
  return table;
}

// JSON object → record; the record starts from its defaults.
template <HasFields T>
T ReadRecord(const Json& object) {
  T record{};
  FieldsOf<T>().Read(object, record);
  return record;
}

template <HasFields T>
T ParseRecord(std::string_view text) {
  return ReadRecord<T>(ParseJson(text));
}

template <HasFields T>
Json WriteRecord(const T& record) {
  return FieldsOf<T>().Write(record);
}

namespace internal {

// Nested records are objects read with their own table.
template <HasFields V>
struct FieldCodec<V> {
  static void Read(const Json& j, V& out, ReadContext* ctx, const std::string& path) {
    FieldsOf<V>().Read(j, out, ctx, path);
  }
  static Json Write(const V& value) { return FieldsOf<V>().Write(value); }
};

}  // namespace internal

}  // namespace engine
