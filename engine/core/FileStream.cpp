/*
 * Wraps one POSIX descriptor through its open, its writes in order and its close. CreateForWriting
 * hands a fresh descriptor to a stream, and Write loops until the whole span is taken, adding to
 * the count of bytes. A descriptor of -1 marks a stream that is closed, moved from or never
 * opened: Write refuses it, while Flush and Close do nothing.
 */
#include "engine/core/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"

namespace engine {

FileStream FileStream::CreateForWriting(const std::string& path) {
  int fd = ::open(File::SystemPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Saved first, because the folder check and the string building below may change errno.
    int err = errno;
    if (err == ENOENT) {
      std::string dir = Path::GetDirectoryName(path);
      if (!dir.empty() && !Directory::Exists(dir))
        throw DirectoryNotFoundException("Could not find a part of the path '" + path + "'.");
    }
    if (err == EACCES || err == EPERM || err == EISDIR)
      throw UnauthorizedAccessException("Access to the path '" + path + "' is denied.");
    throw IOException("Creating '" + path + "' failed: " + std::strerror(err));
  }
  return FileStream(fd, path);
}

FileStream::~FileStream() {
  if (m_Fd >= 0) ::close(m_Fd);
}

FileStream::FileStream(FileStream&& other) noexcept
    : m_Fd(std::exchange(other.m_Fd, -1)),
      m_Path(std::move(other.m_Path)),
      m_Written(other.m_Written) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  if (this != &other) {
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = std::exchange(other.m_Fd, -1);
    m_Path = std::move(other.m_Path);
    m_Written = other.m_Written;
  }
  return *this;
}

void FileStream::Write(std::span<const std::uint8_t> bytes) {
  if (m_Fd < 0) throw ObjectDisposedException("Cannot write to the closed file '" + m_Path + "'.");
  const std::uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(m_Fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IOException("Writing '" + m_Path + "' failed: " + std::strerror(errno));
    }
    // write may take fewer bytes than asked: of 100, a return of 60 moves p on by 60 and leaves 40
    // for the next round.
    p += n;
    left -= static_cast<size_t>(n);
    m_Written += n;
  }
}

void FileStream::Flush() {
  if (m_Fd >= 0 && ::fsync(m_Fd) != 0)
    throw IOException("Flushing '" + m_Path + "' failed: " + std::strerror(errno));
}

void FileStream::Close() {
  if (m_Fd < 0) return;
  // The member becomes -1 before close runs, so a throw below cannot make the destructor close the
  // same number again.
  int fd = std::exchange(m_Fd, -1);
  if (::close(fd) != 0 && errno != EINTR)
    throw IOException("Closing '" + m_Path + "' failed: " + std::strerror(errno));
}

}  // namespace engine
