/*
 * Builds a package in memory as a map from entry path to bytes, then writes that map out as one
 * zip. The source tree fills the map first, the built content joins it, and the key overrides and
 * resource files then change it in place. Every step sees the result of the ones before it, so
 * their order decides which input wins. The output file is written last, so a bad request raises
 * its UsageError before the zip is written.
 */
#include "tools/PackageBuilder.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "content/AAAssetConfig.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Files.h"
#include "engine/core/Numbers.h"
#include "engine/core/ZipArchive.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentSource.h"
#include "tools/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace engine;

namespace tools {

namespace {

constexpr const char* kAssetConfigEntry = "resources/assetconfig.json";
// The content source folder inside a package source; built into the packaged copy under assets/.
constexpr const char* kContentFolder = "content";
const char* const kResourceExtensions[] = {".prefab.json", ".txt", ".json", ".bytes", ".png"};

// Keys are paths relative to the root with forward slashes on every platform, which is the form
// the later lookups use.
std::map<std::string, Bytes> ReadSourceTree(const std::string& root) {
  if (!fs::is_directory(root)) throw UsageError("the source folder '" + root + "' does not exist");
  std::map<std::string, Bytes> entries;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::string relative = fs::relative(item.path(), root).generic_string();
    // Only the start of the relative path is tested: ".cache/x" is skipped, while "assets/.keep"
    // is packaged.
    if (relative.empty() || relative.front() == '.') continue;
    // These files are inputs of the content build; BuildPackage adds what is built from them
    // instead.
    if (relative.rfind(std::string(kContentFolder) + "/", 0) == 0) continue;
    entries[relative] = File::ReadAllBytes(item.path().string());
  }
  if (!entries.count("app.json"))
    throw UsageError("the source folder '" + root + "' has no app.json");
  return entries;
}

// The type comes from the key's value in a default-constructed AAAssetConfig, not from the text or
// from the package's own configuration. A key must be a known field and also appear in the written
// defaults, or it is refused.
Json TypedValue(const std::string& key, const std::string& value) {
  static const Json defaults = WriteRecord(AAAssetConfig{});
  if (!FieldsOf<AAAssetConfig>().Info(key) || !defaults.contains(key))
    throw UsageError("--set: '" + key + "' is not an asset-configuration key");
  const Json& model = defaults[key];
  if (model.is_boolean()) {
    if (value == "true") return true;
    if (value == "false") return false;
    throw UsageError("--set " + key + ": expected true or false");
  }
  if (model.is_number_integer()) {
    std::optional<int> n = ParseInt32(value);
    if (!n) throw UsageError("--set " + key + ": expected a decimal integer");
    return *n;
  }
  if (model.is_array()) {
    Json list = Json::array();
    size_t start = 0;
    // The condition allows start to equal the size, so a trailing comma yields a last empty item:
    // for "a," the second pass starts at 2, finds no comma and adds "". An empty value skips the
    // loop and gives an empty list.
    while (start <= value.size() && !value.empty()) {
      size_t comma = value.find(',', start);
      list.push_back(
          value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return list;
  }
  return value;  // text fields, including the secret (no default of its own)
}

// Keys that are not named keep their packaged values, a package without the file starts from an
// empty object, and a key given twice takes its last value.
void ApplySets(std::map<std::string, Bytes>& entries,
               const std::vector<std::pair<std::string, std::string>>& sets) {
  // With nothing to set, the packaged file keeps its exact bytes instead of being parsed and
  // written again.
  if (sets.empty()) return;
  Json config = Json::object();
  if (auto it = entries.find(kAssetConfigEntry); it != entries.end())
    config = ParseJson(
        std::string_view(reinterpret_cast<const char*>(it->second.data()), it->second.size()));
  for (auto& [key, value] : sets) config[key] = TypedValue(key, value);
  std::string text = DumpJson(config, 2);
  entries[kAssetConfigEntry] = Bytes(text.begin(), text.end());
}

// An existing entry keeps its own extension whatever the file is called: with "resources/logo.png"
// packaged, the name "logo" and the file "new.txt" replace the bytes of "resources/logo.png". The
// first match in the order of kResourceExtensions is the one replaced.
void ApplyResources(std::map<std::string, Bytes>& entries,
                    const std::vector<std::pair<std::string, std::string>>& resources) {
  for (auto& [name, file] : resources) {
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
      throw UsageError("--resource: '" + name + "' is not a resource name");
    Bytes bytes = File::ReadAllBytes(file);
    std::string entry;
    for (const char* ext : kResourceExtensions)
      if (entries.count("resources/" + name + ext)) {
        entry = "resources/" + name + ext;
        break;
      }
    if (entry.empty()) {
      std::string ext = Path::GetExtension(file);
      // The suffix has 12 characters and is tested by itself because it holds two dots; the size
      // check keeps the offset from going below zero.
      if (file.size() > 12 && file.compare(file.size() - 12, 12, ".prefab.json") == 0)
        ext = ".prefab.json";
      entry = "resources/" + name + (ext.empty() ? ".txt" : ext);
    }
    entries[entry] = std::move(bytes);
  }
}

// The packaged copy of the content version in `folder`, as the content server would serve it.
void AddPackagedContent(std::map<std::string, Bytes>& entries, const std::string& folder) {
  ContentSource source = ContentSource::Read(folder);
  // The folder disappears when this function returns, so the built files are read into the map
  // before that.
  ScratchFolder scratch(fs::temp_directory_path(), "gc-package");
  BuiltContent built = BuildContent(source, ContentLayout::Package(), scratch.Path());
  for (const BuiltFile& file : built.files) {
    // A clash stops the build, so neither the hand-placed file nor the built one silently replaces
    // the other.
    if (entries.count(file.path))
      throw UsageError("the package source has both " + file.path +
                       " and a content/ folder that builds it");
    entries[file.path] = File::ReadAllBytes(scratch / file.path);
  }
}

}  // namespace

// Only the first "=" splits: "a=b=c" gives "a" and "b=c", and "a=" gives an empty value.
std::pair<std::string, std::string> SplitAssignment(const std::string& text) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0)
    throw UsageError("expected KEY=VALUE, got '" + text + "'");
  return {text.substr(0, eq), text.substr(eq + 1)};
}

void BuildPackage(const PackageBuildOptions& options) {
  std::map<std::string, Bytes> entries = ReadSourceTree(options.sourceDir);
  std::string content = Path::Combine(options.sourceDir, kContentFolder);
  if (Directory::Exists(content)) AddPackagedContent(entries, content);
  ApplySets(entries, options.sets);
  // Runs after the key overrides, so a resource that replaces the asset configuration file
  // discards them.
  ApplyResources(entries, options.resources);
  ZipWriter zip;
  // The map iterates in key order, so entries are added sorted by name, whatever order the folder
  // walk had.
  for (auto& [name, bytes] : entries) zip.Add(name, bytes);
  std::string folder = Path::GetDirectoryName(options.outFile);
  // A bare file name has no folder part, and then there is nothing to create.
  if (!folder.empty()) Directory::CreateDirectory(folder);
  zip.Write(options.outFile);
}

}  // namespace tools
