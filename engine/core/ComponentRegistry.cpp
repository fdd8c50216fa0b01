#include "engine/core/ComponentRegistry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view typeName) const {
  auto it = m_Types.find(typeName);
  return it == m_Types.end() ? nullptr : &it->second;
}

}  // namespace engine
