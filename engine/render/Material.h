// A material: a shader, its property values and keywords, and a render queue (the shader's unless
// set). Materials are shared by renderers; the pipeline and the features make their own.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Shader.h"

namespace engine {

class Material final : public Object {
 public:
  explicit Material(std::shared_ptr<Shader> shader, std::string name = {});

  const std::shared_ptr<Shader>& GetShader() const { return m_Shader; }
  void SetShader(std::shared_ptr<Shader> shader) { m_Shader = std::move(shader); }
  int PassCount() const { return m_Shader ? m_Shader->PassCount() : 0; }
  int RenderQueueValue() const;
  void SetRenderQueue(int queue) { m_RenderQueue = queue; }

  ShaderPropertyBlock& Properties() { return m_Properties; }
  const ShaderPropertyBlock& Properties() const { return m_Properties; }
  KeywordSet& Keywords() { return m_Keywords; }
  const KeywordSet& Keywords() const { return m_Keywords; }

  void SetFloat(std::string_view name, float v) { m_Properties.SetFloat(name, v); }
  void SetColor(std::string_view name, const glm::vec4& c) { m_Properties.SetVector(name, c); }
  void SetVector(std::string_view name, const glm::vec4& v) { m_Properties.SetVector(name, v); }
  void SetTexture(std::string_view name, Texture* t) { m_Properties.SetTexture(name, t); }
  float GetFloat(std::string_view name) const;
  glm::vec4 GetColor(std::string_view name) const;

 private:
  std::shared_ptr<Shader> m_Shader;
  int m_RenderQueue = -1;
  ShaderPropertyBlock m_Properties;
  KeywordSet m_Keywords;
};

}  // namespace engine
