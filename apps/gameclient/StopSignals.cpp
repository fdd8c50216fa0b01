/*
 * Routes the stop signals to one handler for the lifetime of an object and passes the first of
 * them to ordinary code through an atomic, which Received() reads. The shared state is at file
 * scope because a signal handler is given no object.
 */
#include "apps/gameclient/StopSignals.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace gameclient {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_Received{0};
std::atomic<void (*)()> g_AtOnce{nullptr};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in a signal handler");
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read in a signal handler");

void WriteError(const char* text) {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void OnStopSignal(int signal) {
  int none = 0;
  // The exchange succeeds only while the value is 0. SIGINT (2) followed by SIGTERM (15) stores 2
  // and returns, then finds 2 and exits with 143.
  if (g_Received.compare_exchange_strong(none, signal)) return;  // the frame loop takes it
  if (void (*atOnce)() = g_AtOnce.load()) atOnce();
  WriteError("gameclient: stopped at once by ");
  WriteError(StopSignals::Name(signal));
  WriteError("\n");
  ::_exit(128 + signal);
}

}  // namespace

StopSignals::StopSignals(void (*atOnce)()) {
  // Set before any handler is installed, since a signal may arrive right after the first
  // sigaction.
  g_Received = 0;
  g_AtOnce = atOnce;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  // A stop signal does not interrupt the handler of another one.
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (::sigaction(kSignals[i], nullptr, &m_Previous[i]) != 0) continue;
    // m_Installed stays false here, so the destructor leaves this signal alone.
    if (m_Previous[i].sa_handler == SIG_IGN) continue;
    m_Installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i)
    if (m_Installed[i]) ::sigaction(kSignals[i], &m_Previous[i], nullptr);
  g_AtOnce = nullptr;
}

int StopSignals::Received() const { return g_Received.load(); }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace gameclient
