// The component types that documents name, by type name. Each library registers its own types once
// (the engine's at first use, the system's through their Register functions); a type's fields come
// from its DescribeFields table, so documents set them by name and by former names.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  // Sets the fields present in a document's "fields" object.
  std::function<void(Component&, const Json&, ReadContext&)> readFields;
  std::function<std::vector<const FieldInfo*>()> fieldInfos;
};

class ComponentRegistry {
 public:
  // Process-wide; main thread.
  static ComponentRegistry& Global();

  template <class T>
  void Register(std::string typeName) {
    ComponentType type;
    type.name = typeName;
    type.create = [] { return std::make_unique<T>(); };
    if constexpr (HasFields<T>) {
      type.readFields = [](Component& c, const Json& fields, ReadContext& ctx) {
        FieldsOf<T>().Read(fields, static_cast<T&>(c), &ctx, {});
      };
      type.fieldInfos = [] { return FieldsOf<T>().Infos(); };
    } else {
      type.readFields = [](Component&, const Json&, ReadContext&) {};
      type.fieldInfos = [] { return std::vector<const FieldInfo*>{}; };
    }
    m_Types[std::move(typeName)] = std::move(type);
  }

  const ComponentType* Find(std::string_view typeName) const;

 private:
  std::map<std::string, ComponentType, std::less<>> m_Types;
};

}  // namespace engine
