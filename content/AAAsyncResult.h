// Results of the asynchronous content-file steps. AAAsyncResult is the value record every step
// returns; AAAsycnResult the older reference type that two legacy operations still return.
#pragma once

#include <optional>
#include <string>

struct AAAsyncResult {
  bool Success = false;
  // The bytes came over the network in this call (false when a valid temporary copy was reused).
  bool Downloaded = false;
  std::string Error;
  // On success the file now in place; on failure the path or URL concerned.
  std::string FullPath;

  AAAsyncResult() = default;
  AAAsyncResult(bool success, std::string fullPath)
      : Success(success), Downloaded(true), FullPath(std::move(fullPath)) {}
  AAAsyncResult(bool success, bool downloaded, std::string fullPath)
      : Success(success), Downloaded(downloaded), FullPath(std::move(fullPath)) {}
  AAAsyncResult(bool success, std::string fullPath, std::string error)
      : Success(success),
        Downloaded(true),
        Error(std::move(error)),
        FullPath(std::move(fullPath)) {}
  AAAsyncResult(bool success, bool downloaded, std::string fullPath, std::string error)
      : Success(success),
        Downloaded(downloaded),
        Error(std::move(error)),
        FullPath(std::move(fullPath)) {}
};

class AAAsycnResult {
 public:
  AAAsycnResult(bool success, std::string fullPath)
      : m_Success(success), m_FullPath(std::move(fullPath)) {}
  bool Success() const { return m_Success; }
  // Null until SetError.
  const std::optional<std::string>& Error() const { return m_Error; }
  const std::string& FullPath() const { return m_FullPath; }
  void SetError(std::string error) { m_Error = std::move(error); }

 private:
  bool m_Success;
  std::optional<std::string> m_Error;
  std::string m_FullPath;
};
