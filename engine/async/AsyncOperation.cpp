#include "engine/async/AsyncOperation.h"

#include <algorithm>

namespace engine {

AsyncCompletedEvent::HandlerId AsyncCompletedEvent::Add(Handler handler) {
  if (!handler) return 0;
  if (m_Owner.IsDone()) {
    handler(m_Owner);
    return 0;
  }
  m_Handlers.emplace_back(++m_NextId, std::move(handler));
  return m_NextId;
}

bool AsyncCompletedEvent::Remove(HandlerId id) {
  auto it = std::find_if(m_Handlers.begin(), m_Handlers.end(),
                         [id](const auto& h) { return h.first == id; });
  if (it == m_Handlers.end()) return false;
  m_Handlers.erase(it);
  return true;
}

void AsyncCompletedEvent::Raise() {
  // The handlers leave the event before they run: one of them may end the operation's life.
  auto handlers = std::exchange(m_Handlers, {});
  AsyncOperation& owner = m_Owner;
  for (auto& [id, handler] : handlers) handler(owner);
}

void AsyncOperation::Finish() {
  if (m_Done) return;
  m_Done = true;
  m_Completed.Raise();
}

void AsyncOperation::Abandon() {
  // Released outside the event: one of them may hold the operation's owner.
  auto handlers = std::exchange(m_Completed.m_Handlers, {});
}

}  // namespace engine
