#include "engine/async/TaskCompletionSource.h"

#include <thread>
#include <unordered_set>

namespace engine::internal {

namespace {

// The completion states that tasks wait on.
std::mutex s_ListMutex;
std::unordered_set<CompletionWaiters*>& Listed() {
  static std::unordered_set<CompletionWaiters*> s_Listed;
  return s_Listed;
}

}  // namespace

CompletionWaiters::~CompletionWaiters() {
  // Not listed by now (its waiters' frames keep it alive while it has any); erased anyway, so the
  // list never holds a state that is gone.
  if (!m_Waiters.empty()) {
    std::lock_guard list(s_ListMutex);
    Listed().erase(this);
  }
}

void CompletionWaiters::AddWaiter(SuspendedTask waiter) {
  if (m_Waiters.empty()) {
    std::lock_guard list(s_ListMutex);
    Listed().insert(this);
  }
  m_Waiters.push_back(waiter);
}

std::vector<SuspendedTask> CompletionWaiters::TakeWaiters() {
  if (!m_Waiters.empty()) {
    std::lock_guard list(s_ListMutex);
    Listed().erase(this);
  }
  return std::exchange(m_Waiters, {});
}

void CompletionWaiters::Orphan() noexcept {
  std::vector<SuspendedTask> orphans;
  {
    std::lock_guard lock(mutex);
    orphans = TakeWaiters();
  }
  for (const SuspendedTask& waiter : orphans) waiter.Abandon();
}

size_t CompletionWaiters::AbandonAll() noexcept {
  size_t count = 0;
  // One state at a time: abandoning a waiter can free another listed state.
  for (;;) {
    std::vector<SuspendedTask> waiters;
    {
      std::lock_guard list(s_ListMutex);
      if (Listed().empty()) break;
      CompletionWaiters* state = *Listed().begin();
      // The usual order is a state's lock, then the list's. Holding the list's, the state's is
      // only tried, so the two orders can never deadlock; a state busy on another thread (a
      // completion in progress) is tried again once the list is free.
      std::unique_lock lock(state->mutex, std::try_to_lock);
      if (lock.owns_lock()) {
        Listed().erase(state);
        waiters = std::exchange(state->m_Waiters, {});
      }
    }
    if (waiters.empty()) {
      std::this_thread::yield();
      continue;
    }
    count += waiters.size();
    for (const SuspendedTask& waiter : waiters) waiter.Abandon();
  }
  return count;
}

}  // namespace engine::internal
