// Profiler markers: named scopes ("AAMgr.GetAssetPath") that cost one relaxed atomic load when no
// profiler listens. A listener (a test, a tracing tool) sees begin and end of every scope on any
// thread; it must be thread-safe when workers run marked code.
#pragma once

#include <atomic>
#include <string_view>

namespace engine {

class ProfilerListener {
 public:
  virtual ~ProfilerListener() = default;
  virtual void BeginSample(std::string_view name) = 0;
  virtual void EndSample(std::string_view name) = 0;
};

class Profiler {
 public:
  // The listener must outlive its installation; nullptr removes it, as the process-state reset
  // does.
  static void SetListener(ProfilerListener* listener) {
    s_Listener.store(listener, std::memory_order_release);
  }
  static ProfilerListener* Listener() { return s_Listener.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<ProfilerListener*> s_Listener{nullptr};
};

// The name must outlive the scope (a literal in practice).
class ProfilerScope {
 public:
  explicit ProfilerScope(std::string_view name) : m_Name(name), m_Listener(Profiler::Listener()) {
    if (m_Listener) m_Listener->BeginSample(m_Name);
  }
  ~ProfilerScope() {
    if (m_Listener) m_Listener->EndSample(m_Name);
  }
  ProfilerScope(const ProfilerScope&) = delete;
  ProfilerScope& operator=(const ProfilerScope&) = delete;

 private:
  std::string_view m_Name;
  ProfilerListener* m_Listener;
};

}  // namespace engine
