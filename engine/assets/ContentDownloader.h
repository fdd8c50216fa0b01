// The seam through which the content-addressing layer fetches http(s) content: a bundle (or a
// catalog or settings file) whose id the transform turned into a URL. The layer owns the download
// cache and names the file; the downloader only moves bytes, and the layer checks them (MD5 from
// the catalog) before it keeps the file. Without a downloader, an http(s) id fails its load with a
// clear error.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct ContentDownloadResult {
  bool success = false;
  std::string error;  // why it failed (status, time-out, connection)
};

class ContentDownloader {
 public:
  using Done = std::function<void(const ContentDownloadResult&)>;
  virtual ~ContentDownloader() = default;

  // Fetches `url` into `destinationPath` (its folder exists; a file there may be overwritten).
  // `done` runs exactly once, on the main thread, possibly inside this call.
  virtual void Download(const std::string& url, const std::string& destinationPath, Done done) = 0;
};

}  // namespace engine
