// Shader property values by id. Names map to process-wide ids (Shader::PropertyToID); a property
// block holds floats, vectors, matrices and textures by id. Materials have one; the device's global
// state is another; a program reads a material's value first, then the global one.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Object.h"

namespace engine {

class Texture;

namespace ShaderProperty {
// Stable for the process; the same name always gives the same id.
int ToID(std::string_view name);
// The name behind an id ("" for an id never handed out).
const std::string& Name(int id);
}  // namespace ShaderProperty

class ShaderPropertyBlock {
 public:
  void SetFloat(int id, float v) { m_Floats[id] = v; }
  void SetVector(int id, const glm::vec4& v) { m_Vectors[id] = v; }
  void SetMatrix(int id, const glm::mat4& m) { m_Matrices[id] = m; }
  void SetTexture(int id, Texture* t);
  void SetInt(int id, int v) { m_Ints[id] = v; }
  void SetFloat(std::string_view name, float v) { SetFloat(ShaderProperty::ToID(name), v); }
  void SetVector(std::string_view name, const glm::vec4& v) {
    SetVector(ShaderProperty::ToID(name), v);
  }
  void SetMatrix(std::string_view name, const glm::mat4& m) {
    SetMatrix(ShaderProperty::ToID(name), m);
  }
  void SetTexture(std::string_view name, Texture* t) { SetTexture(ShaderProperty::ToID(name), t); }

  std::optional<float> GetFloat(int id) const;
  std::optional<glm::vec4> GetVector(int id) const;
  std::optional<glm::mat4> GetMatrix(int id) const;
  std::optional<int> GetInt(int id) const;
  // Null when unset or destroyed.
  Texture* GetTexture(int id) const;
  bool HasTexture(int id) const { return m_Textures.count(id) != 0; }
  void Clear();

 private:
  std::unordered_map<int, float> m_Floats;
  std::unordered_map<int, glm::vec4> m_Vectors;
  std::unordered_map<int, glm::mat4> m_Matrices;
  std::unordered_map<int, int> m_Ints;
  std::unordered_map<int, Ref<Texture>> m_Textures;
};

// Keywords by name.
class KeywordSet {
 public:
  void Enable(const std::string& k) { m_Enabled.insert(k); }
  void Disable(const std::string& k) { m_Enabled.erase(k); }
  bool IsEnabled(const std::string& k) const { return m_Enabled.count(k) != 0; }
  const std::set<std::string>& All() const { return m_Enabled; }
  void Clear() { m_Enabled.clear(); }

 private:
  std::set<std::string> m_Enabled;
};

}  // namespace engine
