// A file open for writing, written in pieces (a download landing in the temporary folder). Errors
// throw IOException naming the path (a full disk, a size limit); Close may be called more than
// once.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class FileStream {
 public:
  // Creates or truncates the file; its folder must exist.
  static FileStream CreateForWriting(const std::string& path);
  FileStream() = default;
  ~FileStream();
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool IsOpen() const { return m_Fd >= 0; }
  const std::string& Path() const { return m_Path; }
  std::int64_t Length() const { return m_Written; }
  void Write(std::span<const std::uint8_t> bytes);
  // Makes the written bytes durable (fsync).
  void Flush();
  void Close();

 private:
  FileStream(int fd, std::string path) : m_Fd(fd), m_Path(std::move(path)) {}
  int m_Fd = -1;
  std::string m_Path;
  std::int64_t m_Written = 0;
};

}  // namespace engine
