/*
 * Runs a program on a pseudo-terminal and collects what it draws. The constructor starts a reader
 * thread that moves bytes from the master side into m_Output, and Output and WaitFor look only at
 * that buffer, under the same m_Mutex. A run begins with Spawn, whose pid goes to WaitForEnd to be
 * reaped; WaitFor, Type and Resize come in between.
 */
#include "tests/reliability/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tools/process/Process.h"

namespace reliability {

PseudoTerminal::PseudoTerminal(unsigned short columns, unsigned short rows) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = rows;
  if (::openpty(&m_Master, &m_Slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  // Other runs of the test start programs at the same time; none of them may hold this terminal.
  ::fcntl(m_Master, F_SETFD, FD_CLOEXEC);
  ::fcntl(m_Slave, F_SETFD, FD_CLOEXEC);
  m_Reader = std::thread([this] { ReadLoop(); });
}

PseudoTerminal::~PseudoTerminal() {
  {
    std::lock_guard lock(m_Mutex);
    m_Stop = true;
  }
  // Joined before the descriptors are closed, so the reader never polls a closed one. The poll's
  // 20 ms timeout keeps this wait short even when the program draws nothing.
  m_Reader.join();
  ::close(m_Slave);
  ::close(m_Master);
}

void PseudoTerminal::ReadLoop() {
  char buffer[4096];
  for (;;) {
    {
      std::lock_guard lock(m_Mutex);
      if (m_Stop) return;
    }
    pollfd fd{m_Master, POLLIN, 0};
    // A timeout gives 0 and an interrupted poll -1; both lead back to the m_Stop check.
    if (::poll(&fd, 1, 20) <= 0) continue;
    ssize_t n = ::read(m_Master, buffer, sizeof buffer);
    if (n <= 0) continue;
    std::lock_guard lock(m_Mutex);
    m_Output.append(buffer, static_cast<size_t>(n));
    m_Arrived.notify_all();
  }
}

termios PseudoTerminal::Modes() const {
  termios modes{};
  ::tcgetattr(m_Slave, &modes);
  return modes;
}

void PseudoTerminal::Type(std::string_view keys) {
  if (::write(m_Master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    throw std::runtime_error("the keys could not be typed");
}

void PseudoTerminal::Resize(unsigned short columns, unsigned short rows) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = rows;
  ::ioctl(m_Master, TIOCSWINSZ, &size);  // the foreground group gets SIGWINCH
}

std::string PseudoTerminal::Output() const {
  std::lock_guard lock(m_Mutex);
  return m_Output;
}

bool PseudoTerminal::WaitFor(const std::string& text, std::chrono::milliseconds timeout,
                             size_t from) const {
  std::unique_lock lock(m_Mutex);
  // The whole buffer after `from` is searched on each wake-up, so text that arrived before the
  // call, or in two reads, is found too. Passing Output().size() taken before a key press skips
  // what was drawn earlier.
  return m_Arrived.wait_for(lock, timeout, [&] {
    return m_Output.size() > from && m_Output.find(text, from) != std::string::npos;
  });
}

pid_t PseudoTerminal::Spawn(const std::vector<std::string>& args, const std::string& errPath) {
  // Everything the child needs is made before the fork: only system calls run after it.
  std::vector<char*> argv = tools::Argv(args);
  int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (err < 0) return -1;
  pid_t pid = ::fork();
  // setsid comes first because only a session leader can take a controlling terminal. The dup2
  // copies do not inherit close-on-exec, so they alone survive the execve. A failed execve is not
  // reported as -1 here: it shows later as exit code 121.
  if (pid == 0) {
    ::setsid();
    ::ioctl(m_Slave, TIOCSCTTY, 0);
    ::dup2(m_Slave, 0);
    ::dup2(m_Slave, 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(121);
  }
  ::close(err);
  return pid;
}

// Polls every 10 ms and returns the raw wait status, to be read with WIFEXITED and the like. A
// waitpid error such as ECHILD also gives -1. After the kill, a blocking waitpid reaps the child
// so no zombie stays.
int WaitForEnd(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string DescribeModes(const termios& modes) {
  struct Flag {
    tcflag_t bit;
    const char* name;
  };
  const Flag local[] = {{ICANON, "icanon"},   {ECHO, "echo"}, {ECHOE, "echoe"},  {ECHOK, "echok"},
                        {ECHOCTL, "echoctl"}, {ISIG, "isig"}, {IEXTEN, "iexten"}};
  std::string text;
  // A cleared flag gets a leading "-", as stty prints it: with ICANON off and ECHO on the text
  // starts "-icanon echo".
  for (const Flag& f : local) text += std::string(modes.c_lflag & f.bit ? "" : "-") + f.name + " ";
  text += "min=" + std::to_string(modes.c_cc[VMIN]) + " time=" + std::to_string(modes.c_cc[VTIME]);
  return text;
}

}  // namespace reliability
