#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

float CanvasGroup::Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

namespace {

// Calls visit(group) for each enabled group that applies to `go`, nearest first; stops when visit
// returns false or after a group that ignores its parents.
template <class Visit>
void ForEachApplyingGroup(const GameObject& go, Visit visit) {
  for (const Transform* t = &go.GetTransform(); t; t = t->Parent()) {
    for (CanvasGroup* group : t->GetGameObject().GetComponents<CanvasGroup>()) {
      if (!group->Enabled()) continue;
      if (!visit(*group)) return;
      if (group->IgnoreParentGroups()) return;
    }
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
  float alpha = 1.0f;
  ForEachApplyingGroup(go, [&](const CanvasGroup& g) {
    alpha *= g.Alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& go) {
  bool allowed = true;
  ForEachApplyingGroup(go, [&](const CanvasGroup& g) {
    allowed = g.Interactable();
    return allowed;
  });
  return allowed;
}

}  // namespace engine
