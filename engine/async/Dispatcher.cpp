/*
 * Hands work from any thread to the main thread through one mutex-guarded queue. Push adds an item
 * and then wakes the frame loop if a waker is set. RunPending takes the whole queue and runs it in
 * posting order, while DropPending takes it and runs none of the work.
 */
#include "engine/async/Dispatcher.h"

#include "engine/core/Assert.h"
#include "engine/core/Exceptions.h"
#include "engine/core/IdleWaiter.h"
#include "engine/core/Log.h"

namespace engine {

Dispatcher::Dispatcher() : m_MainThread(std::this_thread::get_id()) {
  Dispatcher* expected = nullptr;
  ENGINE_ASSERT(s_Current.compare_exchange_strong(expected, this),
                "one engine (and dispatcher) at a time");
}

Dispatcher::~Dispatcher() { s_Current.store(nullptr, std::memory_order_release); }

bool Dispatcher::IsMainThread() {
  Dispatcher* d = Current();
  return d && d->m_MainThread == std::this_thread::get_id();
}

void Dispatcher::Post(std::function<void()> work) { Push(Item(std::move(work))); }

void Dispatcher::Post(internal::SuspendedTask continuation) { Push(Item(continuation)); }

void Dispatcher::Push(Item item) {
  {
    std::lock_guard lock(m_Mutex);
    m_Queue.push_back(std::move(item));
  }
  if (IdleWaiter* waker = m_Waker.load(std::memory_order_acquire)) waker->Wake();
}

size_t Dispatcher::RunPending() {
  std::deque<Item> batch;
  {
    std::lock_guard lock(m_Mutex);
    // Swapped out so that items run without the lock and may post again; what they post waits for
    // the next call.
    batch.swap(m_Queue);
  }
  for (auto& item : batch) {
    if (auto* task = std::get_if<internal::SuspendedTask>(&item)) {
      task->Resume();
    } else {
      // An exception from posted work is logged, and the rest of the batch still runs.
      try {
        std::get<std::function<void()>>(item)();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
  }
  return batch.size();
}

size_t Dispatcher::DropPending() {
  std::deque<Item> batch;
  {
    std::lock_guard lock(m_Mutex);
    batch.swap(m_Queue);
  }
  for (auto& item : batch)
    if (auto* task = std::get_if<internal::SuspendedTask>(&item)) task->Abandon();
  // The work goes with the batch, unrun.
  return batch.size();
}

size_t Dispatcher::PendingCount() const {
  std::lock_guard lock(m_Mutex);
  return m_Queue.size();
}

}  // namespace engine
