// The chunk receiver of a streamed download: hands the content length, each chunk and the
// completion to callbacks, with the name it was given (the remote URL). It never stops a transfer.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/net/DownloadHandler.h"

class AADownloader : public engine::DownloadHandlerScript {
 public:
  explicit AADownloader(std::string name) : m_name(std::move(name)) {}

  std::string m_name;
  std::function<void(int contentLength)> OnReceiveContentLength;
  std::function<void(std::span<const std::uint8_t> data, int length, const std::string& name)>
      OnReceiveData;
  std::function<void(const std::string& name)> OnCompleteContent;

 protected:
  bool ReceiveData(std::span<const std::uint8_t> data, int dataLength) override {
    if (OnReceiveData) OnReceiveData(data, dataLength, m_name);
    return true;
  }
  void ReceiveContentLength(int contentLength) override {
    if (OnReceiveContentLength) OnReceiveContentLength(contentLength);
  }
  void CompleteContent() override {
    if (OnCompleteContent) OnCompleteContent(m_name);
  }
};
