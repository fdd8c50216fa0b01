#include <gtest/gtest.h>

#include "engine/async/PipelinedFileWriter.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Md5.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class PipelinedFileWriterTest : public testing_support::EngineTest {
 protected:
  PipelinedFileWriter::Outcome Finish(PipelinedFileWriter& writer) {
    Task<PipelinedFileWriter::Outcome> task = writer.Finish();
    EXPECT_TRUE(WaitUntil([&] { return task.IsCompleted(); }));
    return task.Result();
  }
};

}  // namespace

TEST_F(PipelinedFileWriterTest, WritesAndHashesEveryChunkInOrder) {
  // Chunks of uneven sizes across many blocks, more than the workers may run behind.
  std::string data(PipelinedFileWriter::kMaxQueued * 3 + 12345, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 7);
  for (bool hash : {true, false}) {
    SCOPED_TRACE(hash);
    std::string path = DataPath() + "/f.bin";
    PipelinedFileWriter writer(std::make_shared<FileStream>(FileStream::CreateForWriting(path)),
                               hash);
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    for (size_t off = 0, step = 1; off < bytes.size(); off += step, step = step * 3 % 70001 + 1)
      writer.Write(bytes.subspan(off, std::min(step, bytes.size() - off)));
    PipelinedFileWriter::Outcome outcome = Finish(writer);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.length, static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(File::ReadAllText(path), data);
    if (hash)
      EXPECT_EQ(outcome.md5, Md5::ComputeHex(std::string_view(data)));
    else
      EXPECT_FALSE(outcome.md5);
  }
  // Nothing written: an empty file.
  PipelinedFileWriter empty(
      std::make_shared<FileStream>(FileStream::CreateForWriting(DataPath() + "/e.bin")), true);
  EXPECT_EQ(Finish(empty).md5, Md5::ComputeHex(std::string_view("")));
  EXPECT_EQ(File::Length(DataPath() + "/e.bin"), 0);
}

TEST_F(PipelinedFileWriterTest, AFailedWriteIsThrownByTheNextWriteAndCarriedByTheOutcome) {
  // Every write to /dev/full fails with "no space left".
  PipelinedFileWriter writer(
      std::make_shared<FileStream>(FileStream::CreateForWriting("/dev/full")), true);
  std::vector<std::uint8_t> block(PipelinedFileWriter::kBlockSize, 7);
  writer.Write(block);
  bool thrown = false;
  // Not a wait bounded by a count: past kMaxQueued bytes a write waits for the worker, so the
  // failure reaches one of the first few writes however late the worker runs.
  for (int i = 0; i < 1000 && !thrown; ++i) {
    try {
      writer.Write(block);
    } catch (const IOException& e) {
      thrown = true;
      EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(thrown);
  PipelinedFileWriter::Outcome outcome = Finish(writer);
  ASSERT_TRUE(outcome.error);
  EXPECT_THROW(std::rethrow_exception(outcome.error), IOException);
  EXPECT_FALSE(outcome.md5);
}
