// A first scene with the bootstrap and a "UI" object with a camera, a package with the screen
// templates, and a simulated device with the bridge class.
#pragma once

#include "boot/AOT.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "tests/support/PackageFixture.h"
#include "tools/ProcessReset.h"
#include "tools/SimulatedDevice.h"

namespace testing_support {

inline const char* kFirstScene = R"({"objects": [
  {"name": "Bootstrap", "components": [{"type": "AOT"}]},
  {"name": "UI", "components": [{"type": "AOTDontDestroy"}],
   "children": [{"name": "UICamera", "components": [{"type": "Camera"}, {"type": "AudioSource"}]}]}
]})";

class BootTest : public EngineTest {
 protected:
  BootTest() {
    tools::ResetProcessState();
    GameAOT::RegisterBootComponents();
    for (const char* name : {"FlashImg", "FlashCg", "Loading", "Hot_Confirm"})
      package.SetResource(std::string("HotUpdate/") + name + ".prefab.json",
                          std::string(R"({"objects": [{"name": ")") + name +
                              R"(", "components": [{"type": "Canvas"}]}]})");
    device.bridge = true;
  }
  // The engine ends first, as after a session, so nothing runs on the state being reset.
  ~BootTest() override {
    m_Engine.reset();
    tools::ResetProcessState();
  }

  // A new engine and an empty persistent data folder: a fresh process on a fresh device.
  void FreshEngine() {
    m_Engine.reset();
    engine::Directory::Delete(DataPath(), true);
    engine::Directory::CreateDirectory(DataPath());
    engine::EngineOptions options;
    options.clockMode = engine::ClockMode::Manual;
    options.app.persistentDataPath = DataPath();
    m_Engine = std::make_unique<engine::Engine>(options);
    tools::ResetProcessState();
  }

  // Loads the first scene (the bootstrap wakes) and runs the frame in which it starts.
  void Boot(const char* scene = kFirstScene) {
    package.Install();
    tools::SimulatedDevice::Install(device);
    Eng().Scenes().LoadScene(engine::ParseJson(scene), "Launch", engine::LoadSceneMode::Single);
    Frame();
  }

  std::vector<std::string> BridgeEvents() const {
    std::vector<std::string> names;
    for (auto& c : tools::SimulatedDevice::BridgeCalls()) names.push_back(c.event);
    return names;
  }
  // The screens instantiated under "UI", by name.
  std::vector<std::string> Screens() const {
    std::vector<std::string> names;
    engine::GameObject* ui = engine::GameObject::Find("UI");
    if (!ui) return names;
    for (engine::Transform* child : ui->GetTransform().Children())
      if (child->GetGameObject().Name() != "UICamera")
        names.push_back(child->GetGameObject().Name());
    return names;
  }
  std::string U(const std::string& rel) const { return DataPath() + "/uasset/" + rel; }
  void Write(const std::string& path, const std::string& text) const {
    engine::Directory::CreateDirectory(engine::Path::GetDirectoryName(path));
    engine::File::WriteAllText(path, text);
  }

  PackageFixture package;
  tools::SimulatedDeviceOptions device;
};

}  // namespace testing_support
