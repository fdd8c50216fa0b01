/*
 * Runs a program under ptrace with a seccomp filter that stops it just before a watched file call,
 * so that a callback can let the call run, fail it, hold it or kill the program. BuildFilter makes
 * the filter from kWatched; RunTraced installs it in the child and loops over the stops, where
 * Describe reads the call and Under keeps the changes inside the root. A call added to kWatched
 * needs a case in Describe too, or it comes out as "other" with an empty path.
 */
#include "tests/reliability/ChangeTracer.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>

#include "tools/process/Process.h"

namespace reliability {

namespace {

// O_RDONLY is zero, so a plain read shares no bit with this mask; O_CREAT and O_TRUNC are in it
// because they change files whatever the access mode.
constexpr unsigned kWriteFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC;

// The calls that change the file system, by the argument that holds their open flags (-1: none).
struct Watched {
  long nr;
  // Counted from zero: openat(dirfd, path, flags) gives 2 and open(path, flags) gives 1. creat has
  // no flags and is traced whenever it is called.
  int flagsArg;
};
constexpr Watched kWatched[] = {
    {SYS_openat, 2},     {SYS_open, 1},       {SYS_creat, -1},     {SYS_write, -1},
    {SYS_pwrite64, -1},  {SYS_writev, -1},    {SYS_pwritev, -1},   {SYS_pwritev2, -1},
    {SYS_ftruncate, -1}, {SYS_truncate, -1},  {SYS_fallocate, -1}, {SYS_fsync, -1},
    {SYS_fdatasync, -1}, {SYS_syncfs, -1},    {SYS_rename, -1},    {SYS_renameat, -1},
    {SYS_renameat2, -1}, {SYS_unlink, -1},    {SYS_unlinkat, -1},  {SYS_rmdir, -1},
    {SYS_mkdir, -1},     {SYS_mkdirat, -1},   {SYS_link, -1},      {SYS_linkat, -1},
    {SYS_symlink, -1},   {SYS_symlinkat, -1},
};

// Jump offsets count the instructions to skip, so each entry's offsets must match the length of
// its own block. An entry that does not match falls through to the next one.
std::vector<sock_filter> BuildFilter() {
  std::vector<sock_filter> f;
  f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  // Call numbers depend on the architecture: x86-64 skips the return below and reaches the table,
  // anything else is allowed untraced.
  f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  for (const Watched& w : kWatched) {
    // The number is loaded again for each entry because a flags test leaves the flags in the
    // accumulator.
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    if (w.flagsArg < 0) {
      f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(w.nr), 0, 1));
      f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    } else {
      // Opens only when they may write.
      f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(w.nr), 0, 3));
      // A load takes 32 bits, and x86-64 stores the low half first, where the flags are. The
      // arguments start at byte 16, so openat's flags are read at 16 + 2 * 8 = 32.
      f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                           static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                                      w.flagsArg * sizeof(std::uint64_t))));
      f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWriteFlags, 0, 1));
      f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    }
  }
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return f;
}

// readlink adds no terminating zero, so the returned length bounds the text; a failure gives an
// empty string.
std::string ReadLink(const std::string& link) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// Reads a stopped thread's memory word by word up to the zero byte. The limit is 512 words of 8
// bytes, 4096 bytes in all; an unreadable word ends the text early.
std::string ReadString(pid_t tid, unsigned long long address) {
  std::string text;
  for (int i = 0; i < 512; ++i) {
    // The word itself may be -1, so only errno tells a failed read from a good one.
    errno = 0;
    long word = ::ptrace(PTRACE_PEEKDATA, tid, address + i * sizeof(long), nullptr);
    if (errno != 0) break;
    const char* bytes = reinterpret_cast<const char*>(&word);
    for (size_t b = 0; b < sizeof(long); ++b) {
      if (bytes[b] == '\0') return text;
      text += bytes[b];
    }
  }
  return text;
}

// A pipe or socket gives a name such as "pipe:[123]", which does not lie under an absolute root.
std::string FdPath(pid_t tid, long long fd) {
  return ReadLink("/proc/" + std::to_string(tid) + "/fd/" + std::to_string(fd));
}

// Makes the path absolute from the thread's own folder or descriptor, then tidies it as text
// alone, since the target may not exist yet: "a/../b" in /d becomes /d/b. Symbolic links are not
// followed.
std::string Resolve(pid_t tid, long long dirfd, const std::string& path) {
  if (path.empty()) return {};
  std::string full = path;
  // The cast keeps the low 32 bits, so AT_FDCWD is recognised even when the register's upper half
  // was not sign-extended.
  if (path[0] != '/') {
    std::string base = static_cast<int>(dirfd) == AT_FDCWD
                           ? ReadLink("/proc/" + std::to_string(tid) + "/cwd")
                           : FdPath(tid, dirfd);
    full = base + "/" + path;
  }
  return std::filesystem::path(full).lexically_normal().string();
}

// The change a stopped call is about to make.
FileChange Describe(pid_t tid, const user_regs_struct& r) {
  // orig_rax keeps the call's number, as rax is used for the result. The fourth argument is in r10
  // because the syscall instruction overwrites rcx.
  const long nr = static_cast<long>(r.orig_rax);
  const unsigned long long a0 = r.rdi, a1 = r.rsi, a2 = r.rdx, a3 = r.r10;
  auto str = [tid](unsigned long long p) { return ReadString(tid, p); };
  const long long cwd = AT_FDCWD;
  switch (nr) {
    case SYS_openat:
      return {"open", Resolve(tid, static_cast<long long>(a0), str(a1))};
    case SYS_open:
    case SYS_creat:
      return {"open", Resolve(tid, cwd, str(a0))};
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
      return {"write", FdPath(tid, static_cast<long long>(a0))};
    case SYS_ftruncate:
    case SYS_fallocate:
      return {"truncate", FdPath(tid, static_cast<long long>(a0))};
    case SYS_truncate:
      return {"truncate", Resolve(tid, cwd, str(a0))};
    case SYS_fsync:
    case SYS_fdatasync:
      return {"fsync", FdPath(tid, static_cast<long long>(a0))};
    case SYS_syncfs:
      return {"syncfs", FdPath(tid, static_cast<long long>(a0))};
    case SYS_rename:
      return {"rename", Resolve(tid, cwd, str(a0)), Resolve(tid, cwd, str(a1))};
    case SYS_renameat:
    case SYS_renameat2:
      return {"rename", Resolve(tid, static_cast<long long>(a0), str(a1)),
              Resolve(tid, static_cast<long long>(a2), str(a3))};
    case SYS_unlink:
      return {"unlink", Resolve(tid, cwd, str(a0))};
    case SYS_unlinkat:
      return {(a2 & AT_REMOVEDIR) ? "rmdir" : "unlink",
              Resolve(tid, static_cast<long long>(a0), str(a1))};
    case SYS_rmdir:
      return {"rmdir", Resolve(tid, cwd, str(a0))};
    case SYS_mkdir:
      return {"mkdir", Resolve(tid, cwd, str(a0))};
    case SYS_mkdirat:
      return {"mkdir", Resolve(tid, static_cast<long long>(a0), str(a1))};
    case SYS_link:
    case SYS_symlink:
      // Only the new name is reported, since that is the entry being created; the existing file or
      // link target is left out.
      return {"link", Resolve(tid, cwd, str(a1)), ""};
    case SYS_linkat:
      return {"link", Resolve(tid, static_cast<long long>(a2), str(a3)), ""};
    case SYS_symlinkat:
      return {"link", Resolve(tid, static_cast<long long>(a1), str(a2)), ""};
    default:
      return {"other", ""};
  }
}

// The added slash keeps /data2 from counting as inside /data. The root must come without a
// trailing slash of its own.
bool Under(const std::string& path, const std::string& root) {
  return path == root || path.rfind(root + "/", 0) == 0;
}

// Keyed by name, so an extra entry replaces the inherited one instead of standing beside it.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    vars[entry.substr(0, entry.find('='))] = entry;
  }
  for (const std::string& entry : extra) vars[entry.substr(0, entry.find('='))] = entry;
  std::vector<std::string> list;
  for (auto& [name, entry] : vars) list.push_back(entry);
  return list;
}

}  // namespace

TracedRun RunTraced(const TraceOptions& options) {
  TracedRun run;
  const std::string outPath = options.outputFolder + "/out";
  const std::string errPath = options.outputFolder + "/err";
  // Normalized in the same way as Resolve's paths, because Under compares plain text.
  const std::string root = std::filesystem::path(options.root).lexically_normal().string();
  // Everything the child needs is made before the fork: only system calls run after it.
  std::vector<sock_filter> filter = BuildFilter();
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  std::vector<std::string> env = Environment(options.environment);
  std::vector<char*> argv = tools::Argv(options.args), envp = tools::Argv(env);
  // The close-on-exec originals vanish at execve, while the copies made by dup2 stay open.
  int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  pid_t pid = ::fork();
  if (pid == 0) {
    // Only a session leader can take a controlling terminal, so setsid comes first; a typed Ctrl-C
    // then reaches the program as SIGINT. Standard output goes to the terminal here, not to the
    // out file.
    if (options.terminal >= 0) {
      ::setsid();
      ::ioctl(options.terminal, TIOCSCTTY, 0);
      ::dup2(options.terminal, 0);
      ::dup2(options.terminal, 1);
    } else {
      ::dup2(in, 0);
      ::dup2(out, 1);
    }
    ::dup2(err, 2);
    ::signal(SIGXFSZ, SIG_IGN);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // The stop above lets the parent set its seccomp option first: without it, a traced call would
    // fail with ENOSYS. Installing the filter unprivileged needs no-new-privileges, and the filter
    // survives execve. Exit code 120 means that it was refused, 121 that execve failed.
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) ::_exit(120);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(121);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  if (pid < 0) return run;

  int status = 0;
  ::waitpid(pid, &status, 0);
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
  ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  // The program is already running, but its first watched call waits until the loop below begins,
  // so this callback has to return; long work belongs on another thread.
  if (options.started) options.started(pid);
  int index = 0;
  for (;;) {
    // __WALL takes in cloned threads, and __WNOTHREAD limits the wait to children of the calling
    // thread. Any other child of that thread would be reaped here as well.
    pid_t tid = ::waitpid(-1, &status, __WALL | __WNOTHREAD);
    if (tid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      // Another thread's end is passed over; only the program's own end gives the exit code.
      if (tid == pid) {
        run.exitCode = tools::ExitCodeOf(status);
        break;
      }
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    // ptrace puts the event number above the 16 bits of the ordinary stop status.
    const int event = status >> 16;
    const int signal = WSTOPSIG(status);
    if (signal == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
      user_regs_struct regs{};
      ::ptrace(PTRACE_GETREGS, tid, nullptr, &regs);
      FileChange change = Describe(tid, regs);
      // Either end of a rename is enough, so moves into and out of the root are both seen.
      bool watched = Under(change.path, root) || (!change.to.empty() && Under(change.to, root));
      Verdict verdict = Verdict::Continue;
      // The index passed on equals the change's position in run.changes. Once killed, the
      // program's remaining stops are neither recorded nor shown to the callback.
      if (watched && !run.killed) {
        run.changes.push_back(change);
        if (options.onChange) verdict = options.onChange(change, index);
        ++index;
      }
      if (verdict == Verdict::Kill) {
        ::kill(pid, SIGKILL);
        run.killed = true;
        continue;  // the call never runs
      }
      if (verdict == Verdict::Fail) {
        // A system call number of -1 skips the call; the program sees the return value set here.
        regs.orig_rax = static_cast<unsigned long long>(-1LL);
        // The kernel reports an error as a negative number: a failErrno of 28 puts -28 in rax,
        // which the C library turns into -1 with errno 28.
        regs.rax = static_cast<unsigned long long>(-static_cast<long long>(options.failErrno));
        ::ptrace(PTRACE_SETREGS, tid, nullptr, &regs);
      }
      if (verdict == Verdict::LimitFileSize) {
        // Set before the stopped call resumes, so the limit already covers it. The child ignores
        // SIGXFSZ, so a write past the limit fails with EFBIG instead of ending the program.
        rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                     static_cast<rlim_t>(options.fileSizeLimit)};
        ::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr);
      }
      // Only this thread is held; the others run on, and the loop keeps serving their stops.
      if (verdict == Verdict::Hold) continue;  // stays in its stop until the program ends
      ::ptrace(PTRACE_CONT, tid, nullptr, nullptr);
      continue;
    }
    if (signal == SIGTRAP && event != 0) {  // clone and the like
      ::ptrace(PTRACE_CONT, tid, nullptr, nullptr);
      continue;
    }
    // A new thread's first stop, or a signal for the program: pass real signals on.
    int deliver = (signal == SIGSTOP || signal == SIGTRAP) ? 0 : signal;
    ::ptrace(PTRACE_CONT, tid, nullptr, deliver);
  }
  // Reap what is left of the killed program.
  while (::waitpid(-1, &status, __WALL | __WNOTHREAD) > 0) {
  }
  // Read after the reaping, when the program can write no more.
  run.out = tools::ReadWholeFile(outPath);
  run.err = tools::ReadWholeFile(errPath);
  return run;
}

}  // namespace reliability
