/*
 * Puts throwing file, folder and path-text calls on top of POSIX and std::filesystem. A caller's
 * path goes through Sys just before it reaches the system, while the exceptions quote it as it was
 * given. Failed calls mostly end in ThrowForErrno, which picks the exception type from errno.
 * Whole-file reads and writes share ReadWhole and WriteWhole, and the atomic writes add a synced
 * temporary file, a rename and a folder sync. The Path methods work on text alone and never look
 * at the disk.
 */
#include "engine/core/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// The text the file system is given: "." and ".." segments resolved in the text, as the managed
// platform's file calls do, so "aa/bundles/.." names "aa" even while "aa/bundles" does not exist.
// Messages keep the caller's text.
std::string Sys(const std::string& path) {
  // A quick test that spares most paths the normalising. It may also catch a name that merely
  // starts with a dot, such as "aa/.cfg", which normalising leaves as it is.
  if (path.find("/.") == std::string::npos && path.rfind("./", 0) != 0 && path != "." &&
      path != "..")
    return path;
  return std::filesystem::path(path).lexically_normal().string();
}

// A bare name such as "a.txt" has no folder part and lies in the current folder, so it counts as
// having a parent.
bool ParentExists(const std::string& path) {
  std::string dir = Path::GetDirectoryName(path);
  if (dir.empty()) return true;
  return Directory::Exists(dir);
}

// Takes the error as an argument because the ParentExists check makes a system call of its own and
// may change errno. That check decides between the two not-found types: for "aa/b.txt", a missing
// "aa" gives DirectoryNotFoundException, and a missing "b.txt" in an existing "aa" gives
// FileNotFoundException.
[[noreturn]] void ThrowForErrno(int err, const std::string& path, std::string_view action) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      if (!ParentExists(path))
        throw DirectoryNotFoundException("Could not find a part of the path '" + path + "'.");
      throw FileNotFoundException("Could not find file '" + path + "'.");
    case EACCES:
    case EPERM:
    case EISDIR:
      throw UnauthorizedAccessException("Access to the path '" + path + "' is denied.");
    default:
      throw IOException(std::string(action) + " '" + path + "' failed: " + ErrnoText(err));
  }
}

// Sole owner of a descriptor, so the throws between open and close do not leak it. A negative
// value means the open failed and there is nothing to close.
class Fd {
 public:
  explicit Fd(int fd) : m_Fd(fd) {}
  ~Fd() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_Fd; }
  int Release() {
    int fd = m_Fd;
    m_Fd = -1;
    return fd;
  }

 private:
  int m_Fd;
};

// Appends to a std::string or a Bytes alike, needing only reserve, insert and end from it.
template <class Out>
void ReadWhole(const std::string& path, Out& out) {
  Fd fd(::open(Sys(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowForErrno(errno, path, "Reading");
  struct stat st {};
  if (::fstat(fd.Get(), &st) == 0) {
    // Opening a folder for reading succeeds, so it is caught here; EISDIR turns into
    // UnauthorizedAccessException.
    if (S_ISDIR(st.st_mode)) ThrowForErrno(EISDIR, path, "Reading");
    // The size is only a hint that saves reallocations. The loop below reads until read returns 0,
    // so a file that reports size 0 or grows meanwhile is still read to its end.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowForErrno(errno, path, "Reading");
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
}

// An existing file is emptied by the open itself, so a failure later on leaves it short;
// WriteAtomic avoids this by aiming at a temporary file.
void WriteWhole(const std::string& path, const void* data, size_t size, bool sync) {
  Fd fd(::open(Sys(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.Get() < 0) ThrowForErrno(errno, path, "Writing");
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd.Get(), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowForErrno(errno, path, "Writing");
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  // Needs the descriptor still open, so it comes before the close.
  if (sync && ::fsync(fd.Get()) != 0) ThrowForErrno(errno, path, "Writing");
  // Closed by hand because some file systems report a failed write only here, and a destructor
  // could not throw it. Release keeps the destructor from closing the number a second time.
  if (::close(fd.Release()) != 0) ThrowForErrno(errno, path, "Writing");
}

// A folder's entries (a rename into it) reach the disk.
void SyncFolder(const std::string& path) {
  std::string dir = Path::GetDirectoryName(path);
  // For a bare file name the entry to sync is in the current folder.
  if (dir.empty()) dir = ".";
  Fd fd(::open(Sys(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowForErrno(errno, dir, "Syncing");
  if (::fsync(fd.Get()) != 0) ThrowForErrno(errno, dir, "Syncing");
}

// Through "<path>.tmp", synced, a rename and a sync of the folder. A write that fails takes its
// temporary file with it: on a full disk it would keep the room it took until the next write.
void WriteAtomic(const std::string& path, const void* data, size_t size) {
  const std::string temp = path + ".tmp";
  try {
    WriteWhole(temp, data, size, true);
  } catch (...) {
    ::unlink(Sys(temp).c_str());
    throw;
  }
  // The data is already synced at this point, so the final name never refers to content that is
  // still only in memory.
  File::Replace(temp, path);
  // If this throws, the rename has already happened: `path` holds the new content, but it may not
  // yet survive a power cut.
  SyncFolder(path);
}

}  // namespace

// stat follows links, so a link to a file counts and a dangling one does not. Whatever makes stat
// fail, a denied folder included, reads as false.
bool File::Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(Sys(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string File::ReadAllText(const std::string& path) {
  std::string text;
  ReadWhole(path, text);
  // The casts matter where char is signed: there the byte 0xEF is a negative number and would
  // never equal 0xEF.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  return text;
}

Bytes File::ReadAllBytes(const std::string& path) {
  Bytes bytes;
  ReadWhole(path, bytes);
  return bytes;
}

void File::WriteAllText(const std::string& path, std::string_view text) {
  WriteWhole(path, text.data(), text.size(), false);
}

void File::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  WriteWhole(path, bytes.data(), bytes.size(), false);
}

std::string File::SystemPath(const std::string& path) { return Sys(path); }

void File::WriteAllTextAtomic(const std::string& path, std::string_view text) {
  WriteAtomic(path, text.data(), text.size());
}

void File::WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  WriteAtomic(path, bytes.data(), bytes.size());
}

void File::Sync(const std::string& path) {
  Fd fd(::open(Sys(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowForErrno(errno, path, "Syncing");
  if (::fsync(fd.Get()) != 0) ThrowForErrno(errno, path, "Syncing");
}

void File::Delete(const std::string& path) {
  if (::unlink(Sys(path).c_str()) == 0) return;
  int err = errno;
  // Only a missing file in an existing folder passes quietly; when the folder is missing too,
  // ThrowForErrno reports that.
  if (err == ENOENT && ParentExists(path)) return;
  ThrowForErrno(err, path, "Deleting");
}

void File::Move(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, Sys(from).c_str(), AT_FDCWD, Sys(to).c_str(), RENAME_NOREPLACE) == 0)
    return;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // The file system cannot rename without replacing: check, then rename.
    if (File::Exists(to) || Directory::Exists(to))
      throw IOException("Cannot move '" + from + "' to '" + to + "': the destination exists.");
    if (::rename(Sys(from).c_str(), Sys(to).c_str()) == 0) return;
    // The tests below then speak of the fallback rename and not of the refused renameat2.
    err = errno;
  }
  if (err == EEXIST)
    throw IOException("Cannot move '" + from + "' to '" + to + "': the destination exists.");
  // ENOENT can mean a missing source or a missing target folder. The source is ruled out here, so
  // that ThrowForErrno below can look at the folder of `to`.
  if (err == ENOENT && !File::Exists(from) && !Directory::Exists(from))
    throw FileNotFoundException("Could not find file '" + from + "'.");
  if (err == EXDEV)
    throw IOException("Cannot move '" + from + "' to '" + to + "': not on one file system.");
  ThrowForErrno(err, to, "Moving to");
}

void File::Replace(const std::string& from, const std::string& to) {
  if (::rename(Sys(from).c_str(), Sys(to).c_str()) == 0) return;
  int err = errno;
  if (err == ENOENT && !File::Exists(from))
    throw FileNotFoundException("Could not find file '" + from + "'.");
  ThrowForErrno(err, to, "Replacing");
}

void File::Copy(const std::string& from, const std::string& to, bool overwrite) {
  if (!overwrite && (File::Exists(to) || Directory::Exists(to)))
    throw IOException("The file '" + to + "' already exists.");
  // The source is read whole into memory before the target is opened, so a missing source leaves
  // an existing target untouched.
  Bytes bytes = ReadAllBytes(from);
  WriteAllBytes(to, bytes);
}

std::int64_t File::Length(const std::string& path) {
  struct stat st {};
  if (::stat(Sys(path).c_str(), &st) != 0) ThrowForErrno(errno, path, "Reading the size of");
  // stat succeeds on a folder, whose size is not a file length.
  if (S_ISDIR(st.st_mode)) throw FileNotFoundException("Could not find file '" + path + "'.");
  return static_cast<std::int64_t>(st.st_size);
}

bool Directory::Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(Sys(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Directory::CreateDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(Sys(path), ec);
  // An error does not count if the folder is there after all, for example because another process
  // created it meanwhile.
  if (ec && !Exists(path))
    throw IOException("Creating the folder '" + path + "' failed: " + ec.message());
}

void Directory::Delete(const std::string& path, bool recursive) {
  // remove_all treats a missing path as success, so without this check a recursive delete of one
  // would pass silently.
  if (!Exists(path))
    throw DirectoryNotFoundException("Could not find a part of the path '" + path + "'.");
  if (recursive) {
    std::error_code ec;
    std::filesystem::remove_all(Sys(path), ec);
    if (ec) throw IOException("Deleting the folder '" + path + "' failed: " + ec.message());
    return;
  }
  // rmdir removes only an empty folder; one with entries ends in the IOException.
  if (::rmdir(Sys(path).c_str()) != 0)
    throw IOException("Deleting the folder '" + path + "' failed: " + ErrnoText(errno));
}

namespace {

// Sorts entries by what they lead to, not by their own type: a link to a folder is listed with the
// folders.
std::vector<std::string> ListEntries(const std::string& path, bool wantDirectories) {
  DIR* dir = ::opendir(Sys(path).c_str());
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw DirectoryNotFoundException("Could not find a part of the path '" + path + "'.");
    ThrowForErrno(errno, path, "Listing");
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string full = Path::Combine(path, name);
    bool isDir = Directory::Exists(full);
    // The File::Exists test drops dangling links and entries deleted since readdir returned them,
    // which would otherwise pass as files.
    if (isDir == wantDirectories && (isDir || File::Exists(full))) names.push_back(name);
  }
  ::closedir(dir);
  // readdir gives no fixed order; sorting by byte value makes the result repeatable, with "B"
  // before "a".
  std::sort(names.begin(), names.end());
  std::vector<std::string> out;
  out.reserve(names.size());
  for (auto& n : names) out.push_back(Path::Combine(path, n));
  return out;
}

}  // namespace

std::vector<std::string> Directory::GetFiles(const std::string& path) {
  return ListEntries(path, false);
}

std::vector<std::string> Directory::GetDirectories(const std::string& path) {
  return ListEntries(path, true);
}

void Directory::SyncFileSystem(const std::string& path) {
  // syncfs accepts any descriptor on the file system, so `path` may be a file or a folder.
  Fd fd(::open(Sys(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowForErrno(errno, path, "Syncing");
  if (::syncfs(fd.Get()) != 0) ThrowForErrno(errno, path, "Syncing");
}

std::string Path::Combine(std::string_view a, std::string_view b) {
  // Returns the first part as it is, so Combine("aa", "") gives "aa" with no slash added.
  if (b.empty()) return std::string(a);
  if (a.empty() || IsPathRooted(b)) return std::string(b);
  std::string out(a);
  if (out.back() != '/') out += '/';
  out += b;
  return out;
}

std::string Path::GetFileName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Cuts at the last dot only: "aa/b.tar.gz" gives "b.tar", and ".cfg" gives an empty name.
std::string Path::GetFileNameWithoutExtension(std::string_view path) {
  std::string name = GetFileName(path);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Path::GetExtension(std::string_view path) {
  std::string name = GetFileName(path);
  size_t dot = name.find_last_of('.');
  // A dot at the very end is no extension: "a." gives an empty text, not ".".
  if (dot == std::string::npos || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

std::string Path::GetDirectoryName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  // "/a" gives "/", while "/" itself has no parent and gives an empty text. A trailing slash
  // counts as a separator, so "aa/b/" gives "aa/b".
  if (slash == 0) return path.size() > 1 ? "/" : "";
  return std::string(path.substr(0, slash));
}

bool Path::IsPathRooted(std::string_view path) { return !path.empty() && path.front() == '/'; }

}  // namespace engine
