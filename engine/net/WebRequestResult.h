// The outcome of a web request, as the platform reports it, and the client's error texts. The
// texts are stable (the system logs them and tests compare them); docs/ENGINE.md lists them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class WebRequestResult {
  InProgress,
  Success,
  ConnectionError,      // no connection, time-out, abort, a transfer cut short, a redirect loop
  ProtocolError,        // the final response's status is 400 or above
  DataProcessingError,  // the download handler refused a chunk or threw
};

// "InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError".
std::string_view WebRequestResultName(WebRequestResult result);

namespace net_errors {
// ConnectionError
inline constexpr std::string_view kRequestAborted = "Request aborted";
inline constexpr std::string_view kRequestTimeout = "Request timeout";
inline constexpr std::string_view kMalformedUrl = "Malformed URL";
inline constexpr std::string_view kUnsupportedProtocol = "Unsupported protocol";
inline constexpr std::string_view kCannotResolve = "Cannot resolve destination host";
inline constexpr std::string_view kCannotConnect = "Cannot connect to destination host";
inline constexpr std::string_view kRedirectLimit = "Redirect limit exceeded";
inline constexpr std::string_view kSslConnect = "Unable to complete SSL connection";
inline constexpr std::string_view kSslCertificate = "Server certificate verification failed";
inline constexpr std::string_view kTruncatedBody = "Transfer closed before the body was complete";
inline constexpr std::string_view kReceiveFailed = "Connection lost while receiving data";
inline constexpr std::string_view kSendFailed = "Connection lost while sending the request";
inline constexpr std::string_view kEmptyReply = "Empty reply from server";
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kFileRead = "Cannot read file";
// Prefix of any other transport failure, followed by the transport's own description.
inline constexpr std::string_view kNetworkErrorPrefix = "Network error: ";
// DataProcessingError
inline constexpr std::string_view kHandlerStopped = "Download handler stopped the transfer";
// Followed by the exception's full text ("<type>: <message>").
inline constexpr std::string_view kHandlerFailedPrefix = "Download handler failed: ";
// The in-memory receiver's refusal of a body past its limit: "Body exceeds the limit of <limit>
// bytes".
std::string BodyLimitText(std::size_t limit);
}  // namespace net_errors

// The ProtocolError text of a status: "HTTP/1.1 404 Not Found" ("HTTP/1.1 <code>" for a status
// without a standard reason phrase).
std::string ProtocolErrorText(long responseCode);

}  // namespace engine
