// The invariants of the boot road over a device's persistent data folder, checked by comparing the
// folder (and what lies beside it) before and after a run:
//   1. the new version id only with the new version configuration and every file it lists
//      installed with its MD5;
//   2. every MD5-listed file in "uasset/aa" matches the old or the new configuration (a file
//      listed without an MD5 is held to the one its bytes have on the server);
//   3. the old id until the installation has finished (with 1: an id is old or complete);
//   and a download's partial file nowhere but in the temporary folder "uasset/aatemp";
//   4. nothing created, changed or deleted outside the content folders, the version id, the
//      played-video marker and the shader version (and their fixed-name temporary files); sentinel
//      files in the data folder, in "vd" and beside the data folder prove it;
//   7. no secret in any output.
// Each check returns the breaks it found as lines ("" breaks: none).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Json.h"

namespace reliability {

// Every file (with its MD5) and folder under a root, by path relative to it.
struct FolderSnapshot {
  struct Entry {
    bool folder = false;
    std::string md5;
    std::int64_t size = 0;
    bool operator==(const Entry&) const = default;
  };
  std::map<std::string, Entry> entries;

  static FolderSnapshot Take(const std::string& root);
  const Entry* Find(const std::string& rel) const;
};

// One content version as the device should end up with it.
struct ContentState {
  std::string id;          // "100"
  std::string configText;  // the version configuration's bytes
  engine::Json config;     // parsed
  // By path under "uasset": the MD5 of each file the configuration lists without one.
  std::map<std::string, std::string> unlistedMd5;
  static ContentState From(const std::string& id, const std::string& configText);
};

class InvariantChecker {
 public:
  // `parent` holds the device's data folder `dataName` and the sentinel beside it.
  InvariantChecker(std::string parent, std::string dataName, ContentState before,
                   ContentState after);

  const std::string& DataFolder() const { return m_Data; }
  // Writes the sentinels: in the data folder, in its "vd" folder and beside the data folder.
  void PlaceSentinels() const;
  FolderSnapshot Snapshot() const { return FolderSnapshot::Take(m_Parent); }

  // Invariants 1 to 3 and the partial files' place, on the data folder as it is now.
  std::vector<std::string> CheckContent() const;
  // Invariant 4 between two snapshots of the parent folder.
  std::vector<std::string> CheckUntouched(const FolderSnapshot& before,
                                          const FolderSnapshot& after) const;
  // All of them; `expectId` (when set) is the id the run must have left.
  std::vector<std::string> CheckAll(const FolderSnapshot& before,
                                    const std::optional<std::string>& expectId = {}) const;
  std::string InstalledId() const;

  // Invariant 7: none of `secrets` in any of `outputs` (name, text).
  static std::vector<std::string> CheckNoSecret(
      const std::vector<std::string>& secrets,
      const std::vector<std::pair<std::string, std::string>>& outputs);

 private:
  std::string Installed(const std::string& rel) const;
  // (path under "uasset", MD5) of every MD5-listed file of a version, and of every file it lists
  // without an MD5 whose MD5 is known.
  static std::vector<std::pair<std::string, std::string>> ListedFiles(const ContentState& state);
  static bool Allowed(const std::string& rel);

  std::string m_Parent;
  std::string m_DataName;
  std::string m_Data;
  ContentState m_Before;
  ContentState m_After;
};

}  // namespace reliability
