/*
 * Reads zip files through libzip and writes new ones from entries held in memory. Both ways of
 * opening end in an object that owns one zip_t handle, and its reading methods lock the mutex
 * first because a libzip handle must not be used by two threads at once. An absent name gives
 * false or nullopt, while Read throws for an entry it finds but cannot deliver whole. The writer
 * uses a handle of its own, ended by zip_close on success and zip_discard on failure.
 */
#include "engine/core/ZipArchive.h"

#include <zip.h>

#include <algorithm>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
zip_t* Zip(void* p) { return static_cast<zip_t*>(p); }
// Bound on Read's first reservation, 1 MiB: an entry declaring 3 GiB reserves 1 MiB, one declaring
// 500 bytes reserves 500.
constexpr zip_uint64_t kMaxReservation = zip_uint64_t{1} << 20;
}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string& path) {
  if (!File::Exists(path)) throw FileNotFoundException("Could not find file '" + path + "'.");
  int err = 0;
  // As every file call, resolve ".." in the text: "aa/bundles/../x" names "aa/x" even when
  // "aa/bundles" does not exist, which the operating system would refuse.
  zip_t* archive = zip_open(File::SystemPath(path).c_str(), ZIP_RDONLY, &err);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, err);
    // Copied before zip_error_fini, which may free the message.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw IOException("'" + path + "' is not a readable zip file: " + text);
  }
  return std::unique_ptr<ZipArchive>(new ZipArchive(path, archive));
}

std::unique_ptr<ZipArchive> ZipArchive::OpenFromBytes(Bytes bytes, std::string name) {
  // The object comes first so that the bytes have their lasting home before libzip is given a
  // pointer to them. Until the open succeeds its handle is null, which the destructor skips.
  auto result = std::unique_ptr<ZipArchive>(new ZipArchive(std::move(name), nullptr));
  result->m_Memory = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  // The source reads the bytes the archive object keeps; it is freed with the archive.
  zip_source_t* source =
      zip_source_buffer_create(result->m_Memory.data(), result->m_Memory.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    // The archive takes over the source only when opening succeeds, so a failed open leaves it to
    // be freed here.
    if (source) zip_source_free(source);
    throw IOException("'" + result->m_Path + "' is not a readable zip file: " + text);
  }
  zip_error_fini(&error);
  result->m_Archive = archive;
  return result;
}

ZipArchive::~ZipArchive() {
  // m_Memory outlives this call, since members are destroyed after the destructor's body.
  if (m_Archive) zip_discard(Zip(m_Archive));
}

bool ZipArchive::Contains(const std::string& entry) const {
  std::lock_guard lock(m_Mutex);
  return zip_name_locate(Zip(m_Archive), entry.c_str(), 0) >= 0;
}

std::optional<std::int64_t> ZipArchive::Size(const std::string& entry) const {
  std::lock_guard lock(m_Mutex);
  zip_stat_t st;
  // st.size has a meaning only when its valid bit is set; an unknown size is reported like a
  // missing entry.
  if (zip_stat(Zip(m_Archive), entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return std::nullopt;
  return static_cast<std::int64_t>(st.size);
}

std::optional<Bytes> ZipArchive::Read(const std::string& entry) const {
  std::lock_guard lock(m_Mutex);
  zip_int64_t index = zip_name_locate(Zip(m_Archive), entry.c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  if (zip_stat_index(Zip(m_Archive), static_cast<zip_uint64_t>(index), 0, &st) != 0)
    throw IOException("'" + m_Path + "': cannot read entry '" + entry + "'");
  zip_file_t* file = zip_fopen_index(Zip(m_Archive), static_cast<zip_uint64_t>(index), 0);
  if (!file) throw IOException("'" + m_Path + "': cannot open entry '" + entry + "'");
  // The declared size is only the archive's claim: a damaged one declares gigabytes (or 2^64 - 1
  // in ZIP64 fields) for a few stored bytes, and libzip finds the mismatch only at their end. It
  // sets the first reservation, up to a bound; past that the bytes grow as they really arrive.
  Bytes bytes;
  if (st.valid & ZIP_STAT_SIZE)
    bytes.reserve(static_cast<size_t>(std::min<zip_uint64_t>(st.size, kMaxReservation)));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    // A 150000-byte entry arrives as 65536, 65536 and 18928 bytes if each read fills the buffer,
    // then 0 marks the end. A negative count discards what was gathered, so callers never get a
    // partial entry.
    zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      zip_fclose(file);
      throw IOException("'" + m_Path + "': entry '" + entry + "' is damaged");
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  zip_fclose(file);
  return bytes;
}

std::vector<std::string> ZipArchive::Entries() const {
  std::lock_guard lock(m_Mutex);
  std::vector<std::string> names;
  zip_int64_t count = zip_get_num_entries(Zip(m_Archive), 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(Zip(m_Archive), static_cast<zip_uint64_t>(i), 0))
      names.emplace_back(name);
  return names;
}

void ZipWriter::Write(const std::string& path, bool compress) const {
  int err = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!archive) throw IOException("Cannot create the zip file '" + path + "'");
  for (auto& [name, bytes] : m_Entries) {
    // The source only points at the bytes: libzip reads them in zip_close, so m_Entries must stay
    // unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    // With the overwrite flag, a name added twice yields one entry holding the later bytes.
    zip_int64_t index =
        source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
               : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      throw IOException("Cannot add '" + name + "' to '" + path + "'");
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 315532800, 0);  // reproducible
  }
  // The data is compressed and written here, so most I/O errors surface now. A failed close leaves
  // the handle open, which allows reading its error text before discarding it.
  if (zip_close(archive) != 0) {
    std::string text = zip_strerror(archive);
    zip_discard(archive);
    throw IOException("Writing the zip file '" + path + "' failed: " + text);
  }
}

}  // namespace engine
