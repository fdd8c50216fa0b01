// A file written from a stream of chunks on the engine's workers, hashed with MD5 on the way when
// asked, so the thread that receives the chunks only copies them (a download on the main thread):
// Write gathers the bytes into blocks and each full block is written (and hashed) on a worker, in
// order, one worker at a time per file. Finish writes what is left, closes the file and completes
// its task on a worker.
//
// A write that fails (a full disk, a size limit) is kept: later blocks are dropped, the next Write
// throws it, and Finish's outcome carries it. The workers run behind by at most kMaxQueued bytes;
// a Write that would go past that waits for them (only a stalled disk gets there).
//
// Write and Finish are called from one thread at a time. The workers hold the writer's state, so
// the object may go away while they still write (the outcome is then dropped). Once the engine
// shuts down (its workers are gone) the blocks are written on the calling thread: a file finished
// then is whole when Finish returns, and its task is already complete.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/FileStream.h"

namespace engine {

namespace internal {
struct PipelinedFileWriterState;
}

class PipelinedFileWriter {
 public:
  // Bytes per block handed to a worker: large enough that a hand-over costs little beside the
  // writing and hashing.
  static constexpr size_t kBlockSize = 512 * 1024;
  static constexpr size_t kMaxQueued = 8 * kBlockSize;

  struct Outcome {
    std::int64_t length = 0;         // bytes written
    std::optional<std::string> md5;  // the MD5 text form of the bytes, when asked for
    std::exception_ptr error;        // the first write's or the close's failure
  };

  // Takes the open file; `hash` computes the MD5 of what is written.
  PipelinedFileWriter(std::shared_ptr<FileStream> file, bool hash);
  ~PipelinedFileWriter();
  PipelinedFileWriter(const PipelinedFileWriter&) = delete;
  PipelinedFileWriter& operator=(const PipelinedFileWriter&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // Nothing may be written afterwards.
  Task<Outcome> Finish();
  bool Finished() const { return m_Finished; }

 private:
  // Queues the block; `refill` takes a new block to write into.
  void Submit(bool refill);

  std::shared_ptr<internal::PipelinedFileWriterState> m_State;
  std::vector<std::uint8_t> m_Block;
  bool m_Finished = false;
};

}  // namespace engine
