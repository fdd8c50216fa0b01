// Base of the components that draw something: sorting layer and order, materials, the rendering
// layer mask, the lightmap index and world bounds. MeshRenderer draws a mesh, its own or the one
// of the MeshFilter beside it; LineRenderer only takes part in sorting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"

namespace engine {

class Material;

class Renderer : public Behaviour {
 public:
  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  int SortingLayerID() const { return m_SortingLayerID; }
  void SetSortingLayerID(int id) { m_SortingLayerID = id; }

  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return m_Materials; }
  Material* SharedMaterial() const { return m_Materials.empty() ? nullptr : m_Materials[0].get(); }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) { m_Materials = std::move(m); }
  void SetSharedMaterial(std::shared_ptr<Material> m) { m_Materials = {std::move(m)}; }
  std::uint32_t RenderingLayerMask() const { return m_RenderingLayerMask; }
  void SetRenderingLayerMask(std::uint32_t m) { m_RenderingLayerMask = m; }
  // Index into LightmapSettings' lightmaps; -1: not lightmapped.
  int LightmapIndex() const { return m_LightmapIndex; }
  void SetLightmapIndex(int index) { m_LightmapIndex = index; }

  // The mesh drawn, or null (LineRenderer).
  virtual const Mesh* DrawnMesh() const { return nullptr; }
  // World-space bounds; empty (min == max at the position) without a mesh.
  Bounds WorldBounds() const;

  template <class T>
  static void DescribeRendererFields(FieldTable<T>& f) {
    f.Field("m_SortingOrder", &T::m_SortingOrder);
    f.Field("m_SortingLayerID", &T::m_SortingLayerID);
    f.Field("m_Materials", &T::m_Materials);
    f.Field("m_RenderingLayerMask", &T::m_RenderingLayerMask);
    f.Field("m_LightmapIndex", &T::m_LightmapIndex);
  }

  // Enabled renderers of the loaded scenes, in hierarchy order.
  static std::vector<Renderer*> AllRenderers();

 protected:
  int m_SortingOrder = 0;
  int m_SortingLayerID = 0;
  std::vector<std::shared_ptr<Material>> m_Materials;
  std::uint32_t m_RenderingLayerMask = 1;
  int m_LightmapIndex = -1;
};

// Holds the mesh that the MeshRenderer on the same object draws.
class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& SharedMesh() const { return m_Mesh; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_Mesh = std::move(mesh); }

  static void DescribeFields(FieldTable<MeshFilter>& f) { f.Field("m_Mesh", &MeshFilter::m_Mesh); }

 private:
  std::shared_ptr<Mesh> m_Mesh;
};

// Draws a mesh, one material per sub-mesh: its own mesh when it has one, else the mesh of the
// MeshFilter on its object.
class MeshRenderer : public Renderer {
 public:
  const Mesh* DrawnMesh() const override;
  const std::shared_ptr<Mesh>& GetMesh() const { return m_Mesh; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { m_Mesh = std::move(mesh); }

  static void DescribeFields(FieldTable<MeshRenderer>& f) {
    DescribeRendererFields(f);
    f.Field("m_Mesh", &MeshRenderer::m_Mesh);
  }

 private:
  std::shared_ptr<Mesh> m_Mesh;
};

// Draws a polyline; here only its sorting matters.
class LineRenderer : public Renderer {
 public:
  static void DescribeFields(FieldTable<LineRenderer>& f) { DescribeRendererFields(f); }
};

}  // namespace engine
