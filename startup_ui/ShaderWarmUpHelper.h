// A scene component that holds a list of materials for templates and the downloaded game code;
// the start-up warm-up does not use it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"

namespace TA::ShaderWarmUp {

class ShaderWarmUpHelper : public engine::Behaviour {
 public:
  // Replaces the list.
  void SetMaterials(std::vector<std::shared_ptr<engine::Material>> materials) {
    m_Materials = std::move(materials);
  }
  const std::vector<std::shared_ptr<engine::Material>>& Materials() const { return m_Materials; }

  static void DescribeFields(engine::FieldTable<ShaderWarmUpHelper>& f) {
    f.Field("m_Materials", &ShaderWarmUpHelper::m_Materials);
  }

 private:
  std::vector<std::shared_ptr<engine::Material>> m_Materials;
};

}  // namespace TA::ShaderWarmUp
