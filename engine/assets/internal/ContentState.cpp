#include "engine/assets/internal/ContentState.h"

#include <algorithm>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/internal/ContentFiles.h"
#include "engine/assets/internal/ContentLoads.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Md5.h"

namespace engine::internal {

BundleLease& BundleLease::operator=(BundleLease&& other) noexcept {
  if (this != &other) {
    Release();
    m_Key = std::move(other.m_Key);
    m_Bundle = std::move(other.m_Bundle);
    m_Generation = other.m_Generation;
    other.m_Bundle.reset();
  }
  return *this;
}

void BundleLease::Release() {
  if (!m_Bundle) return;
  m_Bundle.reset();
  ContentState::Get().ReleaseBundle(m_Key, m_Generation);
}

ContentState& ContentState::Get() {
  static ContentState state;
  return state;
}

ContentState::~ContentState() {
  // Loads dropped here release their holds into a state that is going away.
  m_Destroying = true;
  m_AfterInit.clear();
  m_Queue.clear();
  m_Held.clear();
  m_Init.reset();
}

std::string ContentState::Transform(const ResourceLocation& location) const {
  return m_Transform ? m_Transform(location) : location.internalId;
}

std::string ContentState::RuntimePath() const {
  if (!m_RuntimePath.empty()) return m_RuntimePath;
  return Engine::HasCurrent() ? Path::Combine(Application::StreamingAssetsPath(), "aa") : "aa";
}

std::string ContentState::CacheFolder() const {
  if (!m_CacheFolder.empty()) return m_CacheFolder;
  return Path::Combine(Engine::HasCurrent() ? Application::PersistentDataPath() : ".",
                       "ContentCache");
}

void ContentState::AddCatalog(std::shared_ptr<ContentCatalog> catalog) {
  for (auto& loaded : m_Catalogs)
    if (loaded->LocatorId() == catalog->LocatorId()) {
      loaded = std::move(catalog);
      return;
    }
  m_Catalogs.push_back(std::move(catalog));
}

std::vector<std::shared_ptr<const ResourceLocation>> ContentState::Locate(
    std::string_view key) const {
  for (auto& catalog : m_Catalogs)
    if (auto& found = catalog->Locate(key); !found.empty()) return found;
  return {};
}

void ContentState::Submit(const std::shared_ptr<ContentOperation>& operation) {
  RequireEngine();
  InitOperation();
  m_Held[operation.get()] = operation;
  m_Queue.push_back(operation);
  PostPump();
}

std::shared_ptr<ResultOperation<std::shared_ptr<ContentCatalog>>> ContentState::InitOperation() {
  if (!m_Init) {
    RequireEngine();
    m_Init = std::make_shared<internal::InitOperation>();
    m_Queue.push_back(m_Init);
    PostPump();
  }
  return m_Init;
}

void ContentState::RequireEngine() {
  if (!Dispatcher::Current())
    throw InvalidOperationException("content loads need a running engine");
}

void ContentState::PostPump() {
  // One pump per submission: the first to run starts everything queued by then (by priority), the
  // others find the queue empty. Nothing waits on a flag that a previous engine might have left.
  std::uint64_t generation = m_Generation;
  Dispatcher::Current()->Post([generation] {
    ContentState& state = Get();
    if (state.m_Generation == generation) state.Pump();
  });
}

void ContentState::Pump() {
  auto queue = std::exchange(m_Queue, {});
  std::stable_sort(queue.begin(), queue.end(),
                   [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
  for (auto& operation : queue)
    if (operation->m_Phase == ContentOperation::Phase::Queued) Run(operation);
}

void ContentState::StartNow(ContentOperation& operation) {
  if (operation.m_Phase != ContentOperation::Phase::Queued) return;
  auto self = operation.shared_from_this();
  std::erase(m_Queue, self);
  Run(self);
}

void ContentState::Run(const std::shared_ptr<ContentOperation>& operation) {
  operation->m_Phase = ContentOperation::Phase::Running;
  if (operation == m_Init || m_InitDone) {
    Execute(*operation);
    return;
  }
  m_AfterInit.push_back(operation);
  StartNow(*InitOperation());
}

void ContentState::Execute(ContentOperation& operation) {
  auto self = operation.shared_from_this();
  try {
    operation.Execute();
  } catch (const std::exception& e) {
    operation.Fail(FullText(e));
  }
}

void ContentState::MarkInitDone(std::string error) {
  m_InitDone = true;
  m_InitError = std::move(error);
}

void ContentState::RunAfterInit() {
  auto waiting = std::exchange(m_AfterInit, {});
  for (auto& operation : waiting) Execute(*operation);
}

bool ContentState::Release(ContentOperation& operation) {
  auto it = m_Held.find(&operation);
  if (it == m_Held.end()) return false;
  operation.m_Released = true;
  if (operation.m_Phase == ContentOperation::Phase::Finished) {
    auto keep = it->second;
    m_Held.erase(it);
    operation.DropHeld();
  }
  return true;
}

void ContentState::Forget(ContentOperation& operation) { m_Held.erase(&operation); }

void ContentState::AcquireBundle(const ResourceLocation& location, BundleDone done) {
  std::string id;
  try {
    id = Transform(location);
  } catch (const std::exception& e) {
    done({}, FullText(e));
    return;
  }
  if (auto it = m_Bundles.find(id); it != m_Bundles.end()) {
    if (it->second.loading) {
      it->second.waiters.push_back(std::move(done));
    } else {
      ++it->second.holds;
      done(BundleLease(id, it->second.bundle, m_Generation), {});
    }
    return;
  }
  m_Bundles[id].waiters.push_back(std::move(done));
  std::uint64_t generation = m_Generation;
  Fetch(id, location.md5, [this, id, generation](const FetchResult& fetched) {
    auto it = m_Bundles.find(id);
    if (generation != m_Generation || it == m_Bundles.end()) return;
    std::shared_ptr<AssetBundle> bundle;
    std::string error = fetched.error;
    if (error.empty()) {
      auto opened = AssetBundle::Open(fetched.path);
      bundle = std::move(opened.bundle);
      error = std::move(opened.error);
    }
    auto waiters = std::exchange(it->second.waiters, {});
    if (!bundle) {
      m_Bundles.erase(it);
      for (auto& waiter : waiters) waiter({}, error);
      return;
    }
    it->second.bundle = bundle;
    it->second.loading = false;
    it->second.holds += static_cast<int>(waiters.size());
    for (auto& waiter : waiters) waiter(BundleLease(id, bundle, generation), {});
  });
}

void ContentState::ReleaseBundle(const std::string& key, std::uint64_t generation) {
  if (m_Destroying || generation != m_Generation) return;
  auto it = m_Bundles.find(key);
  if (it == m_Bundles.end() || it->second.loading) return;
  if (--it->second.holds > 0) return;
  auto bundle = std::move(it->second.bundle);
  m_Bundles.erase(it);
  bundle->Unload(true);
}

void ContentState::Fetch(const std::string& id, const std::string& md5, FetchDone done) {
  if (!IsRemoteUrl(id)) {
    done({id, {}});
    return;
  }
  // The cached file is named by a digest of the URL and the expected MD5, so neither the URL's text
  // can steer the path nor an older copy stand in for a newer bundle at the same address.
  std::string folder = CacheFolder();
  std::string file = Path::Combine(folder, Md5::ComputeHex(id + "\n" + md5) + ".content");
  if (File::Exists(file)) {
    done({file, {}});
    return;
  }
  if (!m_Downloader) {
    done({{}, "'" + id + "' is remote and no content downloader is installed"});
    return;
  }
  try {
    Directory::CreateDirectory(folder);
  } catch (const std::exception& e) {
    done({{}, FullText(e)});
    return;
  }
  std::string part = file + ".part";
  std::uint64_t generation = m_Generation;
  m_Downloader->Download(id, part, [=, this](const ContentDownloadResult& result) {
    if (generation != m_Generation) return;
    std::string error;
    try {
      if (!result.success)
        error = "downloading '" + id + "' failed: " + result.error;
      else if (!File::Exists(part))
        error = "downloading '" + id + "' produced no file";
      else if (!md5.empty()) {
        std::string actual = Md5::ComputeFileHex(part);
        if (actual != md5) error = "'" + id + "' arrived with MD5 " + actual + " instead of " + md5;
      }
      if (error.empty())
        File::Replace(part, file);
      else
        File::Delete(part);
    } catch (const std::exception& e) {
      error = FullText(e);
    }
    done(error.empty() ? FetchResult{file, {}} : FetchResult{{}, error});
  });
}

bool ContentState::ClearDownloadCache() {
  std::string folder = CacheFolder();
  try {
    if (!Directory::Exists(folder)) return true;
    // A download still under way keeps its partial file; it lands as usual.
    for (const std::string& file : Directory::GetFiles(folder))
      if (Path::GetExtension(file) != ".part") File::Delete(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ContentState::Reset() {
  ++m_Generation;  // holds and callbacks from before now do nothing
  auto held = std::exchange(m_Held, {});
  auto queue = std::exchange(m_Queue, {});
  auto afterInit = std::exchange(m_AfterInit, {});
  auto init = std::exchange(m_Init, nullptr);
  auto bundles = std::exchange(m_Bundles, {});
  m_InitDone = false;
  m_InitError.clear();
  m_Catalogs.clear();
  m_Transform = nullptr;
  m_RuntimePath.clear();
  m_CacheFolder.clear();
  m_Downloader.reset();
  for (auto& [key, entry] : bundles)
    if (entry.bundle) entry.bundle->Unload(true);
}

}  // namespace engine::internal
