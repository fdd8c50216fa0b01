// A pseudo-terminal for whole-process runs of the program's terminal view. The test keeps the
// master side: a thread of its own reads everything the program draws, and the test types keys
// (Ctrl-C is "\x03") and changes the size. The program gets the slave side as its standard input
// and output and as its controlling terminal, so Ctrl-C reaches it as SIGINT and a new size as
// SIGWINCH, as on a real terminal. The slave side stays open here as well, so its modes can be
// read before and after a run.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace reliability {

class PseudoTerminal {
 public:
  explicit PseudoTerminal(unsigned short columns, unsigned short rows = 24);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int Slave() const { return m_Slave; }
  termios Modes() const;
  void Type(std::string_view keys);
  void Resize(unsigned short columns, unsigned short rows = 24);
  // Everything the program wrote so far, as the terminal received it.
  std::string Output() const;
  // Waits until the output holds `text` after its first `from` bytes; false at the deadline.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout, size_t from = 0) const;

  // Starts a program on the terminal, standard error to `errPath`; -1 when it cannot start.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& errPath);

 private:
  void ReadLoop();

  int m_Master = -1;
  int m_Slave = -1;
  bool m_Stop = false;
  mutable std::mutex m_Mutex;
  mutable std::condition_variable m_Arrived;
  std::string m_Output;
  std::thread m_Reader;
};

// Waits for the program's end; at the deadline kills it with SIGKILL. The wait status, or -1 when
// it had to be killed.
int WaitForEnd(pid_t pid, std::chrono::milliseconds timeout);

// The same modes: input, output, control and local flags, control characters and speeds.
bool SameModes(const termios& a, const termios& b);
// "icanon echo isig ..." as set, for a failure's message.
std::string DescribeModes(const termios& modes);

}  // namespace reliability
