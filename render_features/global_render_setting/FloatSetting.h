// Named global shader values configured on a renderer asset.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/RenderAssets.h"

// A global shader float by property name.
struct FloatSetting {
  std::string name;
  float value = 0.0f;

  static void DescribeFields(engine::FieldTable<FloatSetting>& f) {
    f.Field("name", &FloatSetting::name);
    f.Field("value", &FloatSetting::value);
  }
};

// A global shader texture by property name.
struct TextureSetting {
  std::string name;
  std::shared_ptr<engine::Texture2D> texture;

  static void DescribeFields(engine::FieldTable<TextureSetting>& f) {
    f.Field("name", &TextureSetting::name);
    f.Field("texture", &TextureSetting::texture);
  }
};
