// An engine operation that finishes later (a web request, a load), with the platform's completion
// event: handlers added before the end run once, in the order they were added, when the operation
// finishes; a handler added to a finished operation runs at once, inside the call that adds it.
// This is what an awaiter attaches to, so awaiting a finished operation never waits.
//
// Main thread only. The handlers are released once they have run. A handler may destroy the
// operation only if it is the last one (later handlers would be handed a dead operation).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class AsyncOperation;

class AsyncCompletedEvent {
 public:
  using Handler = std::function<void(AsyncOperation&)>;
  using HandlerId = std::uint64_t;

  explicit AsyncCompletedEvent(AsyncOperation& owner) : m_Owner(owner) {}
  AsyncCompletedEvent(const AsyncCompletedEvent&) = delete;
  AsyncCompletedEvent& operator=(const AsyncCompletedEvent&) = delete;

  // A null handler is ignored. On a finished operation the handler runs now and is not kept; the
  // id is then 0. An exception from that call reaches the caller.
  HandlerId Add(Handler handler);
  HandlerId operator+=(Handler handler) { return Add(std::move(handler)); }
  bool Remove(HandlerId id);
  size_t Count() const { return m_Handlers.size(); }

 private:
  friend class AsyncOperation;
  void Raise();

  AsyncOperation& m_Owner;
  std::vector<std::pair<HandlerId, Handler>> m_Handlers;
  HandlerId m_NextId = 0;
};

class AsyncOperation {
 public:
  AsyncOperation() = default;
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool IsDone() const { return m_Done; }
  // 0 to 1; 1 once done.
  virtual float Progress() const { return m_Done ? 1.0f : 0.0f; }
  AsyncCompletedEvent& Completed() { return m_Completed; }

 protected:
  // Marks the operation done and raises the event (once; later calls do nothing). An exception
  // from a handler stops the raise and reaches the caller; the handlers not yet run are dropped.
  void Finish();
  // The operation will never finish (the engine is stopping and nobody may go on): the handlers
  // are released unrun, and so is any added later, with the operation. Releasing one may end
  // the operation's life.
  void Abandon();

 private:
  bool m_Done = false;
  AsyncCompletedEvent m_Completed{*this};
};

}  // namespace engine
