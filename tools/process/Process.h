// Runs a program to its end with its standard output and error captured, or in the background
// (a server), for the program's tests and the whole-process benchmarks. POSIX and the standard
// library only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/process/TempDir.h"

extern char** environ;

namespace tools {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Strings as execve takes them (a program's arguments or environment); valid while `args` is.
inline std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The child of a fork, up to the program's start: only calls that are safe between fork and exec
// in a process with threads.
[[noreturn]] inline void ExecWithFileLimit(char* const* argv, const char* outPath,
                                           const char* errPath, rlim_t maxOpenFiles) {
  rlimit limit{maxOpenFiles, maxOpenFiles};
  int in = ::open("/dev/null", O_RDONLY);
  int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
      ::dup2(err, 2) < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
    ::_exit(127);
  for (int fd : {in, out, err})
    if (fd > 2) ::close(fd);
  ::execve(argv[0], argv, environ);
  ::_exit(127);
}

// Starts a program with standard output and error sent to files (standard input from /dev/null).
// maxOpenFiles > 0 limits the program's open files (soft and hard limit, RLIMIT_NOFILE).
inline pid_t SpawnProcess(const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath, rlim_t maxOpenFiles = 0) {
  std::vector<char*> argv = Argv(args);
  if (maxOpenFiles > 0) {
    pid_t pid = ::fork();
    if (pid == 0) ExecWithFileLimit(argv.data(), outPath.c_str(), errPath.c_str(), maxOpenFiles);
    return pid;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A program left running while the test talks to it (a server); killed if the test never stops
// it.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& args)
      : m_Pid(SpawnProcess(args, m_Dir / "out", m_Dir / "err")) {}
  ~BackgroundProcess() {
    if (m_Pid > 0) Stop(SIGKILL);
  }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The first line of standard output that starts with `prefix`; "" when none came in time or
  // the program ended.
  std::string WaitForLine(const std::string& prefix,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      std::istringstream lines(Out());
      for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0 && !lines.eof()) return line;
      if (m_Pid <= 0 || ::waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid) {
        m_Pid = -1;
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }
  // Sends the signal and waits for the end; the exit code (128 + signal when it was killed).
  int Stop(int signal = SIGTERM) {
    if (m_Pid > 0) {
      ::kill(m_Pid, signal);
      ::waitpid(m_Pid, &m_Status, 0);
      m_Pid = -1;
    }
    return ExitCodeOf(m_Status);
  }
  std::string Out() const { return ReadWholeFile(m_Dir / "out"); }
  std::string Err() const { return ReadWholeFile(m_Dir / "err"); }

 private:
  TempDir m_Dir;
  pid_t m_Pid;
  int m_Status = 0;
};

inline ProcessResult RunProcess(const std::vector<std::string>& args, rlim_t maxOpenFiles = 0) {
  TempDir dir;
  std::string outPath = dir / "out", errPath = dir / "err";
  ProcessResult result;
  pid_t pid = SpawnProcess(args, outPath, errPath, maxOpenFiles);
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = ExitCodeOf(status);
  }
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

// Runs a program to its end as RunProcess does, calling `watch` with its process id every few
// milliseconds while it runs; when `watch` says so, the program is killed (SIGKILL) there.
inline ProcessResult RunProcessWatched(const std::vector<std::string>& args,
                                       const std::function<bool(pid_t)>& watch) {
  TempDir dir;
  std::string outPath = dir / "out", errPath = dir / "err";
  ProcessResult result;
  pid_t pid = SpawnProcess(args, outPath, errPath);
  if (pid > 0) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (watch(pid)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exitCode = ExitCodeOf(status);
  }
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

}  // namespace tools
