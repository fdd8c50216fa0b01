// Inspector markers and type metadata: the four attributes, where they may go, the marked fields,
// and the render-objects feature's tooltip and preset exclusion.
#include "engine/core/RangeAttribute.h"
#include "engine/render/ScriptableRendererFeature.h"
#include "render_features/RenderFeatures.h"
#include "render_features/attributes/PropertyAttributes.h"
#include "render_features/planar_reflection/PlanarReflectionToggle.h"
#include "render_features/render_objects/RenderObjectsSettings.h"
#include "render_features/screen_space_reflection/ScreenSpacePlanarReflectionsSettings.h"
#include "tests/render_features/FeatureTestSupport.h"

namespace render_test {
namespace {

using engine::AttributeTargets;

// The one-argument form must leave HideInInspector false; the second argument sets it.
TEST(AttributesTest, ConditionalHideHasItsFieldsAndTwoConstructors) {
  Property::ConditionalHideAttribute one("m_Enabled");
  EXPECT_EQ(one.ConditionalSourceField, "m_Enabled");
  EXPECT_FALSE(one.HideInInspector);
  Property::ConditionalHideAttribute two("m_Enabled", true);
  EXPECT_TRUE(two.HideInInspector);
  // Targets are bit flags joined with |. The rows compare the whole mask, so a target too many
  // fails as surely as one missing.
  const int anywhere = AttributeTargets::Class | AttributeTargets::Struct |
                       AttributeTargets::Property | AttributeTargets::Field;
  const int members = AttributeTargets::Property | AttributeTargets::Field;
  // The reference member binds to unnamed temporaries in the rows below. Brace initialization of
  // an aggregate keeps those temporaries alive as long as the array; a constructor on Row, or rows
  // pushed into a vector, would leave the references dangling.
  struct Row {
    const engine::PropertyAttribute& attribute;
    const char* name;
    int validOn;
    bool inherited;
  } rows[] = {
      {one, "ConditionalHideAttribute", anywhere, true},
      {Property::DisplayOnlyAttribute(), "DisplayOnlyAttribute", anywhere, true},
      {Property::LayerMaskAttribute(), "LayerMaskAttribute", members, false},
      {Property::RenderingLayerMaskAttribute(), "RenderingLayerMaskAttribute", members, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.attribute.TypeName(), row.name);
    EXPECT_EQ(row.attribute.ValidOn(), row.validOn);
    EXPECT_EQ(row.attribute.Inherited(), row.inherited);
  }
}

TEST(AttributesTest, RenderingLayerMaskFieldCarriesItsPicker) {
  const auto& table = engine::FieldsOf<CustomFilterSettings>();
  const engine::FieldInfo* mask = table.Info("RenderingLayerMask");
  // ASSERT rather than EXPECT, because the pointer is dereferenced next and a failed lookup must
  // end the test here.
  ASSERT_NE(mask, nullptr);
  EXPECT_NE(mask->GetAttribute<Property::RenderingLayerMaskAttribute>(), nullptr);
  ASSERT_NE(table.Info("LayerMask"), nullptr);
  // The plain layer mask sits in the same settings and must not have the picker, so a marker moved
  // to the wrong mask fails here.
  EXPECT_EQ(table.Info("LayerMask")->GetAttribute<Property::RenderingLayerMaskAttribute>(),
            nullptr);
  const engine::FieldInfo* filter =
      engine::FieldsOf<RenderObjectsSettings>().Info("customFilterSettings");
  ASSERT_NE(filter, nullptr);
  // The whole list is compared, so a further former name on this field needs a change here too.
  EXPECT_EQ(filter->formerNames, (std::vector<std::string>{"filterSettings"}));
}

TEST(AttributesTest, RangedFieldsCarryTheirSliderRanges) {
  const auto& toggle = engine::FieldsOf<PlanarReflectionToggle>();
  const auto& sspr = engine::FieldsOf<ScreenSpacePlanarReflectionsSettings>();
  // The lookups run while the array is built. A field that is renamed or not registered shows up
  // as a null info, which the loop reports under the row's name.
  struct Row {
    const char* name;
    const engine::FieldInfo* info;
    float min, max;
  } rows[] = {
      {"m_TextureScale", toggle.Info("m_TextureScale"), 0.1f, 1.0f},
      {"m_BlurIterations", toggle.Info("m_BlurIterations"), 1.0f, 5.0f},
      {"m_BlurOffset", toggle.Info("m_BlurOffset"), 0.0f, 5.0f},
      {"StencilValue", sspr.Info("StencilValue"), 1.0f, 255.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A failed ASSERT leaves the whole test, not just this row, so the rows after it go unchecked.
    ASSERT_NE(row.info, nullptr);
    const auto* range = row.info->GetAttribute<engine::RangeAttribute>();
    ASSERT_NE(range, nullptr);
    // Compared without a tolerance: 0.1f is not exactly 0.1, so a bound held as the double 0.1
    // would not be equal to it.
    EXPECT_EQ(range->min, row.min);
    EXPECT_EQ(range->max, row.max);
  }
  // The field has to exist first; only then does a null attribute mean that it has no slider
  // range.
  ASSERT_NE(toggle.Info("m_Offset"), nullptr);
  EXPECT_EQ(toggle.Info("m_Offset")->GetAttribute<engine::RangeAttribute>(), nullptr);
}

TEST(AttributesTest, RenderObjectsFeatureTypeHasItsTooltipAndNoPresets) {
  // The lookups go through a global registry, so the test registers the features itself and does
  // not depend on another test having run before it.
  RegisterRenderFeatures();
  const engine::FeatureTypeInfo* info =
      engine::RendererFeatureTypes::Global().Find("RenderObjectsExFeature");
  ASSERT_NE(info, nullptr);
  // The adjacent literals join into one string, so the space that ends the first line is part of
  // the tooltip.
  EXPECT_EQ(info->tooltip,
            "Render Objects simplifies the injection of additional render passes by exposing a "
            "selection of commonly used settings.");
  EXPECT_TRUE(info->excludeFromPreset);
  // A second registered type shows that the exclusion is set per type and is not simply true for
  // all.
  ASSERT_NE(engine::RendererFeatureTypes::Global().Find("GlobalRenderSetting"), nullptr);
  EXPECT_FALSE(
      engine::RendererFeatureTypes::Global().Find("GlobalRenderSetting")->excludeFromPreset);
}

}  // namespace
}  // namespace render_test
