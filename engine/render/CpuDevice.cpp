/*
 * Turns bindings, clears, blits and draws into work on render texture pixels. SetRenderTarget
 * resolves identifiers, ends the former binding through Unbind and applies the load actions, while
 * the store actions wait in members for the next Unbind. Draw expands its items into one call per
 * shader pass and hands the list to the rasterizer with the bound targets, viewport and culling
 * flag. Blit binds its destination, then copies texels itself or sends a quad through Draw.
 */
#include "engine/render/CpuDevice.h"

#include <cmath>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/internal/ParallelFor.h"
#include "engine/render/internal/Rasterizer.h"

namespace engine {

namespace {
CpuDevice* s_Current = nullptr;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

// m_Previous takes the old s_Current before the body replaces it. A device made while another is
// current starts with a default KeywordSet instead of the detached keywords.
CpuDevice::CpuDevice(GpuCapabilities caps)
    : m_Caps(caps), m_FullscreenQuad(MeshPrimitives::FullscreenQuad()), m_Previous(s_Current) {
  // The first device takes over the keywords enabled while there was none.
  if (!s_Current) m_Keywords = Shader::DetachedGlobalKeywords();
  s_Current = this;
}

CpuDevice::~CpuDevice() {
  // Devices must go newest first: a newer one still holds this one in m_Previous and would make it
  // current again.
  if (s_Current == this) s_Current = m_Previous;
}

CpuDevice& CpuDevice::Current() {
  ENGINE_ASSERT(s_Current, "no render device: create the render pipeline first");
  return *s_Current;
}

bool CpuDevice::HasCurrent() { return s_Current != nullptr; }

RenderTexture* CpuDevice::Resolve(const RenderTargetIdentifier& id) const {
  switch (id.Type()) {
    case BuiltinRenderTextureType::None:
      return nullptr;
    case BuiltinRenderTextureType::CurrentActive:
      return ActiveColor();
    case BuiltinRenderTextureType::CameraTarget:
      return m_CameraTarget;
    case BuiltinRenderTextureType::PropertyName: {
      // A named temporary wins over a global texture with the same id. The cast is needed because
      // Resolve is const and FindNamed is not.
      if (RenderTexture* t = const_cast<RenderTexturePool&>(m_Pool).FindNamed(id.NameId()))
        return t;
      // A global that is not a RenderTexture resolves to null, as None does.
      return dynamic_cast<RenderTexture*>(m_Globals.GetTexture(id.NameId()));
    }
    case BuiltinRenderTextureType::Texture:
      return id.TexturePtr();
  }
  return nullptr;
}

// Falls back from the first colour to the depth target, for depth-only bindings, then to an empty
// rectangle. Binding and blitting call this, so a custom viewport must be set after them.
void CpuDevice::FullViewport() {
  RenderTexture* t = ActiveColor() ? ActiveColor() : m_Depth;
  m_Viewport = t ? RectInt{0, 0, t->Width(), t->Height()} : RectInt{};
}

// The marker fill comes before the mips, so the lower levels of a discarded colour target are
// built from the marker too.
void CpuDevice::Unbind() {
  if (m_ColorStore == RenderBufferStoreAction::DontCare)
    for (RenderTexture* c : m_Colors)
      if (c && c->HasColor()) c->FillColor(kMarkerColor);
  for (RenderTexture* c : m_Colors)
    if (c && c->Descriptor().autoGenerateMips) c->GenerateMips();
  if (m_DepthStore == RenderBufferStoreAction::DontCare && m_Depth && m_Depth->HasDepth()) {
    m_Depth->FillDepth(kNaN);
    if (m_Depth->HasStencil()) m_Depth->FillStencil(0);
  }
  m_Colors.clear();
  m_Depth = nullptr;
  // A Blit that follows binds without store actions of its own and relies on this reset to keep
  // its pixels.
  m_ColorStore = m_DepthStore = RenderBufferStoreAction::Store;
}

void CpuDevice::SetRenderTarget(const commands::SetRenderTarget& binding) {
  std::vector<RenderTexture*> colors;
  // Identifiers are resolved before Unbind, because CurrentActive reads m_Colors. Those that
  // resolve to null are dropped and the rest move up: A, null, B binds A and B.
  for (auto& c : binding.colors)
    if (RenderTexture* t = Resolve(c)) colors.push_back(t);
  RenderTexture* depth = Resolve(binding.depth);
  // Binding the same targets again ends nothing: no discard and no mips, and the new store actions
  // simply replace the old.
  if (colors != m_Colors || depth != m_Depth) Unbind();
  m_Colors = std::move(colors);
  m_Depth = depth;
  m_ColorStore = binding.colorStore;
  m_DepthStore = binding.depthStore;
  for (RenderTexture* c : m_Colors) {
    if (!c->HasColor()) continue;
    if (binding.colorLoad == RenderBufferLoadAction::DontCare) c->FillColor(kMarkerColor);
    if (binding.colorLoad == RenderBufferLoadAction::Clear) c->FillColor(glm::vec4(0.0f));
  }
  if (m_Depth && m_Depth->HasDepth()) {
    if (binding.depthLoad == RenderBufferLoadAction::DontCare) m_Depth->FillDepth(kNaN);
    if (binding.depthLoad == RenderBufferLoadAction::Clear)
      m_Depth->FillDepth(m_Caps.reversedZ ? 0.0f : 1.0f);
  }
  FullViewport();
}

void CpuDevice::Clear(bool depth, bool color, const glm::vec4& colorValue, float depthValue,
                      bool stencil) {
  if (color)
    for (RenderTexture* c : m_Colors)
      if (c->HasColor()) c->FillColor(colorValue);
  if (m_Depth && m_Depth->HasDepth()) {
    // Callers give depth with 1 as far; with reversed Z that is stored as 1 - 1 = 0.
    if (depth) m_Depth->FillDepth(m_Caps.reversedZ ? 1.0f - depthValue : depthValue);
    if (stencil && m_Depth->HasStencil()) m_Depth->FillStencil(0);
  }
}

void CpuDevice::SetViewProjection(const glm::mat4& view, const glm::mat4& projection) {
  m_View = view;
  m_Projection = projection;
}

// The context points into the material, the per-draw block and the device's globals, so these must
// outlive the draw and stay unchanged during it.
ShaderContext CpuDevice::MakeContext(const glm::mat4& objectToWorld, const Material* material,
                                     const ShaderPropertyBlock* perDraw) const {
  ShaderContext ctx;
  ctx.objectToWorld = objectToWorld;
  ctx.view = m_View;
  ctx.projection = m_Projection;
  ctx.viewProjection = m_Projection * m_View;
  // The last column of the inverse view is the camera's world position: a view that moves the
  // world by (0, 0, -5) gives (0, 0, 5).
  ctx.cameraPosition = glm::vec3(RenderMath::Inverse(m_View)[3]);
  ctx.perDraw = perDraw;
  ctx.material = material ? &material->Properties() : nullptr;
  ctx.materialKeywords = material ? &material->Keywords() : nullptr;
  ctx.globals = &m_Globals;
  ctx.globalKeywords = &m_Keywords;
  return ctx;
}

void CpuDevice::Draw(const std::vector<DrawItem>& items) {
  std::vector<internal::DrawCall> calls;
  calls.reserve(items.size());
  for (const DrawItem& item : items) {
    if (!item.material || !item.material->GetShader()) continue;
    const Shader& shader = *item.material->GetShader();
    // With three passes, -1 gives 0 to 2, and pass 5 draws nothing because the loop also stops at
    // PassCount.
    int first = item.pass < 0 ? 0 : item.pass;
    int last = item.pass < 0 ? shader.PassCount() - 1 : item.pass;
    for (int p = first; p <= last && p < shader.PassCount(); ++p) {
      const ShaderPass& pass = shader.Pass(p);
      internal::DrawCall call;
      call.state.pass = &pass;
      call.state.blend = pass.blend;
      call.state.cull = pass.cull;
      call.state.depth = item.depth ? *item.depth : pass.depth;
      call.state.stencil = item.stencil ? *item.stencil : pass.stencil;
      call.state.stencilReference = item.stencil ? item.stencilReference : pass.stencilReference;
      call.state.colorWrite = pass.colorWrite;
      call.context = MakeContext(item.objectToWorld, item.material, item.perDraw);
      if (pass.prepare) pass.prepare(call.context, call.context.uniforms);
      call.mesh = item.mesh;
      call.subMesh = item.subMesh;
      calls.push_back(std::move(call));
    }
  }
  internal::RasterTarget target{ActiveColor(), m_Depth, m_Viewport, m_InvertCulling};
  internal::Rasterizer(m_Caps).Draw(target, calls);
}

void CpuDevice::Blit(RenderTexture* source, RenderTexture* dest, const Material* material,
                     int pass) {
  if (!dest) return;
  commands::SetRenderTarget bind;
  // Skipping the rebind when dest is already the sole target keeps a run of blits from ending the
  // binding each time.
  if (dest != ActiveColor() || m_Depth != nullptr || m_Colors.size() != 1) {
    Unbind();
    m_Colors = {dest};
    m_Depth = nullptr;
  }
  FullViewport();
  if (!material) {
    if (!source || source == dest) return;
    const int w = dest->Width(), h = dest->Height();
    const bool same = source->Width() == w && source->Height() == h;
    if (dest->HasColor()) {
      // Rows in chunks on the workers: a full-screen copy is a few million texels.
      const int chunks = w * h < 65536 ? 1 : internal::ParallelWidth();
      internal::ParallelFor(chunks, [&](int c) {
        // Chunks share no row, so no two workers write the same texel: 10 rows in 4 chunks split
        // at 2, 5 and 7.
        for (int y = h * c / chunks; y < h * (c + 1) / chunks; ++y)
          for (int x = 0; x < w; ++x)
            dest->SetColor(
                x, y, same ? source->Load(x, y) : source->Sample({(x + 0.5f) / w, (y + 0.5f) / h}));
      });
    } else if (source->HasDepth() && dest->HasDepth()) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Depth takes one source texel instead of a blend: going from 4 columns to 2 reads
          // columns 0 and 2.
          int sx = same ? x : x * source->Width() / w;
          int sy = same ? y : y * source->Height() / h;
          dest->SetDepth(x, y, source->GetDepth(sx, sy));
        }
    }
    return;
  }
  ShaderPropertyBlock block;
  block.SetTexture("_MainTex", source);
  block.SetTexture("_BlitTexture", source);
  if (source)
    block.SetVector("_MainTex_TexelSize",
                    {1.0f / source->Width(), 1.0f / source->Height(),
                     static_cast<float>(source->Width()), static_cast<float>(source->Height())});
  // MakeContext reads these members, so identity goes in for the quad and the caller's matrices
  // come back after Draw.
  glm::mat4 view = m_View, proj = m_Projection;
  m_View = m_Projection = glm::mat4(1.0f);
  DrawItem item;
  item.mesh = m_FullscreenQuad.get();
  item.material = material;
  item.pass = pass;
  item.perDraw = &block;
  DepthState noDepth{false, CompareFunction::Always};
  item.depth = &noDepth;
  Draw({item});
  m_View = view;
  m_Projection = proj;
}

// Logs the identifiers as given, before they are resolved, so one that resolves to null still
// shows. Two colours A and B are named "A+B".
void CpuDevice::RecordBinding(const commands::SetRenderTarget& b) {
  if (!m_Recorder.Recording()) return;
  RecordedCommand r;
  r.kind = "SetRenderTarget";
  r.name = b.colors.empty() ? std::string("None") : b.colors[0].DisplayName();
  for (size_t i = 1; i < b.colors.size(); ++i) r.name += "+" + b.colors[i].DisplayName();
  r.detail = b.depth.DisplayName();
  r.colorLoad = b.colorLoad;
  r.colorStore = b.colorStore;
  r.depthLoad = b.depthLoad;
  r.depthStore = b.depthStore;
  m_Recorder.Add(std::move(r));
}

}  // namespace engine
