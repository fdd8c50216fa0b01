/*
 * Passes each call to the one process-wide ContentState and keeps no data here, so settings,
 * catalogs and loads live in a single place. The scene and catalog loads build an operation and
 * give it to Submit, which hands it to the state and returns a typed handle to the same object.
 * InitializeAsync differs: it wraps an operation that the state supplies.
 */
#include "engine/assets/ContentAddressing.h"

#include "engine/assets/internal/ContentState.h"

namespace engine {

namespace {
internal::ContentState& State() { return internal::ContentState::Get(); }
}  // namespace

void ContentAddressing::SetInternalIdTransform(InternalIdTransform transform) {
  State().SetTransform(std::move(transform));
}

bool ContentAddressing::HasInternalIdTransform() { return State().HasTransform(); }

std::string ContentAddressing::TransformInternalId(const ResourceLocation& location) {
  return State().Transform(location);
}

void ContentAddressing::SetRuntimePath(std::string path) {
  State().SetRuntimePath(std::move(path));
}
std::string ContentAddressing::RuntimePath() { return State().RuntimePath(); }

void ContentAddressing::SetDownloader(std::shared_ptr<ContentDownloader> downloader) {
  State().SetDownloader(std::move(downloader));
}

void ContentAddressing::SetDownloadCacheFolder(std::string folder) {
  State().SetCacheFolder(std::move(folder));
}
std::string ContentAddressing::DownloadCacheFolder() { return State().CacheFolder(); }

// Does not go through Submit: the state supplies the operation, so handles from repeated calls
// compare equal.
ContentHandle<std::shared_ptr<ContentCatalog>> ContentAddressing::InitializeAsync() {
  return ContentHandle<std::shared_ptr<ContentCatalog>>(State().InitOperation());
}

ContentHandle<SceneInstance> ContentAddressing::LoadSceneAsync(std::string key, LoadSceneMode mode,
                                                               bool activateOnLoad, int priority) {
  return Submit<SceneInstance>(std::make_shared<internal::SceneLoadOperation>(
      std::move(key), mode, activateOnLoad, priority));
}

ContentHandle<std::shared_ptr<ContentCatalog>> ContentAddressing::LoadContentCatalogAsync(
    std::string path, bool autoReleaseHandle) {
  return Submit<std::shared_ptr<ContentCatalog>>(
      std::make_shared<internal::CatalogLoadOperation>(std::move(path), autoReleaseHandle));
}

// Needs a live operation. Release<T> tests the handle first, so an empty handle yields false
// without getting here.
bool ContentAddressing::ReleaseOperation(ContentOperation& operation) {
  return State().Release(operation);
}

bool ContentAddressing::ClearDownloadCache() { return State().ClearDownloadCache(); }

std::vector<std::shared_ptr<const ResourceLocation>> ContentAddressing::Locate(
    std::string_view key) {
  return State().Locate(key);
}

std::vector<std::shared_ptr<ContentCatalog>> ContentAddressing::Catalogs() {
  return State().Catalogs();
}

size_t ContentAddressing::HeldOperationCount() { return State().HeldCount(); }
size_t ContentAddressing::OpenBundleCount() { return State().OpenBundleCount(); }

void ContentAddressing::Reset() { State().Reset(); }

// The untyped end of Submit<T>: loads of any result type reach the state through one base pointer,
// while the caller's handle keeps the typed pointer to the same object.
void ContentAddressing::SubmitOperation(const std::shared_ptr<ContentOperation>& operation) {
  State().Submit(operation);
}

}  // namespace engine
