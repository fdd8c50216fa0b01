// Files, folders and path text, with the managed platform's rules: calls throw on failure
// (FileNotFoundException, DirectoryNotFoundException, IOException) with a message that names the
// path; paths are joined as text and never normalised, so ".." segments stay in the text; the calls
// resolve them in the text before touching the file system, as the platform does. Text is UTF-8; a
// leading byte-order mark is dropped on reading.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

class File {
 public:
  static bool Exists(const std::string& path);
  static std::string ReadAllText(const std::string& path);
  static Bytes ReadAllBytes(const std::string& path);
  // Creates or truncates; the folder must exist.
  static void WriteAllText(const std::string& path, std::string_view text);
  static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
  // A missing file is not an error; a missing folder is.
  static void Delete(const std::string& path);
  // Fails when `to` exists or `from` is missing; stays on one file system.
  static void Move(const std::string& from, const std::string& to);
  // Renames `from` over `to` in one step (`to` may exist).
  static void Replace(const std::string& from, const std::string& to);
  static void Copy(const std::string& from, const std::string& to, bool overwrite = false);
  static std::int64_t Length(const std::string& path);
  // Writes the file's data to its storage (fsync), so a rename that follows can never give a
  // power cut's torn file the new name.
  static void Sync(const std::string& path);
  // Writes through a temporary file beside `path` ("<path>.tmp"), synced, a rename and a sync of
  // the folder, so a crash or a power cut leaves either the old or the new content, never a torn
  // file, and the new content is on the disk when the call returns. A write that fails removes
  // its temporary file.
  static void WriteAllTextAtomic(const std::string& path, std::string_view text);
  static void WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
  // The text handed to the file system: "." and ".." segments resolved in the text.
  static std::string SystemPath(const std::string& path);
};

class Directory {
 public:
  static bool Exists(const std::string& path);
  // Creates the folder and its missing parents; an existing folder is fine.
  static void CreateDirectory(const std::string& path);
  static void Delete(const std::string& path, bool recursive = false);
  // Files directly in the folder, as Path::Combine(path, name), sorted by name.
  static std::vector<std::string> GetFiles(const std::string& path);
  static std::vector<std::string> GetDirectories(const std::string& path);
  // Writes every change of the file system that holds `path` to its storage (syncfs): the data of
  // files written, and the folders' renames, creations and deletions.
  static void SyncFileSystem(const std::string& path);
};

class Path {
 public:
  // The platform's join: an absolute second part replaces the first; otherwise the parts are joined
  // with "/" unless the first already ends with one. Empty parts are skipped.
  static std::string Combine(std::string_view a, std::string_view b);
  template <class... More>
  static std::string Combine(std::string_view a, std::string_view b, std::string_view c,
                             More&&... more) {
    return Combine(Combine(a, b), c, std::forward<More>(more)...);
  }
  static std::string GetFileName(std::string_view path);
  static std::string GetFileNameWithoutExtension(std::string_view path);
  // Including the dot; empty when there is none.
  static std::string GetExtension(std::string_view path);
  static std::string GetDirectoryName(std::string_view path);
  static bool IsPathRooted(std::string_view path);
};

}  // namespace engine
