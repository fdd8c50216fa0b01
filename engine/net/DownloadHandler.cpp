#include "engine/net/DownloadHandler.h"

#include <algorithm>

namespace engine {

namespace {
// A declared length only sizes the first allocation; an untrusted server cannot make it large.
constexpr int kMaxReserve = 64 << 20;
}  // namespace

std::string DownloadHandler::Text() const {
  auto data = Data();
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

bool DownloadHandler::ReceiveData(std::span<const std::uint8_t>, int) { return true; }
void DownloadHandler::ReceiveContentLength(int) {}
void DownloadHandler::CompleteContent() {}

bool DownloadHandlerBuffer::ReceiveData(std::span<const std::uint8_t> data, int) {
  m_Data.insert(m_Data.end(), data.begin(), data.end());
  return true;
}

void DownloadHandlerBuffer::ReceiveContentLength(int contentLength) {
  if (contentLength > 0) m_Data.reserve(static_cast<size_t>(std::min(contentLength, kMaxReserve)));
}

}  // namespace engine
