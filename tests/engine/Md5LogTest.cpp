/*
 * Checks MD5 digests against known values and then against each other for the same data taken
 * whole, from a file and in chunks. The log test sends the same entries to a file sink, which
 * escapes them, and to a capture, which keeps them raw.
 */
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "tests/support/TestEngine.h"

using namespace engine;

TEST(Md5Test, KnownDigestsFilesAndChunks) {
  EXPECT_EQ(Md5::ComputeHex(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5::ComputeHex(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");

  testing_support::TempDir dir;
  // The extra 17 bytes leave a partial 64-byte MD5 block at the end, and the varying bytes below
  // make misplaced data change the digest.
  std::string data(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
  File::WriteAllText(dir / "f.bin", data);
  std::string whole = Md5::ComputeHex(std::string_view(data));
  EXPECT_EQ(Md5::ComputeFileHex(dir / "f.bin"), whole);
  Md5 chunked;
  // 65521 is odd and so no multiple of 64: chunks end inside a block and Update has to carry the
  // rest over. substr shortens the last chunk.
  for (size_t off = 0; off < data.size(); off += 65521)
    chunked.Update(std::string_view(data).substr(off, 65521));
  EXPECT_EQ(chunked.FinalHex(), whole);
  EXPECT_THROW(Md5::ComputeFileHex(dir / "none"), FileNotFoundException);
}

TEST(LogTest, FileSinkEscapesAndCaptureKeepsRawText) {
  testing_support::TempDir dir;
  auto file = std::make_shared<FileLogSink>(dir / "log.txt");
  ScopedLogCapture capture;
  Log::AddSink(file);
  Log::Info("AOT start !");
  Log::Warning("two\nlines\tand \\ slash\r");
  Log::Error("[AAMgr] 资源下载发生错误");
  // The sink leaves the log and the test drops its own reference before the file is read, so that
  // it can be closed first.
  Log::RemoveSink(file);
  file.reset();
  // A tab separates level and message and a newline ends an entry, so both are escaped inside
  // messages, as is the backslash that marks an escape.
  EXPECT_EQ(File::ReadAllText(dir / "log.txt"),
            "info\tAOT start !\n"
            "warning\ttwo\\nlines\\tand \\\\ slash\\r\n"
            "error\t[AAMgr] 资源下载发生错误\n");
  auto entries = capture->Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].message, "two\nlines\tand \\ slash\r");
  EXPECT_EQ(entries[1].level, LogLevel::Warning);
}
