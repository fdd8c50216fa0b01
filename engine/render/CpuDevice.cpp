#include "engine/render/CpuDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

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

CpuDevice::CpuDevice(GpuCapabilities caps)
    : m_Caps(caps), m_FullscreenQuad(MeshPrimitives::FullscreenQuad()), m_Previous(s_Current) {
  s_Current = this;
}

CpuDevice::~CpuDevice() {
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
      if (RenderTexture* t = const_cast<RenderTexturePool&>(m_Pool).FindNamed(id.NameId()))
        return t;
      return dynamic_cast<RenderTexture*>(m_Globals.GetTexture(id.NameId()));
    }
    case BuiltinRenderTextureType::Texture:
      return id.TexturePtr();
  }
  return nullptr;
}

void CpuDevice::FullViewport() {
  RenderTexture* t = ActiveColor() ? ActiveColor() : m_Depth;
  m_Viewport = t ? RectInt{0, 0, t->Width(), t->Height()} : RectInt{};
}

void CpuDevice::Unbind() {
  if (m_ColorStore == RenderBufferStoreAction::DontCare)
    for (RenderTexture* c : m_Colors)
      if (c && c->HasColor()) c->FillColor(kMarkerColor);
  if (m_DepthStore == RenderBufferStoreAction::DontCare && m_Depth && m_Depth->HasDepth()) {
    m_Depth->FillDepth(kNaN);
    if (m_Depth->HasStencil()) m_Depth->FillStencil(0);
  }
  m_Colors.clear();
  m_Depth = nullptr;
  m_ColorStore = m_DepthStore = RenderBufferStoreAction::Store;
}

void CpuDevice::SetRenderTarget(const commands::SetRenderTarget& binding) {
  std::vector<RenderTexture*> colors;
  for (auto& c : binding.colors)
    if (RenderTexture* t = Resolve(c)) colors.push_back(t);
  RenderTexture* depth = Resolve(binding.depth);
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
    if (depth) m_Depth->FillDepth(m_Caps.reversedZ ? 1.0f - depthValue : depthValue);
    if (stencil && m_Depth->HasStencil()) m_Depth->FillStencil(0);
  }
}

void CpuDevice::SetViewProjection(const glm::mat4& view, const glm::mat4& projection) {
  m_View = view;
  m_Projection = projection;
}

ShaderContext CpuDevice::MakeContext(const glm::mat4& objectToWorld, const Material* material,
                                     const ShaderPropertyBlock* perDraw) const {
  ShaderContext ctx;
  ctx.objectToWorld = objectToWorld;
  ctx.view = m_View;
  ctx.projection = m_Projection;
  ctx.viewProjection = m_Projection * m_View;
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
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          dest->SetColor(
              x, y, same ? source->Load(x, y) : source->Sample({(x + 0.5f) / w, (y + 0.5f) / h}));
    } else if (source->HasDepth() && dest->HasDepth()) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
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

void CpuDevice::Execute(const CommandBuffer& cmd) {
  const bool rec = m_Recorder.Recording();
  auto record = [&](const char* kind, std::string name, std::string detail = {}) {
    RecordedCommand r;
    r.kind = kind;
    r.name = std::move(name);
    r.detail = std::move(detail);
    return r;
  };
  for (const Command& command : cmd.Commands()) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, commands::SetGlobalFloat>) {
            m_Globals.SetFloat(c.id, c.value);
            if (rec) {
              auto r = record("SetGlobalFloat", ShaderProperty::Name(c.id));
              r.value = c.value;
              m_Recorder.Add(std::move(r));
            }
          } else if constexpr (std::is_same_v<T, commands::SetGlobalVector>) {
            m_Globals.SetVector(c.id, c.value);
            if (rec) {
              auto r = record("SetGlobalVector", ShaderProperty::Name(c.id));
              r.vector = c.value;
              m_Recorder.Add(std::move(r));
            }
          } else if constexpr (std::is_same_v<T, commands::SetGlobalMatrix>) {
            m_Globals.SetMatrix(c.id, c.value);
            if (rec) {
              auto r = record("SetGlobalMatrix", ShaderProperty::Name(c.id));
              r.view = c.value;
              m_Recorder.Add(std::move(r));
            }
          } else if constexpr (std::is_same_v<T, commands::SetGlobalTexture>) {
            m_Globals.SetTexture(c.id, Resolve(c.texture));
            if (rec)
              m_Recorder.Add(
                  record("SetGlobalTexture", ShaderProperty::Name(c.id), c.texture.DisplayName()));
          } else if constexpr (std::is_same_v<T, commands::SetKeyword>) {
            if (c.enabled)
              m_Keywords.Enable(c.keyword);
            else
              m_Keywords.Disable(c.keyword);
            if (rec)
              m_Recorder.Add(record(c.enabled ? "EnableKeyword" : "DisableKeyword", c.keyword));
          } else if constexpr (std::is_same_v<T, commands::SetViewProjection>) {
            SetViewProjection(c.view, c.projection);
            if (rec) {
              auto r = record("SetViewProjection", {});
              r.view = c.view;
              r.projection = c.projection;
              m_Recorder.Add(std::move(r));
            }
          } else if constexpr (std::is_same_v<T, commands::SetViewport>) {
            m_Viewport = c.rect;
            if (rec) {
              auto r = record("SetViewport", {});
              r.vector = glm::vec4(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
              m_Recorder.Add(std::move(r));
            }
          } else if constexpr (std::is_same_v<T, commands::SetRenderTarget>) {
            RecordBinding(c);
            SetRenderTarget(c);
          } else if constexpr (std::is_same_v<T, commands::ClearRenderTarget>) {
            Clear(c.depth, c.color, c.colorValue, c.depthValue, c.stencil);
            if (rec) {
              std::string what = c.color && c.depth ? "color+depth" : c.color ? "color" : "depth";
              auto r = record("Clear", ActiveColor() ? ActiveColor()->Name() : "", what);
              r.vector = c.colorValue;
              r.value = c.depthValue;
              m_Recorder.Add(std::move(r));
            }
          } else if constexpr (std::is_same_v<T, commands::GetTemporaryRT>) {
            RenderTexture* t = m_Pool.AcquireNamed(c.id, c.desc, c.filter, c.scope);
            m_Globals.SetTexture(c.id, t);
            if (rec)
              m_Recorder.Add(
                  record("GetTemporaryRT", ShaderProperty::Name(c.id),
                         std::to_string(c.desc.width) + "x" + std::to_string(c.desc.height)));
          } else if constexpr (std::is_same_v<T, commands::ReleaseTemporaryRT>) {
            m_Pool.ReleaseNamed(c.id);
            if (rec) m_Recorder.Add(record("ReleaseTemporaryRT", ShaderProperty::Name(c.id)));
          } else if constexpr (std::is_same_v<T, commands::Blit>) {
            if (rec) {
              auto r = record("Blit", c.source.DisplayName(), c.dest.DisplayName());
              r.material = c.material ? c.material->Name() : "";
              r.value = static_cast<float>(c.pass);
              m_Recorder.Add(std::move(r));
            }
            Blit(Resolve(c.source), Resolve(c.dest), c.material, c.pass);
          } else if constexpr (std::is_same_v<T, commands::DrawMesh>) {
            if (rec) {
              auto r = record("DrawMesh", c.mesh->Name(), std::to_string(c.pass));
              r.material = c.material->Name();
              m_Recorder.Add(std::move(r));
            }
            DrawItem item;
            item.mesh = c.mesh;
            item.subMesh = c.subMesh;
            item.objectToWorld = c.matrix;
            item.material = c.material;
            item.pass = c.pass;
            Draw({item});
          } else if constexpr (std::is_same_v<T, commands::DrawProcedural>) {
            if (rec) {
              auto r =
                  record("DrawProcedural", std::to_string(c.vertexCount), std::to_string(c.pass));
              r.material = c.material->Name();
              m_Recorder.Add(std::move(r));
            }
            std::vector<internal::DrawCall> calls;
            const Shader* shader = c.material->GetShader().get();
            if (!shader) return;
            int first = c.pass < 0 ? 0 : c.pass;
            int last = c.pass < 0 ? shader->PassCount() - 1 : c.pass;
            for (int i = 0; i < std::max(1, c.instanceCount); ++i)
              for (int p = first; p <= last && p < shader->PassCount(); ++p) {
                internal::DrawCall call;
                const ShaderPass& sp = shader->Pass(p);
                call.state.pass = &sp;
                call.state.blend = sp.blend;
                call.state.cull = sp.cull;
                call.state.depth = sp.depth;
                call.state.stencil = sp.stencil;
                call.state.stencilReference = sp.stencilReference;
                call.state.colorWrite = sp.colorWrite;
                call.context = MakeContext(c.matrix, c.material, nullptr);
                if (sp.prepare) sp.prepare(call.context, call.context.uniforms);
                call.topology = c.topology;
                call.vertexCount = c.vertexCount;
                calls.push_back(std::move(call));
              }
            internal::RasterTarget target{ActiveColor(), m_Depth, m_Viewport, m_InvertCulling};
            internal::Rasterizer(m_Caps).Draw(target, calls);
          } else if constexpr (std::is_same_v<T, commands::SetInvertCulling>) {
            m_InvertCulling = c.invert;
            if (rec) m_Recorder.Add(record("SetInvertCulling", c.invert ? "true" : "false"));
          } else if constexpr (std::is_same_v<T, commands::Sample>) {
            if (rec) m_Recorder.Add(record(c.begin ? "BeginSample" : "EndSample", c.name));
          }
        },
        command);
  }
}

}  // namespace engine
