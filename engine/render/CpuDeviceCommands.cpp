// The CPU device's command handlers: Execute hands each command of a buffer to the overload of
// Handle for its type, which runs it and, while a camera is recording, records it.
#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/render/CpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/internal/Rasterizer.h"

namespace engine {

namespace {
RecordedCommand Recorded(const char* kind, std::string name, std::string detail = {}) {
  RecordedCommand r;
  r.kind = kind;
  r.name = std::move(name);
  r.detail = std::move(detail);
  return r;
}
}  // namespace

// An exception from a handler, such as a refused dispatch, ends the buffer there; the effects of
// earlier commands stay.
void CpuDevice::Execute(const CommandBuffer& cmd) {
  for (const Command& command : cmd.Commands()) {
    // The lambda is instantiated for each alternative of the variant, so the check below covers
    // them all at compile time.
    std::visit(
        [this](const auto& c) {
          // Without this a new command type would only show as an overload-resolution error,
          // or, derived from another command, run as its base.
          static_assert(Handles<std::remove_cvref_t<decltype(c)>>(),
                        "a render command type needs its own CpuDevice::Handle overload");
          Handle(c);
        },
        command);
  }
}

// Globals belong to the device, not the buffer: the value stays for later buffers until it is set
// again.
void CpuDevice::Handle(const commands::SetGlobalFloat& c) {
  m_Globals.SetFloat(c.id, c.value);
  if (m_Recorder.Recording()) {
    auto r = Recorded("SetGlobalFloat", ShaderProperty::Name(c.id));
    r.value = c.value;
    m_Recorder.Add(std::move(r));
  }
}

void CpuDevice::Handle(const commands::SetGlobalVector& c) {
  m_Globals.SetVector(c.id, c.value);
  if (m_Recorder.Recording()) {
    auto r = Recorded("SetGlobalVector", ShaderProperty::Name(c.id));
    r.vector = c.value;
    m_Recorder.Add(std::move(r));
  }
}

void CpuDevice::Handle(const commands::SetGlobalMatrix& c) {
  m_Globals.SetMatrix(c.id, c.value);
  if (m_Recorder.Recording()) {
    auto r = Recorded("SetGlobalMatrix", ShaderProperty::Name(c.id));
    // The matrix travels in the record's view field, although it need not be a view matrix.
    r.view = c.value;
    m_Recorder.Add(std::move(r));
  }
}

void CpuDevice::Handle(const commands::SetGlobalTexture& c) {
  // The identifier is resolved now, so giving its name to another texture later does not change
  // this global. The record keeps the name that was asked for.
  m_Globals.SetTexture(c.id, Resolve(c.texture));
  if (m_Recorder.Recording())
    m_Recorder.Add(
        Recorded("SetGlobalTexture", ShaderProperty::Name(c.id), c.texture.DisplayName()));
}

// Draw contexts point at m_Keywords, so a change reaches the draws after this command and not the
// ones already run.
void CpuDevice::Handle(const commands::SetKeyword& c) {
  if (c.enabled)
    m_Keywords.Enable(c.keyword);
  else
    m_Keywords.Disable(c.keyword);
  if (m_Recorder.Recording())
    m_Recorder.Add(Recorded(c.enabled ? "EnableKeyword" : "DisableKeyword", c.keyword));
}

void CpuDevice::Handle(const commands::SetViewProjection& c) {
  SetViewProjection(c.view, c.projection);
  if (m_Recorder.Recording()) {
    auto r = Recorded("SetViewProjection", {});
    r.view = c.view;
    r.projection = c.projection;
    m_Recorder.Add(std::move(r));
  }
}

void CpuDevice::Handle(const commands::SetViewport& c) {
  // Holds until the next SetRenderTarget, or Blit with a destination, which resets the viewport to
  // the full target.
  m_Viewport = c.rect;
  if (m_Recorder.Recording()) {
    auto r = Recorded("SetViewport", {});
    r.vector = glm::vec4(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    m_Recorder.Add(std::move(r));
  }
}

void CpuDevice::Handle(const commands::SetRenderTarget& c) {
  RecordBinding(c);
  SetRenderTarget(c);
}

void CpuDevice::Handle(const commands::ClearRenderTarget& c) {
  Clear(c.depth, c.color, c.colorValue, c.depthValue, c.stencil);
  if (m_Recorder.Recording()) {
    std::string what = c.color && c.depth ? "color+depth" : c.color ? "color" : "depth";
    auto r = Recorded("Clear", ActiveColor() ? ActiveColor()->Name() : "", what);
    r.vector = c.colorValue;
    // The value as the command gave it, before the flip that Clear makes for reversed Z.
    r.value = c.depthValue;
    m_Recorder.Add(std::move(r));
  }
}

void CpuDevice::Handle(const commands::GetTemporaryRT& c) {
  RenderTexture* t = m_Pool.AcquireNamed(c.id, c.desc, c.filter, c.scope);
  // Publishing the texture as a global under the same id lets shaders sample the temporary by
  // name.
  m_Globals.SetTexture(c.id, t);
  if (m_Recorder.Recording())
    m_Recorder.Add(Recorded("GetTemporaryRT", ShaderProperty::Name(c.id),
                            std::to_string(c.desc.width) + "x" + std::to_string(c.desc.height)));
}

void CpuDevice::Handle(const commands::ReleaseTemporaryRT& c) {
  m_Pool.ReleaseNamed(c.id);
  if (m_Recorder.Recording())
    m_Recorder.Add(Recorded("ReleaseTemporaryRT", ShaderProperty::Name(c.id)));
}

void CpuDevice::Handle(const commands::Blit& c) {
  if (m_Recorder.Recording()) {
    auto r = Recorded("Blit", c.source.DisplayName(), c.dest.DisplayName());
    r.material = c.material ? c.material->Name() : "";
    r.value = static_cast<float>(c.pass);
    m_Recorder.Add(std::move(r));
  }
  // Both identifiers are resolved before Blit changes the binding, so CurrentActive as the source
  // still means the target bound until now.
  Blit(Resolve(c.source), Resolve(c.dest), c.material, c.pass);
}

// Mesh and material must not be null while recording, as their names are read.
void CpuDevice::Handle(const commands::DrawMesh& c) {
  if (m_Recorder.Recording()) {
    auto r = Recorded("DrawMesh", c.mesh->Name(), std::to_string(c.pass));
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
}

// Draws without a mesh: the calls carry topology and vertexCount instead. The material must not be
// null. The record is made before the shader check, so a draw skipped for want of a shader still
// shows in it.
void CpuDevice::Handle(const commands::DrawProcedural& c) {
  if (m_Recorder.Recording()) {
    auto r = Recorded("DrawProcedural", std::to_string(c.vertexCount), std::to_string(c.pass));
    r.material = c.material->Name();
    m_Recorder.Add(std::move(r));
  }
  std::vector<internal::DrawCall> calls;
  const Shader* shader = c.material->GetShader().get();
  if (!shader) return;
  int first = c.pass < 0 ? 0 : c.pass;
  int last = c.pass < 0 ? shader->PassCount() - 1 : c.pass;
  // All passes of one instance come before the next: 3 instances of a 2-pass shader make 6 calls.
  // A count of zero or less still draws once.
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
      // Fills the uniforms of this call's own context, so it has to run before the call is moved
      // into the list.
      if (sp.prepare) sp.prepare(call.context, call.context.uniforms);
      call.topology = c.topology;
      call.vertexCount = c.vertexCount;
      calls.push_back(std::move(call));
    }
  internal::RasterTarget target{ActiveColor(), m_Depth, m_Viewport, m_InvertCulling};
  internal::Rasterizer(m_Caps).Draw(target, calls);
}

void CpuDevice::Handle(const commands::SetInvertCulling& c) {
  // Read when a draw builds its RasterTarget, so the flag stays in force across target changes
  // until it is set again.
  m_InvertCulling = c.invert;
  if (m_Recorder.Recording())
    m_Recorder.Add(Recorded("SetInvertCulling", c.invert ? "true" : "false"));
}

// Changes no device state; the begin and end marks matter to the recording alone.
void CpuDevice::Handle(const commands::Sample& c) {
  if (m_Recorder.Recording())
    m_Recorder.Add(Recorded(c.begin ? "BeginSample" : "EndSample", c.name));
}

void CpuDevice::Handle(const commands::SetGlobalInteger& c) {
  m_Globals.SetInt(c.id, c.value);
  if (m_Recorder.Recording()) {
    auto r = Recorded("SetGlobalInteger", ShaderProperty::Name(c.id));
    // A float holds integers exactly up to 16777216, so larger ones may be rounded in the record;
    // m_Globals is given the integer itself.
    r.value = static_cast<float>(c.value);
    m_Recorder.Add(std::move(r));
  }
}

// Shares its recorded kind with the buffer and texture bindings, which add the kernel name as
// detail.
void CpuDevice::Handle(const commands::SetComputeValue& c) {
  if (m_Recorder.Recording())
    m_Recorder.Add(Recorded("SetComputeParam", ShaderProperty::Name(c.id)));
  SetComputeValue(c);
}

void CpuDevice::Handle(const commands::SetComputeBinding& c) {
  if (m_Recorder.Recording())
    m_Recorder.Add(
        Recorded("SetComputeParam", ShaderProperty::Name(c.id), c.shader->Kernel(c.kernel).name));
  SetComputeBinding(c);
}

// Recorded before it runs, so a dispatch that Dispatch refuses still appears in the recording.
void CpuDevice::Handle(const commands::DispatchCompute& c) {
  if (m_Recorder.Recording())
    m_Recorder.Add(
        Recorded("DispatchCompute", c.shader->Kernel(c.kernel).name,
                 std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.z)));
  Dispatch(*c.shader, c.kernel, c.x, c.y, c.z);
}

void CpuDevice::Handle(const commands::GraphicsFenceOp& c) {
  if (m_Recorder.Recording())
    m_Recorder.Add(Recorded(c.wait ? "WaitOnGraphicsFence" : "CreateGraphicsFence",
                            std::to_string(c.fence.id)));
  // Waiting does not block: it checks that the fence was already passed and throws if not.
  if (c.wait)
    WaitFence(c.fence);
  else
    PassFence(c.fence);
}

void CpuDevice::Handle(const commands::DrawRenderer& c) {
  if (m_Recorder.Recording()) {
    // The renderer may have been destroyed since the command was put in the buffer; it is then
    // logged as such and DrawRenderer skips it.
    Renderer* r = c.renderer.Get();
    auto rc = Recorded("DrawRenderer", r ? r->Name() : "(destroyed)", std::to_string(c.pass));
    rc.material = c.material->Name();
    m_Recorder.Add(std::move(rc));
  }
  DrawRenderer(c);
}

}  // namespace engine
