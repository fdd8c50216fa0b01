#include <optional>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/internal/ContentFiles.h"
#include "engine/assets/internal/ContentLoads.h"
#include "engine/assets/internal/ContentState.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

// The start-up load (settings, then the catalog they name) and catalog loads.

namespace engine::internal {

namespace {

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
                [self](std::shared_ptr<ContentCatalog> catalog, std::string catalogError) {
                  self->End(std::move(catalog), std::move(catalogError));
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

}  // namespace engine::internal
