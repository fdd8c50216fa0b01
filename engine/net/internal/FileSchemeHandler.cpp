/*
 * Serves file URLs from the local disk, in slices, on the thread that calls Poll. Start opens and
 * checks the file but does not call the sink: a failure there is stored in the transfer and
 * delivered by a later Poll, so the caller already holds its Transfer. The handler keeps plain
 * pointers to transfers that the callers own, and each transfer takes itself off that list when
 * destroyed. Poll shares one byte budget and one read buffer among them.
 */
#include "engine/net/internal/FileSchemeHandler.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/core/Assert.h"

namespace engine::internal {

class FileTransfer final : public Transfer {
 public:
  FileTransfer(FileSchemeHandler& owner, TransferSink& sink) : m_Owner(owner), m_Sink(sink) {}
  // Destroying a transfer also cancels it: the descriptor is closed, if one was opened, and Poll
  // no longer finds the pointer. This reaches into the owner, so the handler must outlive its
  // transfers.
  ~FileTransfer() override {
    if (m_Fd >= 0) ::close(m_Fd);
    std::erase(m_Owner.m_Transfers, this);
  }

  void FailAtStart(std::string_view error) {
    m_StartFailure = TransferOutcome::Failed(WebRequestResult::ConnectionError, std::string(error));
  }

  FileSchemeHandler& m_Owner;
  TransferSink& m_Sink;
  int m_Fd = -1;
  // Stays -1, meaning unknown, until fstat has succeeded.
  std::int64_t m_Size = -1;
  bool m_Responded = false;
  bool m_Done = false;
  TransferOutcome m_StartFailure = TransferOutcome::Completed();
};

FileSchemeHandler::FileSchemeHandler() : m_Buffer(kSliceSize) {}

FileSchemeHandler::~FileSchemeHandler() {
  ENGINE_ASSERT(m_Transfers.empty(), "every transfer ends before its handler");
}

bool FileSchemeHandler::PathOf(const std::string& url, std::string* path) {
  constexpr std::string_view kPrefix = "file://";
  constexpr std::string_view kLocalhost = "localhost/";
  if (url.size() < kPrefix.size() || strncasecmp(url.c_str(), kPrefix.data(), kPrefix.size()) != 0)
    return false;
  std::string_view rest = std::string_view(url).substr(kPrefix.size());
  if (rest.size() >= kLocalhost.size() &&
      strncasecmp(rest.data(), kLocalhost.data(), kLocalhost.size()) == 0)
    rest.remove_prefix(kLocalhost.size() - 1);
  if (rest.empty() || rest.front() != '/') return false;
  path->assign(rest);
  return true;
}

std::unique_ptr<Transfer> FileSchemeHandler::Start(const TransferRequest& request,
                                                   TransferSink& sink) {
  auto transfer = std::make_unique<FileTransfer>(*this, sink);
  m_Transfers.push_back(transfer.get());
  std::string path;
  if (!PathOf(request.url, &path)) {
    transfer->FailAtStart(net_errors::kMalformedUrl);
    return transfer;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    transfer->FailAtStart(errno == ENOENT || errno == ENOTDIR ? net_errors::kFileNotFound
                                                              : net_errors::kFileRead);
    return transfer;
  }
  // From here the transfer owns the descriptor, so the early return below closes it through the
  // destructor.
  transfer->m_Fd = fd;
  struct stat st {};
  // A directory can be opened read-only, so the file type has to be checked as well.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    transfer->FailAtStart(net_errors::kFileRead);
    return transfer;
  }
  transfer->m_Size = st.st_size;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return transfer;
}

bool FileSchemeHandler::Poll() {
  size_t count = m_Transfers.size();
  if (count == 0) return false;
  bool busy = false;
  size_t budget = kPollBudget;
  // Transfers started by a handler's callback join at the end and wait for the next poll.
  for (size_t i = 0; i < count; ++i) {
    FileTransfer* t = m_Transfers[(m_Next + i) % count];
    if (t->m_Done) continue;
    // Stands before the budget check, so a failed start is reported even when earlier transfers
    // have used up the poll.
    if (!t->m_StartFailure.completed) {
      t->m_Done = true;
      t->m_Sink.OnFinished(t->m_StartFailure);
      continue;
    }
    if (budget == 0) {
      busy = true;
      continue;
    }
    budget -= Step(*t, budget);
    busy |= !t->m_Done;
  }
  // Moves the first place on by one, so a large file that eats the whole budget cannot go first
  // every time: three transfers run 0, 1, 2, then 1, 2, 0.
  m_Next = (m_Next + 1) % count;
  return busy;
}

// The end is noticed only by a read that returns 0. A 600 KiB file takes reads of 256, 256 and 88
// KiB and then the empty one; a file of exactly 1 MiB spends a full budget first and finishes in
// the next poll. The result never exceeds the budget, which Poll relies on when it subtracts.
size_t FileSchemeHandler::Step(FileTransfer& t, size_t budget) {
  if (!t.m_Responded) {
    t.m_Responded = true;
    t.m_Sink.OnResponse(200, t.m_Size);
  }
  size_t used = 0;
  while (used < budget) {
    size_t want = std::min(m_Buffer.size(), budget - used);
    ssize_t n = ::read(t.m_Fd, m_Buffer.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      t.m_Done = true;
      t.m_Sink.OnFinished(TransferOutcome::Failed(WebRequestResult::ConnectionError,
                                                  std::string(net_errors::kFileRead)));
      break;
    }
    if (n == 0) {
      t.m_Done = true;
      t.m_Sink.OnFinished(TransferOutcome::Completed());
      break;
    }
    used += static_cast<size_t>(n);
    if (!t.m_Sink.OnData(std::span(m_Buffer.data(), static_cast<size_t>(n)))) {
      // The sink has refused more data, so the transfer ends without an OnFinished call.
      t.m_Done = true;
      break;
    }
  }
  return used;
}

}  // namespace engine::internal
