// Body receivers of a web request. The client calls a request's handler on the main thread, from
// the frame loop's poll: ReceiveContentLength once when the response's length is known (before the
// first chunk; not called when the length is unknown or does not fit 32 bits), ReceiveData for each
// chunk of the body (never empty), CompleteContent once when the whole body has arrived (also for
// a failure status, whose body is delivered too; never after a transport failure, a time-out or an
// abort).
//
// DownloadHandlerBuffer keeps the body in memory (the default receiver of WebRequest::Get), up to
// its limit: a body that passes it, by its declared length or by the bytes that arrive, fails the
// request at its first chunk past the limit (DataProcessingError, net_errors::BodyLimitText), so
// an answer without end never holds more than the limit.
// DownloadHandlerScript is the base of a scripted receiver: override the three calls; returning
// false from ReceiveData stops the transfer and fails the request (DataProcessingError; through
// StopTransfer with the handler's own error text), and so does an exception, which the request
// keeps (WebRequest::HandlerException).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace internal {
class RequestSink;
}

class DownloadHandler {
 public:
  DownloadHandler() = default;
  virtual ~DownloadHandler() = default;
  DownloadHandler(const DownloadHandler&) = delete;
  DownloadHandler& operator=(const DownloadHandler&) = delete;

  // The body received so far, for receivers that keep it; empty otherwise.
  virtual std::span<const std::uint8_t> Data() const { return {}; }
  // Data() as text (the bytes as they are, UTF-8 expected).
  std::string Text() const;
  // CompleteContent has run.
  bool IsDone() const { return m_Done; }

 protected:
  // `data` holds exactly `dataLength` bytes, valid only during the call.
  virtual bool ReceiveData(std::span<const std::uint8_t> data, int dataLength);
  virtual void ReceiveContentLength(int contentLength);
  virtual void CompleteContent();
  // For ReceiveData to return: stops the transfer and fails the request with `error` as its text
  // instead of net_errors::kHandlerStopped.
  bool StopTransfer(std::string error);

 private:
  friend class internal::RequestSink;
  bool m_Done = false;
  std::string m_StopError;
};

class DownloadHandlerBuffer : public DownloadHandler {
 public:
  // The most any in-memory body may hold unless its request says otherwise.
  static constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;

  explicit DownloadHandlerBuffer(std::size_t limit = kDefaultLimit) : m_Limit(limit) {}
  std::size_t Limit() const { return m_Limit; }
  std::span<const std::uint8_t> Data() const override { return m_Data; }
  // Hands the body over, leaving the handler empty.
  std::vector<std::uint8_t> TakeData() { return std::move(m_Data); }

 protected:
  bool ReceiveData(std::span<const std::uint8_t> data, int dataLength) override;
  void ReceiveContentLength(int contentLength) override;

 private:
  std::size_t m_Limit;
  bool m_DeclaredPastLimit = false;
  std::vector<std::uint8_t> m_Data;
};

class DownloadHandlerScript : public DownloadHandler {};

}  // namespace engine
