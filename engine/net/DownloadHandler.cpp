#include "engine/net/DownloadHandler.h"

#include <algorithm>

#include "engine/net/WebRequestResult.h"

namespace engine {

std::string DownloadHandler::Text() const {
  auto data = Data();
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

bool DownloadHandler::ReceiveData(std::span<const std::uint8_t>, int) { return true; }
void DownloadHandler::ReceiveContentLength(int) {}
void DownloadHandler::CompleteContent() {}

bool DownloadHandler::StopTransfer(std::string error) {
  m_StopError = std::move(error);
  return false;
}

bool DownloadHandlerBuffer::ReceiveData(std::span<const std::uint8_t> data, int) {
  if (m_DeclaredPastLimit || data.size() > m_Limit - m_Data.size())
    return StopTransfer(net_errors::BodyLimitText(m_Limit));
  // Grown here rather than by the vector, whose doubling could take twice the limit.
  const size_t needed = m_Data.size() + data.size();
  if (needed > m_Data.capacity())
    m_Data.reserve(std::min(std::max(needed, 2 * m_Data.capacity()), m_Limit));
  m_Data.insert(m_Data.end(), data.begin(), data.end());
  return true;
}

// A declared length only sizes the first allocation, never past the limit; one past the limit
// fails the body at its first chunk.
void DownloadHandlerBuffer::ReceiveContentLength(int contentLength) {
  if (contentLength <= 0) return;
  if (static_cast<size_t>(contentLength) > m_Limit) {
    m_DeclaredPastLimit = true;
    return;
  }
  m_Data.reserve(static_cast<size_t>(contentLength));
}

}  // namespace engine
