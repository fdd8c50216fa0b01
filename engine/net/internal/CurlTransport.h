// http and https over one libcurl multi handle. The multi handle keeps the connection cache and the
// DNS cache, so requests to a host reuse its open connections. Perform and every callback run in
// Poll on the main thread; Wait sleeps in curl_multi_poll and Wake (any thread) ends that sleep.
// Not for use outside engine/net.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <curl/curl.h>

#include "engine/net/SchemeHandler.h"

namespace engine::internal {

class CurlTransfer;

class CurlTransport final : public SchemeHandler {
 public:
  // Receive buffer per transfer: fewer, larger socket reads (libcurl still hands the body over in
  // pieces of at most 16 KiB).
  static constexpr long kReceiveBufferSize = 256 * 1024;
  // Body bytes handed to receivers per poll over all transfers. libcurl reads a socket for as long
  // as it has data (tens of MiB per call on loopback), so past this a transfer is paused until the
  // next poll, which keeps each poll, and so each frame, short.
  static constexpr size_t kPollBudget = 1024 * 1024;

  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  std::unique_ptr<Transfer> Start(const TransferRequest& request, TransferSink& sink) override;
  bool Poll() override;

  void Wait(std::chrono::nanoseconds limit);
  void Wake();
  void SetCertificateAuthorityFile(std::string path) { m_CaFile = std::move(path); }
  std::uint64_t ConnectionsOpened() const { return m_ConnectionsOpened; }

 private:
  friend class CurlTransfer;
  void Release(CurlTransfer* transfer);
  void Add(CurlTransfer* transfer);
  void Finish(CurlTransfer* transfer, CURLcode code);

  CURLM* m_Multi = nullptr;
  std::vector<CURL*> m_Spare;  // easy handles kept for reuse
  std::unordered_set<CurlTransfer*> m_Live;
  std::vector<CurlTransfer*> m_ToAdd;   // started inside a callback, added after perform
  std::vector<CurlTransfer*> m_Failed;  // could not start; reported in the next poll
  std::vector<CurlTransfer*> m_Paused;  // out of this poll's budget
  size_t m_Budget = kPollBudget;
  bool m_InPerform = false;
  std::string m_CaFile;
  std::uint64_t m_ConnectionsOpened = 0;
};

}  // namespace engine::internal
