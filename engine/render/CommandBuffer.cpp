/*
 * Records rendering work as a list of command values and carries none of it out. Calls append to
 * m_Commands, so their order is the order of the work, and state such as targets, viewport and
 * globals has to be recorded before the draws that need it. The overloads that take a name turn it
 * into an id and pass on to the id form. Meshes and materials are recorded by address, so a
 * command refers to the caller's object and not to a snapshot of it.
 */
#include "engine/render/CommandBuffer.h"

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// A depth-only binding has no colour attachment.
std::vector<RenderTargetIdentifier> ColorAttachments(const RenderTargetIdentifier& color) {
  if (color.IsNone()) return {};
  return {color};
}
}  // namespace

// A null texture becomes the None type, so as a colour target it leads to a binding without
// colour.
RenderTargetIdentifier::RenderTargetIdentifier(RenderTexture* texture)
    : m_Type(texture ? BuiltinRenderTextureType::Texture : BuiltinRenderTextureType::None),
      m_Texture(texture) {}

std::string RenderTargetIdentifier::DisplayName() const {
  switch (m_Type) {
    case BuiltinRenderTextureType::None:
      return "None";
    case BuiltinRenderTextureType::CurrentActive:
      return "CurrentActive";
    case BuiltinRenderTextureType::CameraTarget:
      return "CameraTarget";
    case BuiltinRenderTextureType::PropertyName:
      return ShaderProperty::Name(m_NameId);
    case BuiltinRenderTextureType::Texture:
      // The constructor gives the Texture type only to a non-null pointer, so a null here means
      // the texture has gone since.
      return m_Texture ? m_Texture->Name() : std::string("(destroyed)");
  }
  // Reached only by a type value outside the cases above.
  return {};
}

void CommandBuffer::SetGlobalFloat(std::string_view name, float v) {
  SetGlobalFloat(ShaderProperty::ToID(name), v);
}
void CommandBuffer::SetGlobalVector(int id, const glm::vec4& v) {
  m_Commands.push_back(commands::SetGlobalVector{id, v});
}
void CommandBuffer::SetGlobalVector(std::string_view name, const glm::vec4& v) {
  SetGlobalVector(ShaderProperty::ToID(name), v);
}
void CommandBuffer::SetGlobalMatrix(int id, const glm::mat4& m) {
  m_Commands.push_back(commands::SetGlobalMatrix{id, m});
}
void CommandBuffer::SetGlobalMatrix(std::string_view name, const glm::mat4& m) {
  SetGlobalMatrix(ShaderProperty::ToID(name), m);
}
void CommandBuffer::SetGlobalTexture(int id, const RenderTargetIdentifier& t) {
  m_Commands.push_back(commands::SetGlobalTexture{id, t});
}
void CommandBuffer::SetGlobalTexture(std::string_view name, const RenderTargetIdentifier& t) {
  SetGlobalTexture(ShaderProperty::ToID(name), t);
}
// Enabling and disabling are one command with a flag, so for the same keyword the later call
// decides.
void CommandBuffer::EnableShaderKeyword(const std::string& k) {
  m_Commands.push_back(commands::SetKeyword{k, true});
}
void CommandBuffer::DisableShaderKeyword(const std::string& k) {
  m_Commands.push_back(commands::SetKeyword{k, false});
}
// Both arguments have the same type, so swapping them would still compile.
void CommandBuffer::SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& projection) {
  m_Commands.push_back(commands::SetViewProjection{view, projection});
}
void CommandBuffer::SetViewport(const RectInt& rect) {
  m_Commands.push_back(commands::SetViewport{rect});
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color,
                                    RenderBufferLoadAction colorLoad,
                                    RenderBufferStoreAction colorStore,
                                    const RenderTargetIdentifier& depth,
                                    RenderBufferLoadAction depthLoad,
                                    RenderBufferStoreAction depthStore) {
  // The command's order differs from the parameters': both attachments come first, then load and
  // store for colour, then load and store for depth. The two pairs have the same types, so the
  // compiler would not catch a mix-up.
  m_Commands.push_back(commands::SetRenderTarget{ColorAttachments(color), depth, colorLoad,
                                                 colorStore, depthLoad, depthStore});
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target) {
  // The same identifier serves as colour and depth, so a None target binds neither.
  SetRenderTarget(target, target);
}

void CommandBuffer::SetRenderTarget(const RenderTargetIdentifier& color,
                                    const RenderTargetIdentifier& depth) {
  // Load and Store keep what both attachments already hold; a caller that can discard contents
  // uses the long form.
  SetRenderTarget(color, RenderBufferLoadAction::Load, RenderBufferStoreAction::Store, depth,
                  RenderBufferLoadAction::Load, RenderBufferStoreAction::Store);
}

void CommandBuffer::SetRenderTarget(const std::vector<RenderTargetIdentifier>& colors,
                                    const RenderTargetIdentifier& depth) {
  // The list is taken as given: None entries are not filtered out as they are for a single colour,
  // and the load and store actions keep the command's own defaults.
  m_Commands.push_back(commands::SetRenderTarget{colors, depth});
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color,
                                      float depth) {
  // clearDepth is passed twice: the command's last flag follows it, so the two cannot be set apart
  // through this call.
  m_Commands.push_back(
      commands::ClearRenderTarget{clearDepth, clearColor, color, depth, clearDepth});
}

void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDescriptor& desc,
                                   FilterMode filter, TemporaryScope scope) {
  // The texture is known only by its name id, and ReleaseTemporaryRT must be given the same id.
  m_Commands.push_back(commands::GetTemporaryRT{nameId, desc, filter, scope});
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
  m_Commands.push_back(commands::ReleaseTemporaryRT{nameId});
}

// The material is a pointer here, unlike in the draw calls, and a null one is recorded as it is.
void CommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
                         const Material* material, int pass) {
  m_Commands.push_back(commands::Blit{source, dest, material, pass});
}

void CommandBuffer::DrawMesh(const Mesh& mesh, const glm::mat4& matrix, const Material& material,
                             int subMesh, int pass) {
  // The matrix is given per draw, so one mesh and material can be recorded many times with
  // different placements.
  m_Commands.push_back(commands::DrawMesh{&mesh, matrix, &material, subMesh, pass});
}

void CommandBuffer::DrawProcedural(const glm::mat4& matrix, const Material& material, int pass,
                                   MeshTopology topology, int vertexCount, int instanceCount) {
  m_Commands.push_back(
      commands::DrawProcedural{matrix, &material, pass, topology, vertexCount, instanceCount});
}

// Begin and end are the same command with a different flag. Nothing is matched up here, so the
// caller keeps the pairs nested and the names equal.
void CommandBuffer::BeginSample(std::string name) {
  m_Commands.push_back(commands::Sample{std::move(name), true});
}
void CommandBuffer::EndSample(std::string name) {
  m_Commands.push_back(commands::Sample{std::move(name), false});
}

}  // namespace engine
