// The bootstrap's first scene and package (tests/boot) with the sample package's splash and intro
// templates and the start-up screens' components registered.
#pragma once

#include <string>

#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "startup_ui/StartupUiComponents.h"
#include "tests/boot/BootFixture.h"

namespace startup_test {

inline std::string SampleSource() { return std::string(GC_SOURCE_DIR) + "/samples/package"; }

class StartupTest : public testing_support::BootTest {
 protected:
  StartupTest() {
    RegisterStartupUiComponents();
    for (const char* name : {"FlashImg", "FlashCg"}) {
      std::string resource = std::string("HotUpdate/") + name + ".prefab.json";
      package.SetResource(resource,
                          engine::File::ReadAllText(SampleSource() + "/resources/" + resource));
    }
  }

  // An object below "UI" by child path, also when inactive; null when there is none.
  template <class T>
  T* Under(const std::string& path) const {
    engine::GameObject* ui = engine::GameObject::Find("UI");
    engine::Transform* t = ui ? ui->GetTransform().Find(path) : nullptr;
    return t ? t->GetGameObject().GetComponent<T>() : nullptr;
  }
  bool HasScreen(const std::string& name) const {
    for (const std::string& screen : Screens())
      if (screen == name) return true;
    return false;
  }
};

}  // namespace startup_test
