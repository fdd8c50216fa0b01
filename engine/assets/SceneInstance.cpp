#include "engine/assets/SceneInstance.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/internal/ContentLoads.h"
#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"

namespace engine::internal {

SceneLoadOperation::SceneLoadOperation(std::string key, LoadSceneMode mode, bool activateOnLoad,
                                       int priority)
    : ResultOperation("LoadScene(" + key + ")", priority),
      m_Key(std::move(key)),
      m_Mode(mode),
      m_ActivateOnLoad(activateOnLoad) {}

void SceneLoadOperation::Execute() {
  std::string error;
  auto locations = LocationsOf({m_Key}, true, error);
  if (!error.empty()) return Fail(std::move(error));
  locations.resize(1);
  auto self = std::static_pointer_cast<SceneLoadOperation>(shared_from_this());
  LoadLocations(
      locations, &IsA<SceneAsset>, nullptr,
      [self, location = locations.front()](LoadedAssets loaded) {
        self->Keep(std::move(loaded.leases));
        if (!loaded.error.empty()) return self->Fail(std::move(loaded.error));
        SceneInstance instance;
        instance.m_State = std::make_shared<SceneInstance::State>();
        instance.m_State->asset = std::static_pointer_cast<SceneAsset>(loaded.assets.front());
        instance.m_State->name = Path::GetFileNameWithoutExtension(instance.m_State->asset->Name());
        instance.m_State->mode = self->m_Mode;
        if (self->m_ActivateOnLoad) {
          try {
            instance.Activate();
          } catch (const std::exception& e) {
            return self->Fail("the scene of key '" + self->m_Key +
                              "' failed to load: " + FullText(e));
          }
        }
        self->m_Result = std::move(instance);
        self->Succeed();
      });
}

}  // namespace engine::internal

namespace engine {

const std::string& SceneInstance::Name() const {
  static const std::string kNone;
  return m_State ? m_State->name : kNone;
}

Scene* SceneInstance::GetScene() const {
  if (!m_State || !m_State->activated || !Engine::HasCurrent()) return nullptr;
  for (Scene* scene : Engine::Current().Scenes().LoadedScenes())
    if (scene->Handle() == m_State->handle) return scene;
  return nullptr;
}

Scene* SceneInstance::Activate() const {
  ENGINE_ASSERT(m_State, "Activate() of an empty scene instance");
  if (m_State->activated) return GetScene();
  Scene& scene = Engine::Current().Scenes().LoadScene(m_State->asset->Document(), m_State->name,
                                                      m_State->mode);
  m_State->activated = true;
  m_State->handle = scene.Handle();
  m_State->asset.reset();
  return &scene;
}

}  // namespace engine
