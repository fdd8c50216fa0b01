// The content-addressing layer's downloads through the engine's HTTP client: each URL is streamed
// into its destination file (never held whole), with no time-out of its own.
#pragma once

#include <map>
#include <memory>

#include "engine/assets/ContentDownloader.h"

namespace engine {

class WebRequest;

class WebContentDownloader final : public ContentDownloader,
                                   public std::enable_shared_from_this<WebContentDownloader> {
 public:
  void Download(const std::string& url, const std::string& destinationPath, Done done) override;
  size_t InFlight() const { return m_Requests.size(); }

 private:
  std::map<WebRequest*, std::unique_ptr<WebRequest>> m_Requests;
};

}  // namespace engine
