#include "engine/async/PipelinedFileWriter.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WorkerPool.h"
#include "engine/core/Assert.h"
#include "engine/core/Md5.h"

namespace engine {

namespace internal {

struct PipelinedFileWriterState : std::enable_shared_from_this<PipelinedFileWriterState> {
  std::mutex mutex;
  std::condition_variable drained;  // a block was taken off the queue
  std::deque<std::vector<std::uint8_t>> pending;
  size_t queuedBytes = 0;
  std::vector<std::vector<std::uint8_t>> spare;  // written blocks, to be filled again
  bool draining = false;
  std::exception_ptr failure;
  std::optional<TaskCompletionSource<PipelinedFileWriter::Outcome>> finish;
  // The draining worker's only.
  std::shared_ptr<FileStream> file;
  std::optional<Md5> hasher;
  std::int64_t written = 0;

  // With the lock held: hands the queue to a worker unless one has it. Once the engine shuts
  // down its workers are gone (and code run by the objects it destroys may still write), so the
  // queue is written here, on the calling thread, and the lock is let go.
  void StartDrain(std::unique_lock<std::mutex>& lock) {
    if (draining) return;
    draining = true;
    if (WorkerPool* pool = WorkerPool::CurrentIfRunning()) {
      pool->Enqueue([self = shared_from_this()] { self->Drain(); });
      return;
    }
    lock.unlock();
    Drain();
  }

  void Drain() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (pending.empty()) {
        draining = false;
        if (finish) Complete(lock);
        return;
      }
      std::vector<std::uint8_t> block = std::move(pending.front());
      pending.pop_front();
      bool failed = failure != nullptr;
      lock.unlock();
      std::exception_ptr error;
      if (!failed) {
        try {
          file->Write(block);
          if (hasher) hasher->Update(block.data(), block.size());
          written += static_cast<std::int64_t>(block.size());
        } catch (...) {
          error = std::current_exception();
        }
      }
      size_t size = block.size();
      block.clear();
      lock.lock();
      if (error && !failure) failure = error;
      queuedBytes -= size;
      if (spare.size() < 2) spare.push_back(std::move(block));
      drained.notify_all();
    }
  }

  // Everything is written: close the file and complete Finish's task, outside the lock.
  void Complete(std::unique_lock<std::mutex>& lock) {
    TaskCompletionSource<PipelinedFileWriter::Outcome> source = *finish;
    finish.reset();
    std::exception_ptr error = failure;
    lock.unlock();
    try {
      file->Close();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
    PipelinedFileWriter::Outcome outcome;
    outcome.length = written;
    outcome.error = error;
    if (hasher && !error) outcome.md5 = hasher->FinalHex();
    source.SetResult(std::move(outcome));
  }
};

}  // namespace internal

PipelinedFileWriter::PipelinedFileWriter(std::shared_ptr<FileStream> file, bool hash)
    : m_State(std::make_shared<internal::PipelinedFileWriterState>()) {
  m_State->file = std::move(file);
  if (hash) m_State->hasher.emplace();
}

PipelinedFileWriter::~PipelinedFileWriter() = default;

void PipelinedFileWriter::Write(std::span<const std::uint8_t> bytes) {
  ENGINE_ASSERT(!m_Finished, "nothing is written to a finished writer");
  while (!bytes.empty()) {
    if (m_Block.capacity() == 0) m_Block.reserve(kBlockSize);
    size_t take = std::min(bytes.size(), kBlockSize - m_Block.size());
    m_Block.insert(m_Block.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (m_Block.size() == kBlockSize) Submit(true);
  }
}

void PipelinedFileWriter::Submit(bool refill) {
  std::unique_lock lock(m_State->mutex);
  if (m_State->failure) std::rethrow_exception(m_State->failure);
  m_State->drained.wait(lock, [&] {
    return m_State->queuedBytes + m_Block.size() <= kMaxQueued || m_State->failure;
  });
  m_State->queuedBytes += m_Block.size();
  m_State->pending.push_back(std::move(m_Block));
  m_Block = {};
  if (refill && !m_State->spare.empty()) {
    m_Block = std::move(m_State->spare.back());
    m_State->spare.pop_back();
  }
  m_State->StartDrain(lock);
}

Task<PipelinedFileWriter::Outcome> PipelinedFileWriter::Finish() {
  ENGINE_ASSERT(!m_Finished, "a writer finishes once");
  m_Finished = true;
  TaskCompletionSource<Outcome> source;
  {
    std::unique_lock lock(m_State->mutex);
    if (!m_Block.empty()) {
      m_State->queuedBytes += m_Block.size();
      m_State->pending.push_back(std::move(m_Block));
    }
    m_State->finish = source;
    m_State->StartDrain(lock);
  }
  // Taken once the drain has begun: during shutdown the file is written by now, and a task that
  // waited for that completion would be abandoned (nothing resumes then) rather than complete.
  return source.GetTask();
}

}  // namespace engine
