// Runs a program under ptrace with a seccomp filter that stops it at every system call that can
// change the file system (opening for writing, writing, truncating, syncing, renaming, deleting,
// creating folders and links), and reports each one whose target lies under a root folder, at the
// call's entry, before the kernel carries it out. The caller decides per change whether the
// program goes on, is killed with SIGKILL right there (the call never happens), first gets a
// file-size limit (RLIMIT_FSIZE) that makes its later writes fail, sees this one call fail with a
// chosen error number without it running (a full disk's ENOSPC, a read-only file system's EROFS,
// only for the changes under the root), or is held there (its thread never goes on; the program
// ends while it waits). SIGXFSZ is ignored in the program, so a write past the limit fails with
// EFBIG instead of killing it.
//
// Linux x86-64 only. Standard output and error go to files, or standard input and output to a
// terminal.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace reliability {

struct FileChange {
  std::string call;  // "open", "write", "truncate", "fsync", "syncfs", "rename", "unlink",
                     // "rmdir", "mkdir", "link"
  std::string path;  // the target (for a rename, the source)
  std::string to;    // a rename's target
};

enum class Verdict { Continue, Kill, LimitFileSize, Fail, Hold };

struct TracedRun {
  int exitCode = -1;  // 128 + signal when killed
  bool killed = false;
  std::vector<FileChange> changes;  // every change reported, up to and including a kill
  std::string out;
  std::string err;
};

struct TraceOptions {
  std::vector<std::string> args;
  std::vector<std::string> environment;  // NAME=VALUE added to (or replacing in) the test's own
  std::string root;                      // changes under this folder are reported
  std::string outputFolder;              // standard output and error land here
  long fileSizeLimit = 0;                // the limit set by LimitFileSize, in bytes
  int failErrno = 0;                     // the error number a call given Fail returns
  // A pseudo-terminal's slave side: the program's standard input and output and its controlling
  // terminal (it leads a session of its own), so keys typed on the master side reach it as on a
  // real terminal. -1: standard input from /dev/null, standard output to a file.
  int terminal = -1;
  // Called once the program runs, with its process id.
  std::function<void(pid_t)> started;
  // Called per change with its index (0 first).
  std::function<Verdict(const FileChange&, int)> onChange;
};

TracedRun RunTraced(const TraceOptions& options);

}  // namespace reliability
