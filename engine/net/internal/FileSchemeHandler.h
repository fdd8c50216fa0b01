// file:// URLs: "file://" followed by an absolute path ("file:///data/x.json", or with the host
// "localhost"), taken as written (no percent-decoding, as the system builds these URLs from raw
// paths). The file is read in slices on each poll, a bounded amount per poll, so a large file
// streams while frames go on. Status 200 and the file's size as the content length.
// Not for use outside engine/net.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/SchemeHandler.h"

namespace engine::internal {

class FileTransfer;

class FileSchemeHandler final : public SchemeHandler {
 public:
  static constexpr size_t kSliceSize = 256 * 1024;
  // Bytes read per poll over all transfers (about a millisecond from the page cache).
  static constexpr size_t kPollBudget = 1024 * 1024;

  FileSchemeHandler();
  ~FileSchemeHandler() override;

  // The path of a file URL; false when the URL is not one this handler serves.
  static bool PathOf(const std::string& url, std::string* path);

  std::unique_ptr<Transfer> Start(const TransferRequest& request, TransferSink& sink) override;
  bool Poll() override;

 private:
  friend class FileTransfer;
  // Moves one transfer on by up to `budget` bytes; returns the bytes read.
  size_t Step(FileTransfer& transfer, size_t budget);

  std::vector<FileTransfer*> m_Transfers;
  std::vector<std::uint8_t> m_Buffer;
  size_t m_Next = 0;  // round-robin start
};

}  // namespace engine::internal
