/*
 * Starts content loads in two steps: submitting one records it as held and queues it, and a pump
 * posted to the dispatcher later starts what is queued, highest priority first. Until the start-up
 * load has ended, a started load is parked and the start-up load is pulled forward. Parked loads
 * execute in RunAfterInit, which has to follow MarkInitDone. Reset raises a generation number, by
 * which a posted pump can tell that its state is gone.
 */
#include "engine/assets/internal/ContentState.h"

#include <algorithm>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/internal/ContentLoads.h"
#include "engine/async/Dispatcher.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine::internal {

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

// Order decides precedence, since Locate stops at the first catalog that knows the key. A
// replacement keeps the old one's place; a new catalog goes last.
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
  // Queued before the load itself, so at equal priority the stable sort in Pump leaves the
  // start-up load first.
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
  // Stable, so equal priorities start in submission order: 0, 5, 0 start as 5, then the first 0,
  // then the second.
  std::stable_sort(queue.begin(), queue.end(),
                   [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
  // An earlier load in this loop may have started the start-up load through StartNow, which cannot
  // erase it from this local list; the phase check keeps it from running twice.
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
  // Parked first, so that it is already in the list if the start-up load ends within the call
  // below. StartNow does nothing when that load is already running.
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
    // The map may own the last reference; this one keeps the operation alive through DropHeld. A
    // load that has not finished is only marked and stays in the map.
    auto keep = it->second;
    m_Held.erase(it);
    operation.DropHeld();
  }
  return true;
}

void ContentState::Forget(ContentOperation& operation) { m_Held.erase(&operation); }

void ContentState::Reset() {
  ++m_Generation;  // holds and callbacks from before now do nothing
  // Moved into locals so that anything calling back in during the teardown finds these members
  // already emptied. The locals are destroyed on return, after the bundles are unloaded.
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
