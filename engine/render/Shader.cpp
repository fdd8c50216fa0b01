/*
 * Resolves the values a shader program reads during a draw, and keeps a shader's passes and the
 * registry of shaders by name. A ShaderContext searches up to three property blocks, and the first
 * one that has the id wins. The static global functions work on whichever device
 * CpuDevice::Current returns at the time of the call.
 */
#include "engine/render/Shader.h"

#include "engine/render/CpuDevice.h"
#include "engine/render/Texture.h"

namespace engine {

// The test is on the optional and not on the number, so a per-draw 0 hides a material's 0.5. Null
// blocks are skipped.
float ShaderContext::Float(int id, float fallback) const {
  for (const ShaderPropertyBlock* b : {perDraw, material, globals})
    if (b)
      if (auto v = b->GetFloat(id)) return *v;
  return fallback;
}

glm::vec4 ShaderContext::Vector(int id, const glm::vec4& fallback) const {
  for (const ShaderPropertyBlock* b : {perDraw, material, globals})
    if (b)
      if (auto v = b->GetVector(id)) return *v;
  return fallback;
}

glm::mat4 ShaderContext::Matrix(int id, const glm::mat4& fallback) const {
  for (const ShaderPropertyBlock* b : {perDraw, material, globals})
    if (b)
      if (auto v = b->GetMatrix(id)) return *v;
  return fallback;
}

// HasTexture decides, not the pointer: a block whose texture was set to null or has been destroyed
// still answers, with null, and hides the blocks after it.
Texture* ShaderContext::Tex(int id) const {
  for (const ShaderPropertyBlock* b : {perDraw, material, globals})
    if (b && b->HasTexture(id)) return b->GetTexture(id);
  return nullptr;
}

glm::vec4 ShaderContext::Sample(int id, glm::vec2 uv, const glm::vec4& fallback) const {
  Texture* t = Tex(id);
  return t ? t->Sample(uv) : fallback;
}

// Either set is enough, so disabling a keyword on the material does not turn off the same keyword
// enabled globally.
bool ShaderContext::Keyword(const std::string& name) const {
  return (materialKeywords && materialKeywords->IsEnabled(name)) ||
         (globalKeywords && globalKeywords->IsEnabled(name));
}

// The reference points into the vector, so it is valid only until the next AddPass, which may move
// the passes.
ShaderPass& Shader::AddPass(ShaderPass pass) {
  m_Passes.push_back(std::move(pass));
  return m_Passes.back();
}

int Shader::FindPass(const ShaderTagId& tag) const {
  for (size_t i = 0; i < m_Passes.size(); ++i)
    if (m_Passes[i].lightMode == tag) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  return ShaderLibrary::Global().Find(name);
}

void Shader::SetGlobalFloat(std::string_view name, float v) {
  CpuDevice::Current().Globals().SetFloat(name, v);
}
void Shader::SetGlobalVector(std::string_view name, const glm::vec4& v) {
  CpuDevice::Current().Globals().SetVector(name, v);
}
void Shader::SetGlobalMatrix(std::string_view name, const glm::mat4& m) {
  CpuDevice::Current().Globals().SetMatrix(name, m);
}
void Shader::SetGlobalTexture(std::string_view name, Texture* t) {
  CpuDevice::Current().Globals().SetTexture(name, t);
}
// An unset global reads as 0, so the caller cannot tell it from one that was set to 0.
float Shader::GetGlobalFloat(std::string_view name) {
  return CpuDevice::Current().Globals().GetFloat(ShaderProperty::ToID(name)).value_or(0.0f);
}
glm::vec4 Shader::GetGlobalVector(std::string_view name) {
  return CpuDevice::Current()
      .Globals()
      .GetVector(ShaderProperty::ToID(name))
      .value_or(glm::vec4(0.0f));
}
Texture* Shader::GetGlobalTexture(std::string_view name) {
  return CpuDevice::Current().Globals().GetTexture(ShaderProperty::ToID(name));
}
void Shader::EnableKeyword(const std::string& k) {
  CpuDevice::Current().GlobalKeywords().Enable(k);
}
void Shader::DisableKeyword(const std::string& k) {
  CpuDevice::Current().GlobalKeywords().Disable(k);
}
bool Shader::IsKeywordEnabled(const std::string& k) {
  return CpuDevice::Current().GlobalKeywords().IsEnabled(k);
}

ShaderLibrary& ShaderLibrary::Global() {
  static ShaderLibrary s_Library;
  return s_Library;
}

// The shader must not be null, since its name is read for the key. A replaced shader lives on
// while others hold it.
void ShaderLibrary::Register(std::shared_ptr<Shader> shader) {
  std::string name = shader->Name();
  m_Shaders[name] = std::move(shader);
}

std::shared_ptr<Shader> ShaderLibrary::Find(std::string_view name) const {
  auto it = m_Shaders.find(name);
  return it == m_Shaders.end() ? nullptr : it->second;
}

void ShaderLibrary::Remove(std::string_view name) {
  auto it = m_Shaders.find(name);
  if (it != m_Shaders.end()) m_Shaders.erase(it);
}

}  // namespace engine
