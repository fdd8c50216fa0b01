// Typed events with the semantics of the managed platform's multicast delegates: a raise calls a
// snapshot of the listeners in subscription order, so a listener removed during the raise still
// runs in that raise and one added during it does not; an exception from a listener stops the raise
// and reaches the raiser. Listeners are identified by the id that Add returns.
//
// Main-thread use only (as every event raise in the engine).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // A null handler is ignored (id 0).
  ListenerId Add(Handler handler) {
    if (!handler) return 0;
    ListenerId id = ++m_NextId;
    m_Listeners.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  ListenerId operator+=(Handler handler) { return Add(std::move(handler)); }

  bool Remove(ListenerId id) {
    auto it = std::find_if(m_Listeners.begin(), m_Listeners.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == m_Listeners.end()) return false;
    m_Listeners.erase(it);
    return true;
  }
  void RemoveAll() { m_Listeners.clear(); }

  size_t Count() const { return m_Listeners.size(); }
  bool Empty() const { return m_Listeners.empty(); }

  void Invoke(Args... args) const {
    if (m_Listeners.empty()) return;
    if (m_Listeners.size() == 1) {
      auto handler = m_Listeners.front().handler;  // keeps it alive if it removes itself
      (*handler)(args...);
      return;
    }
    std::vector<std::shared_ptr<Handler>> snapshot;
    snapshot.reserve(m_Listeners.size());
    for (auto& e : m_Listeners) snapshot.push_back(e.handler);
    for (auto& h : snapshot) (*h)(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Entry> m_Listeners;
  ListenerId m_NextId = 0;
};

}  // namespace engine
