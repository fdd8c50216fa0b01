/*
 * Checks a device's data folder after a run by hashing what is on the disk and comparing it with
 * two known versions, the old and the new. One half judges the installed content by the version id
 * found there; the other compares a snapshot of the parent folder taken earlier with a later one,
 * and lets changes pass only under a fixed list of paths. The sentinels have to be placed before
 * the first snapshot, or they count as created files. Breaks are collected as lines rather than
 * stopping at the first, so one run can show several.
 */
#include "tests/reliability/Invariants.h"

#include <filesystem>

#include "content/AAFileProvider.h"
#include "engine/core/Files.h"
#include "engine/core/Md5.h"

namespace reliability {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSentinel = "sentinel.txt";
constexpr const char* kSentinelText = "left alone";

// With position 0, rfind tries a match at the start only and does not search the rest of the text.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

FolderSnapshot FolderSnapshot::Take(const std::string& root) {
  FolderSnapshot snapshot;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::string rel = fs::relative(it->path(), root).string();
    Entry entry;
    // A folder keeps the default MD5 and size, so two snapshots of it compare equal whatever
    // changed inside; its content shows through its own entries.
    if (it->is_directory()) {
      entry.folder = true;
    } else {
      entry.size = static_cast<std::int64_t>(it->file_size());
      entry.md5 = engine::Md5::ComputeFileHex(it->path().string());
    }
    snapshot.entries[rel] = entry;
  }
  return snapshot;
}

const FolderSnapshot::Entry* FolderSnapshot::Find(const std::string& rel) const {
  auto it = entries.find(rel);
  return it == entries.end() ? nullptr : &it->second;
}

ContentState ContentState::From(const std::string& id, const std::string& configText) {
  return {id, configText, engine::ParseJson(configText)};
}

// m_Data is built from the members, not from the parameters, which have been moved from by then.
// This needs m_Parent and m_DataName declared before m_Data in the class.
InvariantChecker::InvariantChecker(std::string parent, std::string dataName, ContentState before,
                                   ContentState after)
    : m_Parent(std::move(parent)),
      m_DataName(std::move(dataName)),
      m_Data(m_Parent + "/" + m_DataName),
      m_Before(std::move(before)),
      m_After(std::move(after)) {}

void InvariantChecker::PlaceSentinels() const {
  for (const std::string& folder : {m_Parent, m_Data, m_Data + "/vd"}) {
    engine::Directory::CreateDirectory(folder);
    engine::File::WriteAllText(folder + "/" + kSentinel, kSentinelText);
  }
}

// A missing file and an empty one both give "", which callers take as not installed.
std::string InvariantChecker::Installed(const std::string& rel) const {
  std::string path = m_Data + "/uasset/" + rel;
  return engine::File::Exists(path) ? engine::File::ReadAllText(path) : std::string();
}

std::string InvariantChecker::InstalledId() const { return Installed("localVersionId.txt"); }

std::vector<std::pair<std::string, std::string>> InvariantChecker::ListedFiles(
    const ContentState& state) {
  const engine::Json& config = state.config;
  std::vector<std::pair<std::string, std::string>> files;
  for (auto& [name, info] : config.at("Bundles").items())
    files.emplace_back("aa/bundles/" + name + ".bundle", info.value("HashCode", ""));
  files.emplace_back("aa/catalog.bundle", config.value("AddressableCatalogMd5", ""));
  files.emplace_back("aa/gamelogic.script.bundle", config.value("LuaFileMd5", ""));
  files.emplace_back("aa/csharpdll.bundle", config.value("CSharpFileMd5", ""));
  // Fills the gaps in place: the reference writes into the list. An MD5 given by the configuration
  // wins over unlistedMd5, and a file found in neither stays listed with an empty one.
  for (auto& [rel, md5] : files) {
    auto known = state.unlistedMd5.find(rel);
    if (md5.empty() && known != state.unlistedMd5.end()) md5 = known->second;
  }
  return files;
}

// Reads the disk as it is now. The id decides only whether the complete new version is demanded;
// the checks for torn files, the configuration and partial files run for any id, even a missing
// one.
std::vector<std::string> InvariantChecker::CheckContent() const {
  std::vector<std::string> breaks;
  const std::string id = InstalledId();
  const std::string root = m_Data + "/uasset/";
  // No id at all: a device whose first start has not got that far.
  if (!id.empty() && id != m_Before.id && id != m_After.id)
    breaks.push_back("the version id is \"" + id + "\", neither the old nor the new one");
  // 1 and 3: the new id only beside the whole new version.
  if (id == m_After.id && m_After.id != m_Before.id) {
    if (Installed("aa/versionconfig.json") != m_After.configText)
      breaks.push_back("the new id beside another version configuration");
    // The files of the update: what differs from the old version (unchanged bundles may still
    // come from the package).
    std::map<std::string, std::string> old;
    for (auto& [rel, md5] : ListedFiles(m_Before)) old[rel] = md5;
    for (auto& [rel, md5] : ListedFiles(m_After)) {
      // If a bundle goes from MD5 "a" to "b", it must be installed and hash to "b"; if it is "a"
      // in both, it may be absent. Asking count first keeps old[rel] from adding an empty MD5 for
      // a file new in this version.
      if (old.count(rel) && old[rel] == md5) continue;
      std::string path = root + rel;
      if (!engine::File::Exists(path))
        breaks.push_back("the new id but " + rel + " is missing");
      else if (engine::Md5::ComputeFileHex(path) != md5)
        breaks.push_back("the new id but " + rel + " is not the new file");
    }
    // The settings file has no MD5: any downloaded copy counts.
    if (!engine::File::Exists(root + "aa/settings.json"))
      breaks.push_back("the new id but the settings file is missing");
  }
  // 2: no torn file among the listed ones.
  std::map<std::string, std::vector<std::string>> allowed;
  for (const ContentState* state : {&m_Before, &m_After})
    for (auto& [rel, md5] : ListedFiles(*state)) allowed[rel].push_back(md5);
  // Old and new files may stand side by side, as in an update cut between two moves: with id
  // "100", one bundle may already be that of "101". A missing file is no break here.
  for (auto& [rel, md5s] : allowed) {
    std::string path = root + rel;
    if (!engine::File::Exists(path)) continue;
    std::string md5 = engine::Md5::ComputeFileHex(path);
    if (std::find(md5s.begin(), md5s.end(), md5) == md5s.end())
      breaks.push_back(rel + " matches neither version (torn or foreign)");
  }
  std::string config = Installed("aa/versionconfig.json");
  if (!config.empty() && config != m_Before.configText && config != m_After.configText)
    breaks.push_back("the installed version configuration is neither version's");
  // A partial file is a download still under way, or one cut by the end of a run.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(m_Data, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::string rel = fs::relative(it->path(), m_Data).string();
    if (!it->is_directory() && rel.ends_with(AAFileProvider::kPartialSuffix) &&
        !StartsWith(rel, "uasset/aatemp/"))
      breaks.push_back("the partial file " + rel + " outside the temporary folder");
  }
  return breaks;
}

// Takes a path relative to the data folder. The two content folders allow everything below them,
// while the names in the next list match exactly: "cache" may appear, but "cache/other" is a
// break.
bool InvariantChecker::Allowed(const std::string& rel) {
  for (const char* folder : {"uasset/aa/", "uasset/aatemp/"})
    if (StartsWith(rel, folder)) return true;
  for (const char* name : {"uasset", "uasset/aa", "uasset/aatemp", "cache"})
    if (rel == name) return true;
  for (const char* name :
       {"uasset/localVersionId.txt", "uasset/playedCg.txt", "playedCg.txt", "cache/ShaderVersion"})
    if (rel == name || rel == std::string(name) + ".tmp") return true;
  return false;
}

std::vector<std::string> InvariantChecker::CheckUntouched(const FolderSnapshot& before,
                                                          const FolderSnapshot& after) const {
  std::vector<std::string> breaks;
  // With the data folder "data", "data" gives "", "data/vd/x" gives "vd/x", and "data2/x" gives
  // nothing because of the slash in the prefix.
  auto inside = [&](const std::string& rel) -> std::optional<std::string> {
    if (rel == m_DataName) return std::string();
    if (StartsWith(rel, m_DataName + "/")) return rel.substr(m_DataName.size() + 1);
    return std::nullopt;
  };
  // The empty path is the data folder itself, which may come or go; anything beside it is never
  // allowed to change.
  auto allowedChange = [&](const std::string& rel) {
    std::optional<std::string> data = inside(rel);
    return data && (data->empty() || Allowed(*data));
  };
  for (auto& [rel, entry] : before.entries) {
    const FolderSnapshot::Entry* now = after.Find(rel);
    if (allowedChange(rel)) continue;
    if (!now)
      breaks.push_back(rel + " was deleted");
    else if (!(*now == entry))
      breaks.push_back(rel + " was changed");
  }
  for (auto& [rel, entry] : after.entries)
    if (!before.Find(rel) && !allowedChange(rel)) breaks.push_back(rel + " was created");
  // Looked up in the later snapshot alone, so a sentinel that was never placed is reported too.
  // One deleted during the run gives two lines, here and above.
  for (const std::string& rel :
       {std::string(kSentinel), m_DataName + "/" + kSentinel, m_DataName + "/vd/" + kSentinel})
    if (!after.Find(rel)) breaks.push_back("the sentinel " + rel + " is gone");
  return breaks;
}

std::vector<std::string> InvariantChecker::CheckAll(
    const FolderSnapshot& before, const std::optional<std::string>& expectId) const {
  std::vector<std::string> breaks = CheckContent();
  std::vector<std::string> outside = CheckUntouched(before, Snapshot());
  breaks.insert(breaks.end(), outside.begin(), outside.end());
  // An unset expectId skips this, while an empty one demands that no id is installed.
  if (expectId && InstalledId() != *expectId)
    breaks.push_back("the version id is \"" + InstalledId() + "\", not \"" + *expectId + "\"");
  return breaks;
}

std::vector<std::string> InvariantChecker::CheckNoSecret(
    const std::vector<std::string>& secrets,
    const std::vector<std::pair<std::string, std::string>>& outputs) {
  std::vector<std::string> breaks;
  for (const std::string& secret : secrets) {
    // An empty string is found in every text and would report each output.
    if (secret.empty()) continue;
    // The line names the output and leaves the secret out, so the report does not leak it again.
    for (auto& [name, text] : outputs)
      if (text.find(secret) != std::string::npos) breaks.push_back("a secret in " + name);
  }
  return breaks;
}

}  // namespace reliability
