// Object layers (0-31, by name) and renderer sorting layers (by name and id). The built-in names
// are "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5; the sorting layer
// "Default" has id 0 and comes first. The package's project settings add the rest.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LayerTable {
 public:
  LayerTable();
  // -1 when no layer has the name.
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;
  void SetLayerName(int layer, std::string name);

 private:
  std::array<std::string, 32> m_Names;
};

struct SortingLayerInfo {
  std::string name;
  int id = 0;
};

class SortingLayerTable {
 public:
  SortingLayerTable();
  // Adds a layer after the existing ones; an existing name keeps its id.
  void Add(std::string name, int id);
  // 0 ("Default") when no layer has the name.
  int NameToID(std::string_view name) const;
  // "" when no layer has the id.
  std::string IDToName(int id) const;
  // The layer's position in the drawing order (0 for unknown ids).
  int GetLayerValueFromID(int id) const;
  bool IsValid(int id) const;
  const std::vector<SortingLayerInfo>& Layers() const { return m_Layers; }

 private:
  std::vector<SortingLayerInfo> m_Layers;
};

// Static access to the running engine's layer table, and a mask of layers.
struct LayerMask {
  std::int32_t value = 0;

  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names are left out.
  static std::int32_t GetMask(std::initializer_list<std::string_view> names);
  static std::int32_t GetMask(const std::vector<std::string>& names);
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1; }
};

struct SortingLayer {
  static int NameToID(std::string_view name);
  static std::string IDToName(int id);
  static int GetLayerValueFromID(int id);
};

}  // namespace engine
