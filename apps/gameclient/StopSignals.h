// SIGINT (Ctrl-C), SIGTERM and SIGHUP while `boot` runs. The handler only records the first one:
// the frame loop reads it and stops the run as the time limit does, so the shutdown is the clean
// one, with work pending. A second one while the run stops ends the process at once, after
// `atOnce` has put the terminal back and a line on standard error says so. The handler makes only
// async-signal-safe calls. A signal that was ignored when the program started (nohup, a
// background job of a script) stays ignored. One object at a time.
#pragma once

#include <signal.h>

namespace gameclient {

class StopSignals {
 public:
  // `atOnce` runs inside the signal handler: async-signal-safe calls only.
  explicit StopSignals(void (*atOnce)());
  ~StopSignals();  // the dispositions found come back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first stop signal's number; 0 while none came.
  int Received() const;
  // "SIGINT", "SIGTERM", "SIGHUP".
  static const char* Name(int signal);

 private:
  struct sigaction m_Previous[3] = {};
  bool m_Installed[3] = {};
};

}  // namespace gameclient
