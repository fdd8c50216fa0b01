/*
 * Turns request results and HTTP status codes into the fixed texts that callers log or compare.
 * ProtocolErrorText builds on the private ReasonPhrase table; the other functions stand alone.
 */
#include "engine/net/WebRequestResult.h"

namespace engine {

// The switch has no default, so compilers that check enum switches can warn when a new result
// lacks a name. The views point at string literals and stay valid for the whole run.
std::string_view WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress:
      return "InProgress";
    case WebRequestResult::Success:
      return "Success";
    case WebRequestResult::ConnectionError:
      return "ConnectionError";
    case WebRequestResult::ProtocolError:
      return "ProtocolError";
    case WebRequestResult::DataProcessingError:
      return "DataProcessingError";
  }
  // Reached only by a value outside the enumerators, such as a bad cast.
  return "Unknown";
}

namespace {

// Covers 4xx and 5xx codes only, because a status becomes a ProtocolError from 400 upwards.
std::string_view ReasonPhrase(long code) {
  switch (code) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 425:
      return "Too Early";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 511:
      return "Network Authentication Required";
    default:
      // An empty view tells ProtocolErrorText that the code has no phrase here.
      return {};
  }
}

}  // namespace

// For a limit of 1024 the text is "Body exceeds the limit of 1024 bytes".
std::string net_errors::BodyLimitText(std::size_t limit) {
  return "Body exceeds the limit of " + std::to_string(limit) + " bytes";
}

std::string ProtocolErrorText(long responseCode) {
  // The "HTTP/1.1" prefix is fixed text and does not reflect the protocol version the server
  // spoke.
  std::string text = "HTTP/1.1 " + std::to_string(responseCode);
  std::string_view reason = ReasonPhrase(responseCode);
  // The space is added only together with a phrase: 503 gives "HTTP/1.1 503 Service Unavailable",
  // while 499 gives "HTTP/1.1 499" with no trailing space.
  if (!reason.empty()) {
    text += ' ';
    text += reason;
  }
  return text;
}

}  // namespace engine
