// Groups a UI subtree: one alpha for everything below it, and whether the widgets below take input.
// Groups nest: the alpha a widget shows and whether it is interactable combine every enabled group
// from its object up, stopping after a group that ignores its parent groups.
#pragma once

#include "engine/core/Fields.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class GameObject;

class CanvasGroup final : public UIBehaviour {
 public:
  // Within [0, 1] (a document's value outside it reads clamped; NaN reads as 0).
  float Alpha() const { return Clamp01(m_Alpha); }
  void SetAlpha(float alpha) { m_Alpha = Clamp01(alpha); }
  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool value) { m_Interactable = value; }
  bool BlocksRaycasts() const { return m_BlocksRaycasts; }
  void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
  bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
  void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

  // The product of the alphas of the enabled groups that apply to `go` (1 when none).
  static float EffectiveAlpha(const GameObject& go);
  // False when an enabled group that applies to `go` is not interactable.
  static bool AllowsInteraction(const GameObject& go);

  static void DescribeFields(FieldTable<CanvasGroup>& f) {
    f.Field("m_Alpha", &CanvasGroup::m_Alpha);
    f.Field("m_Interactable", &CanvasGroup::m_Interactable);
    f.Field("m_BlocksRaycasts", &CanvasGroup::m_BlocksRaycasts);
    f.Field("m_IgnoreParentGroups", &CanvasGroup::m_IgnoreParentGroups);
  }

 private:
  static float Clamp01(float v);

  float m_Alpha = 1.0f;
  bool m_Interactable = true;
  bool m_BlocksRaycasts = true;
  bool m_IgnoreParentGroups = false;
};

}  // namespace engine
