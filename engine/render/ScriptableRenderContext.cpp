/*
 * Turns a camera into culling parameters, those into lists of visible renderers and lights, and
 * the renderer list into sorted draw items for the device. DrawRenderers reads the raw renderer
 * pointers that Cull collected, so those renderers must still exist when it runs. Camera::Current
 * names the culled camera while Cull works and is put back at its end.
 */
#include "engine/render/ScriptableRenderContext.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/CpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Planes of a clip matrix (OpenGL clip z), each as (normal, d) with n·p + d >= 0 inside.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  // glm stores columns, so a row gathers one element from each. Inside means -w <= x <= w, and
  // likewise for y and z; with an identity matrix r3 + r0 is (1, 0, 0, 1), that is x >= -1. The
  // planes are not normalised, which is enough for a test of the sign.
  auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool Intersects(const std::array<glm::vec4, 6>& planes, const Bounds& b) {
  for (const glm::vec4& p : planes) {
    glm::vec3 n(p);
    // Takes the box corner furthest along the plane's normal: if even that one is outside, the
    // whole box is. The test errs towards visible, since a box near a frustum corner can pass all
    // six planes without touching the frustum.
    glm::vec3 far(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y,
                  n.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(n, far) + p.w < 0.0f) return false;
  }
  return true;
}

}  // namespace

bool ScriptableRenderContext::TryGetCullingParameters(const Camera& camera,
                                                      ScriptableCullingParameters& out) {
  if (camera.PixelWidth() <= 0 || camera.PixelHeight() <= 0) return false;
  // Goes from world to clip space, so the planes taken from it are in world space, like the bounds
  // they are tested against.
  out.cullingMatrix = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
  out.cullingMask = camera.CullingMask();
  out.origin = camera.GetTransform().Position();
  out.camera = const_cast<Camera*>(&camera);
  return true;
}

int ScriptableRenderContext::FindMainLight(const std::vector<VisibleLight>& lights) {
  // The scene's sun wins whatever its type or intensity, provided it is in the list.
  Light* sun = RenderSettings::Sun();
  for (size_t i = 0; i < lights.size(); ++i)
    if (sun && lights[i].light == sun) return static_cast<int>(i);
  int best = -1;
  // Starting below zero lets a directional light of intensity 0 be chosen, and the strict
  // comparison keeps the first of equals: intensities 0, 2, 2 give index 1. Without a directional
  // light the result is -1.
  float bestIntensity = -1.0f;
  for (size_t i = 0; i < lights.size(); ++i) {
    if (lights[i].lightType != LightType::Directional) continue;
    float intensity = lights[i].light ? lights[i].light->Intensity() : 0.0f;
    if (intensity > bestIntensity) {
      best = static_cast<int>(i);
      bestIntensity = intensity;
    }
  }
  return best;
}

CullingResults ScriptableRenderContext::Cull(const ScriptableCullingParameters& p) {
  CullingResults out;
  auto planes = FrustumPlanes(p.cullingMatrix);
  Camera* previous = Camera::Current();
  // Set before the hooks run, so they can ask which camera is about to draw them.
  Camera::SetCurrent(p.camera);
  for (Renderer* r : Renderer::AllRenderers()) {
    int layer = r->GetGameObject().Layer();
    if (!((p.cullingMask >> layer) & 1)) continue;
    // A renderer without a mesh skips the frustum test and stays in the list on its layer alone.
    if (r->DrawnMesh() && !Intersects(planes, r->WorldBounds())) continue;
    out.visibleRenderers.push_back(r);
  }
  // The hooks may change what they draw, not whether they are drawn this time.
  for (Renderer* r : out.visibleRenderers) {
    // Taken before the hooks, because one of them may destroy this renderer; the loop then stops
    // walking its object's components.
    auto life = r->Lifetime();
    for (auto& c : r->GetGameObject().Components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b || !b->IsAlive() || !b->IsActiveAndEnabled() || !b->RunsInCurrentMode()) continue;
      // An exception from one hook is logged, so the other hooks still run and Camera::Current is
      // still restored.
      try {
        b->OnWillRenderObject();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
      if (!life->alive) break;
    }
  }
  // A hook may also destroy a renderer other than its own, so the whole list is checked once all
  // hooks are done.
  std::erase_if(out.visibleRenderers, [](Renderer* r) { return !r->IsAlive(); });
  // Lights are taken without a frustum or layer test.
  for (Light* l : Light::AllLights()) {
    VisibleLight v;
    v.lightType = l->Type();
    v.finalColor = l->FinalColor();
    v.localToWorldMatrix = l->GetTransform().LocalToWorldMatrix();
    v.range = l->Range();
    v.lightLayerMask = l->LightLayerMask();
    v.light = l;
    out.visibleLights.push_back(v);
  }
  out.mainLightIndex = FindMainLight(out.visibleLights);
  Camera::SetCurrent(previous);
  return out;
}

void ScriptableRenderContext::DrawRenderers(const CullingResults& cull,
                                            const DrawingSettings& drawing,
                                            const FilteringSettings& filtering,
                                            const RenderStateBlock* state) {
  struct Entry {
    Renderer* renderer;
    Material* material;
    int subMesh;
    int queue;
    float distance;
    int order;
  };
  const SortingSettings& sorting = drawing.sortingSettings;
  std::vector<Entry> entries;
  int order = 0;
  for (Renderer* r : cull.visibleRenderers) {
    if (!((filtering.layerMask >> r->GetGameObject().Layer()) & 1)) continue;
    if ((r->RenderingLayerMask() & filtering.renderingLayerMask) == 0) continue;
    const auto& materials = r->SharedMaterials();
    const Mesh* mesh = r->DrawnMesh();
    if (!mesh) continue;
    // The shorter of the two lists decides: three materials on a mesh with two sub-meshes give two
    // entries.
    for (int i = 0; i < static_cast<int>(materials.size()) && i < mesh->SubMeshCount(); ++i) {
      Material* m = materials[static_cast<size_t>(i)].get();
      if (!m || !m->GetShader()) continue;
      int queue = m->RenderQueueValue();
      if (!filtering.renderQueueRange.Contains(queue)) continue;
      // The squared distance sorts in the same order as the distance and needs no square root.
      glm::vec3 d = r->WorldBounds().Center() - sorting.cameraPosition;
      entries.push_back({r, m, i, queue, glm::dot(d, d), order++});
    }
  }
  const SortingCriteria c = sorting.criteria;
  // Each criterion decides only when the ones before it tie. With CommonOpaque in one sorting
  // layer and order, queue 2000 goes before 2450 at any distance, and within a queue the nearer
  // goes first. Full ties keep the culling order, because the sort is stable.
  std::stable_sort(entries.begin(), entries.end(), [c](const Entry& a, const Entry& b) {
    if (HasFlag(c, SortingCriteria::SortingLayer)) {
      int la = SortingLayer::GetLayerValueFromID(a.renderer->SortingLayerID());
      int lb = SortingLayer::GetLayerValueFromID(b.renderer->SortingLayerID());
      if (la != lb) return la < lb;
      if (a.renderer->SortingOrder() != b.renderer->SortingOrder())
        return a.renderer->SortingOrder() < b.renderer->SortingOrder();
    }
    if (HasFlag(c, SortingCriteria::RenderQueue) && a.queue != b.queue) return a.queue < b.queue;
    if (HasFlag(c, SortingCriteria::BackToFront) && a.distance != b.distance)
      return a.distance > b.distance;
    if (HasFlag(c, SortingCriteria::QuantizedFrontToBack) && a.distance != b.distance)
      return a.distance < b.distance;
    return false;
  });

  FrameRecorder& rec = m_Device.Recorder();
  std::vector<DrawItem> items;
  // The draw items point into the state block, so it must live until the device has drawn them.
  const bool overrideDepth = state && state->Has(RenderStateMask::Depth);
  const bool overrideStencil = state && state->Has(RenderStateMask::Stencil);
  for (const Entry& e : entries) {
    // Each tag that the shader has a pass for adds a draw, so a sub-mesh matching two tags is
    // drawn twice in a row, before the next entry.
    for (const ShaderTagId& tag : drawing.ShaderPassNames()) {
      int pass = e.material->GetShader()->FindPass(tag);
      if (pass < 0) continue;
      const Material* material = e.material;
      // The override replaces the material only after the tag matched, so the object's own shader
      // still decides whether it is drawn.
      if (drawing.overrideMaterial) {
        material = drawing.overrideMaterial.get();
        pass = drawing.overrideMaterialPassIndex;
        if (pass >= material->PassCount()) continue;
      }
      DrawItem item;
      item.mesh = e.renderer->DrawnMesh();
      item.subMesh = e.subMesh;
      item.objectToWorld = e.renderer->GetTransform().LocalToWorldMatrix();
      item.material = material;
      item.pass = pass;
      if (overrideDepth) item.depth = &state->depthState;
      if (overrideStencil) {
        item.stencil = &state->stencilState;
        item.stencilReference = state->stencilReference;
      }
      items.push_back(item);
      if (rec.Recording()) {
        RecordedCommand r;
        r.kind = "Draw";
        r.name = e.renderer->Name();
        r.detail = tag.name;
        r.material = material->Name();
        // Records the criteria bits as a number: CommonOpaque is 1 + 2 + 8 + 16 + 32 = 59.
        r.value = static_cast<float>(static_cast<int>(c));
        rec.Add(std::move(r));
      }
    }
  }
  m_Device.Draw(items);
}

void ScriptableRenderContext::ExecuteCommandBuffer(CommandBuffer& cmd) { m_Device.Execute(cmd); }

}  // namespace engine
