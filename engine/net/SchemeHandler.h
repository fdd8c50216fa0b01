// The narrow interface behind every web request: a scheme handler moves the bytes of one URL scheme
// ("http" and "https" over libcurl, "file", and whatever a facility registers, such as the
// application package's "jar") into a TransferSink. WebRequest, the time-out, the result and the
// completion event are the client's; a handler only starts transfers and drives them when polled.
//
// Everything here runs on the main thread. The client polls each handler from the frame loop
// (and while the loop waits between frames); a handler reports to a sink only inside its Poll.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/net/WebRequestResult.h"

namespace engine {

// What a handler is asked to fetch.
struct TransferRequest {
  std::string url;
  int redirectLimit = 32;
};

// How a transfer ended. `Completed`: the whole body of a response arrived (its status decides
// between Success and ProtocolError); otherwise the transfer failed with `result` and `error`.
struct TransferOutcome {
  bool completed = false;
  WebRequestResult result = WebRequestResult::ConnectionError;
  std::string error;

  static TransferOutcome Completed() { return {true, WebRequestResult::Success, {}}; }
  static TransferOutcome Failed(WebRequestResult result, std::string error) {
    return {false, result, std::move(error)};
  }
};

// The request side of a transfer.
class TransferSink {
 public:
  virtual ~TransferSink() = default;
  // The final response begins: its status (200 for schemes without one) and body length (-1 when
  // unknown). Before the first OnData; a later call is ignored.
  virtual void OnResponse(long responseCode, std::int64_t contentLength) = 0;
  // A piece of the body. False: stop at once and report nothing more (the request has failed or
  // was aborted meanwhile).
  virtual bool OnData(std::span<const std::uint8_t> chunk) = 0;
  // The end of the transfer; later calls are ignored.
  virtual void OnFinished(const TransferOutcome& outcome) = 0;
};

// One transfer in progress. Destroying it cancels it; the client never does that inside the
// handler's Poll.
class Transfer {
 public:
  virtual ~Transfer() = default;
};

class SchemeHandler {
 public:
  virtual ~SchemeHandler() = default;
  // Starts fetching `request.url` into `sink`, which outlives the returned transfer. A handler may
  // fail at once (a malformed URL); it then reports OnFinished in its next Poll, never inside
  // Start.
  virtual std::unique_ptr<Transfer> Start(const TransferRequest& request, TransferSink& sink) = 0;
  // Moves its transfers on without blocking. True when it has more work ready right away (a file
  // read in slices), so the frame loop polls again instead of sleeping.
  virtual bool Poll() = 0;
};

}  // namespace engine
