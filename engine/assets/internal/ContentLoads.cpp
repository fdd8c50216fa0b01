#include "engine/assets/internal/ContentLoads.h"

#include <algorithm>
#include <optional>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/internal/ContentFiles.h"
#include "engine/assets/internal/ContentState.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace engine::internal {

namespace {

bool IsSceneLocation(const ResourceLocation& location) { return location.assetType == "Scene"; }

// Takes holds on every bundle of the list at once; `done` gets them in list order with the first
// error, once all have answered.
void AcquireAll(const std::vector<std::shared_ptr<const ResourceLocation>>& bundles,
                std::function<void(std::vector<BundleLease>, std::string)> done) {
  struct Job {
    std::vector<BundleLease> leases;
    std::string error;
    size_t remaining = 0;
    std::function<void(std::vector<BundleLease>, std::string)> done;
  };
  auto job = std::make_shared<Job>();
  job->leases.resize(bundles.size());
  job->remaining = bundles.size();
  job->done = std::move(done);
  if (bundles.empty()) return job->done({}, "the location names no bundle");
  for (size_t i = 0; i < bundles.size(); ++i)
    ContentState::Get().AcquireBundle(*bundles[i],
                                      [job, i](BundleLease lease, const std::string& error) {
                                        if (!error.empty() && job->error.empty())
                                          job->error = error;
                                        job->leases[i] = std::move(lease);
                                        if (--job->remaining == 0)
                                          job->done(std::move(job->leases), std::move(job->error));
                                      });
}

// Walks the locations; a location whose bundles are ready at once continues in the same loop
// rather than one call deeper, so a long list of local assets does not deepen the stack.
struct LocationsJob : std::enable_shared_from_this<LocationsJob> {
  std::vector<std::shared_ptr<const ResourceLocation>> locations;
  AssetCheck check = nullptr;
  EachAsset each;
  std::function<void(LoadedAssets)> done;
  LoadedAssets out;
  size_t next = 0;
  bool walking = false;
  bool ready = false;

  void Walk() {
    walking = true;
    while (next < locations.size()) {
      ready = false;
      auto self = shared_from_this();
      AcquireAll(locations[next]->dependencies,
                 [self](std::vector<BundleLease> leases, std::string error) {
                   self->Arrived(std::move(leases), std::move(error));
                 });
      if (!ready) {  // a download: Arrived walks on later
        walking = false;
        return;
      }
      if (!out.error.empty()) return Finish();
    }
    walking = false;
    Finish();
  }

  void Arrived(std::vector<BundleLease> leases, std::string error) {
    const ResourceLocation& location = *locations[next];
    std::shared_ptr<AssetBundle> bundle = leases.empty() ? nullptr : leases.front().Bundle();
    for (auto& lease : leases) out.leases.push_back(std::move(lease));
    if (error.empty()) error = LoadOne(location, bundle);
    out.error = std::move(error);
    ++next;
    if (walking) {
      ready = true;
      return;
    }
    if (!out.error.empty()) return Finish();
    Walk();
  }

  std::string LoadOne(const ResourceLocation& location,
                      const std::shared_ptr<AssetBundle>& bundle) {
    try {
      std::string id = ContentState::Get().Transform(location);
      auto asset = bundle->LoadAsset(id);
      if (!asset)
        return "the bundle '" + bundle->Path() + "' has no asset '" + id + "' (key '" +
               location.primaryKey + "')";
      if (check && !check(*asset))
        return "the asset '" + id + "' (key '" + location.primaryKey + "') is a " +
               location.assetType + ", not of the type asked for";
      out.assets.push_back(asset);
      if (each) each(asset);
      return {};
    } catch (const std::exception& e) {
      return "loading '" + location.primaryKey + "' failed: " + FullText(e);
    }
  }

  void Finish() {
    walking = false;
    auto callback = std::move(done);
    done = nullptr;
    if (callback) callback(std::move(out));
  }
};

ResourceLocation FileLocation(std::string key, std::string id, LocationResourceType type,
                              std::string assetType) {
  ResourceLocation location;
  location.primaryKey = std::move(key);
  location.internalId = std::move(id);
  location.resourceType = type;
  location.assetType = std::move(assetType);
  return location;
}

}  // namespace

std::vector<std::shared_ptr<const ResourceLocation>> LocationsOf(
    const std::vector<std::string>& keys, bool scenes, std::string& error) {
  std::vector<std::shared_ptr<const ResourceLocation>> out;
  ContentState& state = ContentState::Get();
  for (const std::string& key : keys) {
    bool found = false;
    for (auto& location : state.Locate(key)) {
      if (IsSceneLocation(*location) != scenes) continue;
      found = true;
      if (std::find(out.begin(), out.end(), location) == out.end()) out.push_back(location);
    }
    if (!found) {
      error =
          std::string("no ") + (scenes ? "scene" : "asset") + " location for the key '" + key + "'";
      if (!state.InitError().empty())
        error += " (the content system did not start: " + state.InitError() + ")";
      return {};
    }
  }
  return out;
}

void LoadLocations(std::vector<std::shared_ptr<const ResourceLocation>> locations, AssetCheck check,
                   EachAsset each, std::function<void(LoadedAssets)> done) {
  auto job = std::make_shared<LocationsJob>();
  job->locations = std::move(locations);
  job->check = check;
  job->each = std::move(each);
  job->done = std::move(done);
  job->Walk();
}

void LoadCatalog(const ResourceLocation& location,
                 std::function<void(std::shared_ptr<ContentCatalog>, std::string)> done) {
  ContentState& state = ContentState::Get();
  std::string id;
  try {
    id = state.Transform(location);
  } catch (const std::exception& e) {
    return done(nullptr, FullText(e));
  }
  state.Fetch(id, {}, [id, done](const FetchResult& fetched) {
    if (!fetched.error.empty()) return done(nullptr, fetched.error);
    auto opened = AssetBundle::Open(fetched.path);
    if (!opened.bundle) return done(nullptr, opened.error);
    std::shared_ptr<ContentCatalog> catalog;
    std::string error;
    try {
      auto text = opened.bundle->LoadAsset<TextAsset>(ContentCatalog::kCatalogAsset);
      if (!text)
        error = "the catalog bundle '" + id + "' has no text asset \"catalog\"";
      else
        catalog = ContentCatalog::Parse(text->Text(), id, ContentState::Get().RuntimePath());
    } catch (const std::exception& e) {
      error = e.what();
    }
    opened.bundle->Unload(true);
    done(catalog, error);
  });
}

void InitOperation::Execute() {
  ContentState& state = ContentState::Get();
  ResourceLocation settingsLocation =
      FileLocation(ContentRuntimeSettings::kFileName,
                   Path::Combine(state.RuntimePath(), ContentRuntimeSettings::kFileName),
                   LocationResourceType::RuntimeSettingsData, "ContentRuntimeSettings");
  auto self = std::static_pointer_cast<InitOperation>(shared_from_this());
  std::string id;
  try {
    id = state.Transform(settingsLocation);
  } catch (const std::exception& e) {
    return End(nullptr, FullText(e));
  }
  state.Fetch(id, {}, [self, id](const FetchResult& fetched) {
    std::string error = fetched.error;
    std::optional<Bytes> bytes;
    if (error.empty()) bytes = ReadContentBytes(fetched.path, error);
    if (!bytes) return self->End(nullptr, "the settings '" + id + "' cannot be read: " + error);
    ContentRuntimeSettings settings;
    try {
      settings = ContentRuntimeSettings::Parse(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), id,
          ContentState::Get().RuntimePath());
    } catch (const std::exception& e) {
      return self->End(nullptr, e.what());
    }
    LoadCatalog(FileLocation(Path::GetFileName(settings.catalog), settings.catalog,
                             LocationResourceType::CatalogData, "ContentCatalog"),
                [self](std::shared_ptr<ContentCatalog> catalog, std::string error) {
                  self->End(std::move(catalog), std::move(error));
                });
  });
}

void InitOperation::End(std::shared_ptr<ContentCatalog> catalog, std::string error) {
  ContentState& state = ContentState::Get();
  if (catalog)
    state.AddCatalog(catalog);
  else
    Log::Warning("The content system did not start: " + error);
  state.MarkInitDone(error);
  m_Result = std::move(catalog);
  if (error.empty())
    Succeed();
  else
    Fail(std::move(error));
  state.RunAfterInit();
}

CatalogLoadOperation::CatalogLoadOperation(std::string path, bool autoRelease)
    : ResultOperation("LoadContentCatalog(" + path + ")", 0), m_Path(std::move(path)) {
  SetAutoRelease(autoRelease);
}

void CatalogLoadOperation::Execute() {
  auto self = std::static_pointer_cast<CatalogLoadOperation>(shared_from_this());
  LoadCatalog(FileLocation(Path::GetFileName(m_Path), m_Path, LocationResourceType::CatalogData,
                           "ContentCatalog"),
              [self](std::shared_ptr<ContentCatalog> catalog, std::string error) {
                if (!catalog) return self->Fail(std::move(error));
                ContentState::Get().AddCatalog(catalog);
                self->m_Result = std::move(catalog);
                self->Succeed();
              });
}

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
