/*
 * Maps property names to process-wide integer ids and stores property values under those ids. ToID
 * and Name share one table behind a mutex. The optional getters of a block return nothing for an
 * id that was not set, which lets a caller tell unset from zero.
 */
#include "engine/render/ShaderProperties.h"

#include <deque>
#include <mutex>

#include "engine/render/Texture.h"

namespace engine {

namespace ShaderProperty {

namespace {
struct Table {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::deque<std::string> names;  // stable references
};
Table& GetTable() {
  static Table t;
  return t;
}
}  // namespace

int ToID(std::string_view name) {
  Table& t = GetTable();
  std::lock_guard lock(t.mutex);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  // The size is read before the name is appended, so the first name gets 1 and id 0 is never
  // handed out.
  int id = static_cast<int>(t.names.size()) + 1;
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

const std::string& Name(int id) {
  static const std::string kEmpty;
  Table& t = GetTable();
  std::lock_guard lock(t.mutex);
  if (id < 1 || id > static_cast<int>(t.names.size())) return kEmpty;
  // The reference may outlive the lock: names are not removed, and appending to a deque leaves its
  // elements in place.
  return t.names[static_cast<size_t>(id) - 1];
}

}  // namespace ShaderProperty

// A null texture is stored as an entry too, so HasTexture then reports true while GetTexture
// returns null.
void ShaderPropertyBlock::SetTexture(int id, Texture* t) { m_Textures[id] = Ref<Texture>(t); }

std::optional<float> ShaderPropertyBlock::GetFloat(int id) const {
  auto it = m_Floats.find(id);
  if (it == m_Floats.end()) return std::nullopt;
  return it->second;
}
std::optional<glm::vec4> ShaderPropertyBlock::GetVector(int id) const {
  auto it = m_Vectors.find(id);
  if (it == m_Vectors.end()) return std::nullopt;
  return it->second;
}
std::optional<glm::mat4> ShaderPropertyBlock::GetMatrix(int id) const {
  auto it = m_Matrices.find(id);
  if (it == m_Matrices.end()) return std::nullopt;
  return it->second;
}
std::optional<int> ShaderPropertyBlock::GetInt(int id) const {
  auto it = m_Ints.find(id);
  if (it == m_Ints.end()) return std::nullopt;
  return it->second;
}
Texture* ShaderPropertyBlock::GetTexture(int id) const {
  auto it = m_Textures.find(id);
  return it == m_Textures.end() ? nullptr : it->second.Get();
}
void ShaderPropertyBlock::Clear() {
  m_Floats.clear();
  m_Vectors.clear();
  m_Matrices.clear();
  m_Ints.clear();
  m_Textures.clear();
}

}  // namespace engine
