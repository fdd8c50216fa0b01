/*
 * Checks the value, event and layout rules of the UI widgets by building small object trees and
 * driving components through their public calls. Event tests attach listeners that write to local
 * variables, then compare what was recorded with what the call returned. Hierarchy tests parent
 * one object under another, since group alpha, interactability and rectangle size depend on
 * ancestors. Steps within a test share state, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

// Adds nothing to the base fixture except a suite name; m_Log, read below, is inherited.
class WidgetTest : public testing_support::EngineTest {};

}  // namespace

TEST_F(WidgetTest, SliderClampsAndRaisesOnlyOnChange) {
  auto* slider = GameObject::Create("node_slider")->AddComponent<Slider>();
  slider->SetMaxValue(100.0f);
  std::vector<float> raised;
  slider->OnValueChanged().Add([&](float v) { raised.push_back(v); });

  struct Case {
    float set;
    float value;
    bool raises;
  };
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Each row starts from the value the previous one left, so reordering rows changes which of them
  // raise. NaN raises only because 66.9 came before it and it falls to the minimum, 0.
  const Case cases[] = {
      {33.0f, 33.0f, true},
      {33.0f, 33.0f, false},  // unchanged
      {150.0f, 100.0f, true},
      {1000.0f, 100.0f, false},  // clamps to the same value
      {-5.0f, 0.0f, true},
      {static_cast<float>(std::numeric_limits<int>::min()), 0.0f, false},
      {66.9f, 66.9f, true},
      {kNaN, 0.0f, true},
      {std::numeric_limits<float>::infinity(), 100.0f, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    raised.clear();
    slider->SetValue(cases[i].set);
    EXPECT_FLOAT_EQ(slider->Value(), cases[i].value);
    // ASSERT stops here on a mismatch, so raised[0] below is never read from an empty vector.
    ASSERT_EQ(raised.size(), cases[i].raises ? 1u : 0u);
    if (cases[i].raises) {
      EXPECT_FLOAT_EQ(raised[0], cases[i].value);
    }
  }

  // Narrowing the range moves the value and says so; the silent setter does not raise.
  raised.clear();
  // The infinity row left the value at 100, so the new maximum pulls it to 50 and raises once.
  slider->SetMaxValue(50.0f);
  EXPECT_EQ(raised, std::vector<float>{50.0f});
  slider->SetValueWithoutNotify(10.0f);
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
  slider->SetMinValue(5.0f);  // 10 stays inside: no event
  // The list was not cleared since the maximum changed, so a size of 1 covers both the silent
  // setter and the new minimum.
  EXPECT_EQ(raised.size(), 1u);
  // (10 - 5) / (50 - 5): the position is measured from the minimum, not from zero.
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 5.0f / 45.0f);
}

TEST_F(WidgetTest, SliderWholeNumbersRoundHalfToEven) {
  auto* slider = GameObject::Create("s")->AddComponent<Slider>();
  slider->SetMaxValue(10.0f);
  slider->SetWholeNumbers(true);
  // 2.5 tells the rules apart: rounding halves up would give 3, while half to even gives 2. 3.5
  // goes to 4 under both.
  const std::pair<float, float> cases[] = {{2.5f, 2.0f}, {3.5f, 4.0f}, {6.6f, 7.0f}, {9.9f, 10.0f}};
  for (auto [set, expected] : cases) {
    slider->SetValue(set);
    EXPECT_FLOAT_EQ(slider->Value(), expected) << set;
  }
}

TEST_F(WidgetTest, ButtonListenersRunInOrderAndRemoveAllClearsThem) {
  GameObject* go = GameObject::Create("btn_confirm");
  auto* button = go->AddComponent<Button>();
  std::string calls;
  button->OnClick().Add([&] { calls += "hide;"; });
  button->OnClick().Add([&] { calls += "ok;"; });
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(calls, "hide;ok;");

  // A dialog refill: remove everything, wire again.
  button->OnClick().RemoveAll();
  button->OnClick().Add([&] { calls += "retry;"; });
  calls.clear();
  button->Click();
  EXPECT_EQ(calls, "retry;");
}

TEST_F(WidgetTest, ButtonClickNeedsAnActiveInteractableButton) {
  GameObject* dialog = GameObject::Create("Hot_Confirm");
  GameObject* go = GameObject::Create("btn_cancel");
  // The parent link is what lets the dialog's CanvasGroup block this button further down.
  go->GetTransform().SetParent(&dialog->GetTransform());
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->OnClick().Add([&] { ++clicks; });

  go->SetActive(false);
  EXPECT_FALSE(button->Click());
  go->SetActive(true);
  button->SetEnabled(false);
  EXPECT_FALSE(button->Click());
  button->SetEnabled(true);
  button->SetInteractable(false);
  EXPECT_FALSE(button->Click());
  // Every earlier block is undone first, so the group alone can cause the next refusal.
  button->SetInteractable(true);

  auto* group = dialog->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  EXPECT_FALSE(button->Click());
  // A nearer group that ignores its parents decides alone.
  go->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
  EXPECT_TRUE(button->Click());
  // One click in total: the refused calls did not reach the listener.
  EXPECT_EQ(clicks, 1);
  // Direct invocation bypasses the checks.
  button->SetInteractable(false);
  button->OnClick().Invoke();
  EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, ButtonClickLogsAListenerException) {
  auto* button = GameObject::Create("btn_close")->AddComponent<Button>();
  std::string calls;
  button->OnClick().Add([&] { calls += "a;"; });
  button->OnClick().Add([&]() { throw std::runtime_error("listener failed"); });
  button->OnClick().Add([&] { calls += "c;"; });
  EXPECT_TRUE(button->Click());
  // The throw ends the round, so the third listener does not run, yet Click still returns true.
  EXPECT_EQ(calls, "a;");
  EXPECT_TRUE(m_Log->Contains("listener failed"));
  // Invoke has no such guard: the same exception reaches the caller.
  EXPECT_THROW(button->OnClick().Invoke(), std::runtime_error);
}

TEST_F(WidgetTest, CanvasGroupAlphaClampsAndNests) {
  GameObject* root = GameObject::Create("Loading");
  GameObject* child = GameObject::Create("mask");
  child->GetTransform().SetParent(&root->GetTransform());
  auto* outer = root->AddComponent<CanvasGroup>();
  auto* inner = child->AddComponent<CanvasGroup>();
  outer->SetAlpha(2.0f);
  EXPECT_FLOAT_EQ(outer->Alpha(), 1.0f);
  outer->SetAlpha(std::nanf(""));
  EXPECT_FLOAT_EQ(outer->Alpha(), 0.0f);
  outer->SetAlpha(0.5f);
  inner->SetAlpha(0.5f);
  // Alphas multiply up the tree: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*child), 0.25f);
  // A disabled group drops out of the product, leaving the child's own 0.5.
  outer->SetEnabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*child), 0.5f);
  // Enabled again so that the 0.5 below can only come from the ignore flag; otherwise the product
  // would be 0.25.
  outer->SetEnabled(true);
  inner->SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*child), 0.5f);
}

TEST_F(WidgetTest, RectTransformMeasuresAgainstItsParent) {
  GameObject* canvas = GameObject::Create("Canvas");
  auto& parent = RectTransform::Of(*canvas);
  parent.SetSizeDelta({1280.0f, 720.0f});
  GameObject* child = GameObject::Create("mask");
  child->GetTransform().SetParent(&canvas->GetTransform());
  auto& rt = RectTransform::Of(*child);
  EXPECT_EQ(&RectTransform::Of(*child), &rt);  // one per object
  EXPECT_EQ(rt.ParentRect(), &parent);

  // Stretched over the parent, 20 short on each side horizontally.
  rt.SetAnchorMin({0.0f, 0.0f});
  rt.SetAnchorMax({1.0f, 1.0f});
  rt.SetSizeDelta({-40.0f, 0.0f});
  rt.SetPivot({0.0f, 1.0f});
  // Size is the anchor span times the parent plus the delta: 1280 - 40 = 1240 and 720 + 0 = 720.
  // The origin is minus pivot times size, so y = -1 * 720.
  EXPECT_EQ(rt.Rect(), (UiRect{0.0f, -720.0f, 1240.0f, 720.0f}));

  rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100.0f);
  // The delta is solved from the wanted size: 100 - 720 = -620, with the anchors kept.
  EXPECT_FLOAT_EQ(rt.SizeDelta().y, -620.0f);
  EXPECT_FLOAT_EQ(rt.Rect().height, 100.0f);

  // Without a parent rectangle only the size delta counts.
  child->GetTransform().SetParent(nullptr);
  EXPECT_EQ(rt.ParentRect(), nullptr);
  // With no parent span to add, the negative deltas come through unclamped as the size.
  EXPECT_EQ(rt.Rect().Size(), glm::vec2(-40.0f, -620.0f));
}
