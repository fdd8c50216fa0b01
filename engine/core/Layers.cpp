/*
 * Backs two name tables, 32 fixed object layers and an open list of sorting layers, plus static
 * lookups that forward to the tables of the current engine. Object layers are found by slot
 * number, while a sorting layer has both an id and a position, and the position gives its drawing
 * order. The static functions go through Engine::Current().
 */
#include "engine/core/Layers.h"

#include "engine/core/Engine.h"

namespace engine {

LayerTable::LayerTable() {
  m_Names[0] = "Default";
  m_Names[1] = "TransparentFX";
  m_Names[2] = "Ignore Raycast";
  m_Names[4] = "Water";
  m_Names[5] = "UI";
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unnamed slots hold "", so without this check an empty name would match the first free slot,
  // which is 3 in a new table.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (m_Names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  // The result is a reference, so the out-of-range case needs a string that outlives the call.
  static const std::string kEmpty;
  if (layer < 0 || layer > 31) return kEmpty;
  return m_Names[static_cast<size_t>(layer)];
}

void LayerTable::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer > 31) return;
  m_Names[static_cast<size_t>(layer)] = std::move(name);
}

SortingLayerTable::SortingLayerTable() { m_Layers.push_back({"Default", 0}); }

// A clash on either name or id drops the new layer: Add("Default", 7) and Add("Extra", 0) both
// change nothing.
void SortingLayerTable::Add(std::string name, int id) {
  for (auto& l : m_Layers)
    if (l.name == name || l.id == id) return;
  m_Layers.push_back({std::move(name), id});
}

int SortingLayerTable::NameToID(std::string_view name) const {
  for (auto& l : m_Layers)
    if (l.name == name) return l.id;
  return 0;
}

std::string SortingLayerTable::IDToName(int id) const {
  for (auto& l : m_Layers)
    if (l.id == id) return l.name;
  return {};
}

// Returns the index, not the id: after adding ids 900 and then 5, id 900 gives 1 and id 5 gives 2.
int SortingLayerTable::GetLayerValueFromID(int id) const {
  for (size_t i = 0; i < m_Layers.size(); ++i)
    if (m_Layers[i].id == id) return static_cast<int>(i);
  return 0;
}

bool SortingLayerTable::IsValid(int id) const {
  for (auto& l : m_Layers)
    if (l.id == id) return true;
  return false;
}

int LayerMask::NameToLayer(std::string_view name) {
  return Engine::Current().Layers().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
  return Engine::Current().Layers().LayerToName(layer);
}

// "Default" and "Water" give 1 | 16 = 17. The shift is unsigned because layer 31 lands on the sign
// bit.
std::int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::int32_t mask = 0;
  for (auto n : names)
    if (int layer = NameToLayer(n); layer >= 0)
      mask |= static_cast<std::int32_t>(1u << static_cast<unsigned>(layer));
  return mask;
}

std::int32_t LayerMask::GetMask(const std::vector<std::string>& names) {
  std::int32_t mask = 0;
  for (auto& n : names)
    if (int layer = NameToLayer(n); layer >= 0)
      mask |= static_cast<std::int32_t>(1u << static_cast<unsigned>(layer));
  return mask;
}

int SortingLayer::NameToID(std::string_view name) {
  return Engine::Current().SortingLayers().NameToID(name);
}

std::string SortingLayer::IDToName(int id) {
  return Engine::Current().SortingLayers().IDToName(id);
}

int SortingLayer::GetLayerValueFromID(int id) {
  return Engine::Current().SortingLayers().GetLayerValueFromID(id);
}

}  // namespace engine
