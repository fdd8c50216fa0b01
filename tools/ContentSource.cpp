/*
 * Turns a content source folder into a ContentSource in memory, checking its structure on the way.
 * Read first refuses unknown entries at the top level, then fills one ContentSource through
 * ReadBundles, ReadScripts and ReadManaged in turn, and takes the language manifest last.
 * JSON-stored assets are parsed here, while text assets, scripts and assembly payloads are
 * recorded only by path. Folder listings are sorted before use, so the result does not depend on
 * the order in which the file system returns entries. The helpers report mistakes through Fail,
 * which throws, so the first mistake ends the reading and no partly filled source is returned.
 */
#include "tools/ContentSource.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>

#include "engine/assets/AssemblyImage.h"
#include "engine/core/Exceptions.h"
#include "tools/UsageError.h"

namespace fs = std::filesystem;
using namespace engine;

namespace tools {

namespace {

// File name endings of the JSON-stored asset types; any other file is a "TextAsset".
struct TypedSuffix {
  const char* suffix;
  const char* type;
};
// No suffix here is the ending of another, so a file name matches at most one row and the order of
// rows does not matter.
constexpr TypedSuffix kTypedSuffixes[] = {
    {".scene.json", "Scene"},
    {".shader.json", "Shader"},
    {".material.json", "Material"},
    {".mesh.json", "Mesh"},
    {".materialcollection.json", "MaterialCollection"},
    {".shadervariants.json", "ShaderVariantCollection"},
};

constexpr const char* kPatchedAotListFile = "patchedAOTAssemblyList.txt";
constexpr const char* kHotUpdateListFile = "HotUpdateAssemblyList.txt";
constexpr const char* kPayloadExtension = ".bytes";

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the ending.
bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Hidden(const fs::path& path) {
  std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

// The entries of a folder, sorted by name, without hidden ones (".gitkeep" and the like).
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
  std::vector<fs::directory_entry> list;
  for (const auto& item : fs::directory_iterator(folder))
    if (!Hidden(item.path())) list.push_back(item);
  // Directory iteration order is unspecified; sorting gives the same asset order on each machine.
  std::sort(list.begin(), list.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return list;
}

// Being noreturn, it lets callers such as ReadJsonFile end in a call to it without a return
// statement.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw UsageError("content source: " + where + ": " + what);
}

// Reading and parsing share one try block, so an unreadable file and malformed JSON both surface
// as a UsageError that carries `where`.
Json ReadJsonFile(const fs::path& path, const std::string& where) {
  try {
    return ParseJson(File::ReadAllText(path.string()));
  } catch (const std::exception& e) {
    Fail(where, e.what());
  }
}

// One line per non-empty line of a list, separated by "\n" or "\r\n", untrimmed.
std::vector<std::string> ListLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "<=" lets the start sit just past a final "\n": the rest is then an empty line, which is
  // dropped, and the loop ends at the npos test. "a\r\n\r\nb" gives "a" and "b", and an empty text
  // gives no lines.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    // A "\r" is removed only as part of "\r\n"; on a last line without "\n" it stays in the name.
    if (!line.empty() && line.back() == '\r' && end != std::string::npos) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string RemoveAll(std::string text, std::string_view what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
  return text;
}

// Derives type and name from the file name alone: "level.scene.json" becomes the Scene "level",
// while "notes.v2.txt" matches no suffix and becomes the TextAsset "notes.v2", losing just its
// last extension.
ContentAsset ReadAsset(const fs::directory_entry& item, const std::string& where) {
  ContentAsset asset;
  asset.file = where;
  asset.path = item.path().string();
  std::string fileName = item.path().filename().string();
  for (const TypedSuffix& typed : kTypedSuffixes) {
    if (!EndsWith(fileName, typed.suffix)) continue;
    asset.type = typed.type;
    asset.name = fileName.substr(0, fileName.size() - std::string_view(typed.suffix).size());
    asset.payload = ReadJsonFile(item.path(), where);
    if (!asset.payload.is_object())
      Fail(where, "a " + asset.type + " must be a JSON object, not " +
                      std::string(JsonTypeName(asset.payload)));
    break;
  }
  // A type still empty means that no suffix matched. Such a file is not opened here, so its
  // payload stays unset.
  if (asset.type.empty()) {
    asset.type = "TextAsset";
    asset.name = item.path().stem().string();
  }
  if (!IsValidContentName(asset.name))
    Fail(where, "'" + asset.name +
                    "' is not a valid asset name (1-128 letters, digits, '_', '-', '.', not "
                    "starting with '.')");
  return asset;
}

// One element of "bundles" in the manifest, before its folder is looked at. Omitted keys leave the
// index at 0 and the dependencies empty.
struct BundleEntry {
  std::string name;
  int installTimeIndex = 0;
  std::vector<std::string> dependencies;
};

std::vector<BundleEntry> ReadManifest(const fs::path& root) {
  const std::string where = ContentSource::kManifestFile;
  fs::path path = root / where;
  if (!fs::is_regular_file(path)) Fail(where, "missing (it lists the bundles in order)");
  Json manifest = ReadJsonFile(path, where);
  if (!manifest.is_object()) Fail(where, "must be a JSON object");
  // Unknown keys are refused so that a misspelt one is reported and not silently ignored.
  for (auto& [key, value] : manifest.items())
    if (key != "bundles") Fail(where, "unknown key \"" + key + "\"");
  if (!manifest.contains("bundles") || !manifest["bundles"].is_array())
    Fail(where, "\"bundles\" must be an array");
  std::vector<BundleEntry> entries;
  std::set<std::string> names;
  for (size_t i = 0; i < manifest["bundles"].size(); ++i) {
    const Json& item = manifest["bundles"][i];
    std::string at = where + ": bundles[" + std::to_string(i) + "]";
    if (!item.is_object()) Fail(at, "must be an object");
    BundleEntry entry;
    for (auto& [key, value] : item.items()) {
      if (key == "name") {
        if (!value.is_string()) Fail(at, "\"name\" must be a string");
        entry.name = value.get<std::string>();
      } else if (key == "installTimeIndex") {
        // The range is tested at 64 bits before the value is narrowed to int, so 2147483648 is
        // refused and cannot wrap.
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
            value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
          Fail(at, "\"installTimeIndex\" must be an integer from 0 to 2147483647");
        entry.installTimeIndex = value.get<int>();
      } else if (key == "dependencies") {
        if (!value.is_array()) Fail(at, "\"dependencies\" must be an array of bundle names");
        for (const Json& d : value) {
          if (!d.is_string()) Fail(at, "\"dependencies\" must be an array of bundle names");
          entry.dependencies.push_back(d.get<std::string>());
        }
      } else {
        Fail(at, "unknown key \"" + key + "\"");
      }
    }
    // This also catches an element without a "name" key, since the name is then still empty.
    if (!IsValidContentName(entry.name))
      Fail(at, "\"" + entry.name +
                   "\" is not a valid bundle name (1-128 letters, digits, '_', '-', '.', not "
                   "starting with '.')");
    if (!names.insert(entry.name).second)
      Fail(at, "the bundle \"" + entry.name + "\" is listed twice");
    entries.push_back(std::move(entry));
  }
  // Dependencies wait for a second pass because a bundle may depend on one listed after it;
  // `names` is complete only now.
  for (const BundleEntry& entry : entries) {
    std::set<std::string> seen;
    for (const std::string& d : entry.dependencies) {
      if (d == entry.name || !names.count(d))
        Fail(where, "bundle \"" + entry.name + "\" depends on \"" + d +
                        "\", which is not another listed bundle");
      if (!seen.insert(d).second)
        Fail(where, "bundle \"" + entry.name + "\" names the dependency \"" + d + "\" twice");
    }
  }
  return entries;
}

// Manifest and folders must agree in both directions: this first loop over the disk finds unlisted
// folders, the later loop over the entries finds listed bundles without one. Bundles keep the
// manifest's order, their assets the file name order.
void ReadBundles(ContentSource& source, const fs::path& root) {
  std::vector<BundleEntry> entries = ReadManifest(root);
  fs::path folder = root / ContentSource::kBundlesFolder;
  std::set<std::string> listed;
  for (const BundleEntry& entry : entries) listed.insert(entry.name);
  // A missing bundles/ passes this point, and is an error only if the manifest lists a bundle.
  if (fs::is_directory(folder)) {
    for (const auto& item : Entries(folder)) {
      std::string name = item.path().filename().string();
      std::string where = std::string(ContentSource::kBundlesFolder) + "/" + name;
      if (!item.is_directory()) Fail(where, "only bundle folders belong in bundles/");
      if (!listed.count(name)) Fail(where, "the folder is not listed in content.json");
    }
  }
  // Declared outside the loop so that it spans all bundles. Names have lost their extension by
  // then, so "foo.txt" in one bundle collides with "foo.scene.json" in another.
  std::set<std::string> keys;
  for (BundleEntry& entry : entries) {
    std::string where = std::string(ContentSource::kBundlesFolder) + "/" + entry.name;
    if (!fs::is_directory(folder / entry.name)) Fail(where, "the listed bundle has no folder");
    ContentBundleSource bundle;
    bundle.name = entry.name;
    bundle.installTimeIndex = entry.installTimeIndex;
    bundle.dependencies = std::move(entry.dependencies);
    for (const auto& item : Entries(folder / entry.name)) {
      std::string file = where + "/" + item.path().filename().string();
      if (!item.is_regular_file()) Fail(file, "a bundle folder holds asset files only");
      ContentAsset asset = ReadAsset(item, file);
      // Asset names are the content keys, so they are unique over all bundles.
      if (!keys.insert(asset.name).second)
        Fail(file, "another asset is already named \"" + asset.name + "\"");
      bundle.assets.push_back(std::move(asset));
    }
    source.bundles.push_back(std::move(bundle));
  }
}

void ReadScripts(ContentSource& source, const fs::path& root) {
  fs::path folder = root / ContentSource::kScriptsFolder;
  if (!fs::exists(folder)) return;
  if (!fs::is_directory(folder)) Fail(ContentSource::kScriptsFolder, "must be a folder");
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (Hidden(it->path())) {
      // Skipping the entry alone would still descend into a hidden folder, and the files in it,
      // whose own names need no leading dot, would be collected.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files.push_back(it->path());
  }
  // Paths compare component by component, not as plain strings: "a/b.lua" comes before "a.lua".
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    ContentAsset script;
    script.type = "TextAsset";
    // The name keeps its subfolders and extension, with "/" as separator on every platform, as in
    // "ui/main.lua". It is not held to IsValidContentName, which would refuse the "/".
    script.name = fs::relative(file, folder).generic_string();
    script.file = std::string(ContentSource::kScriptsFolder) + "/" + script.name;
    script.path = file.string();
    source.scripts.push_back(std::move(script));
  }
}

void ReadManaged(ContentSource& source, const fs::path& root) {
  const std::string managed = ContentSource::kManagedFolder;
  fs::path folder = root / managed;
  // Without the folder both list texts and the assemblies stay empty. Once it exists, both list
  // files are required, though either may be empty.
  if (!fs::exists(folder)) return;
  if (!fs::is_directory(folder)) Fail(managed, "must be a folder");
  auto readList = [&](const char* name) {
    fs::path path = folder / name;
    if (!fs::is_regular_file(path)) Fail(managed + "/" + name, "missing");
    return File::ReadAllText(path.string());
  };
  source.patchedAotList = readList(kPatchedAotListFile);
  source.hotUpdateList = readList(kHotUpdateListFile);

  // Asset names from both lists, shared so that a repeat across them is caught too, and used at
  // the end to find stray payloads.
  std::set<std::string> named;
  auto add = [&](const std::string& list, const std::string& line, std::string assetName) {
    std::string where = managed + "/" + list;
    // A metadata line consisting only of ".dll" is empty after the removal and ends here.
    if (assetName.empty()) Fail(where, "the line \"" + line + "\" names no assembly");
    if (!named.insert(assetName).second)
      Fail(where, "the assembly asset \"" + assetName + "\" is named twice");
    ManagedAssembly assembly;
    assembly.imageName =
        EndsWith(assetName, ".dll") ? assetName.substr(0, assetName.size() - 4) : assetName;
    if (!AssemblyImage::IsValidName(assembly.imageName))
      Fail(where, "\"" + assembly.imageName +
                      "\" is not a valid assembly name (ASCII letters, digits, '.', '_', '-')");
    assembly.path = (folder / (assetName + kPayloadExtension)).string();
    if (!fs::is_regular_file(assembly.path))
      Fail(where, "the assembly \"" + line + "\" has no payload file " + managed + "/" + assetName +
                      kPayloadExtension);
    // Moved last, because the path and the messages above still read it.
    assembly.assetName = std::move(assetName);
    source.assemblies.push_back(std::move(assembly));
  };
  // The loader looks metadata up with every ".dll" removed, downloaded assemblies as written.
  for (const std::string& line : ListLines(source.patchedAotList))
    add(kPatchedAotListFile, line, RemoveAll(line, ".dll"));
  for (const std::string& line : ListLines(source.hotUpdateList))
    add(kHotUpdateListFile, line, line);

  for (const auto& item : Entries(folder)) {
    std::string name = item.path().filename().string();
    if (name == kPatchedAotListFile || name == kHotUpdateListFile) continue;
    // The ending is tested before the subtraction below, which relies on the name being at least
    // that long.
    if (!item.is_regular_file() || !EndsWith(name, kPayloadExtension) ||
        !named.count(name.substr(0, name.size() - std::string_view(kPayloadExtension).size())))
      Fail(managed + "/" + name, "not an assembly payload named by either list");
  }
}

}  // namespace

bool IsValidContentName(const std::string& name) {
  // The empty test must precede front(). With "/" outside the allowed set and a leading "."
  // refused, a name can be neither a path nor "..".
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  // Explicit ranges keep the test to ASCII whatever the locale, which isalnum would not.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

ContentSource ContentSource::Read(const std::string& folder) {
  fs::path root(folder);
  if (!fs::is_directory(root))
    throw UsageError("the content source folder '" + folder + "' does not exist");
  for (const auto& item : Entries(root)) {
    std::string name = item.path().filename().string();
    // Name and kind must both fit: a folder called "content.json" is refused like an unknown name.
    // Hidden entries never reach this test.
    bool known = (name == kManifestFile || name == kLanguageManifestFile) ? item.is_regular_file()
                 : (name == kBundlesFolder || name == kScriptsFolder || name == kManagedFolder)
                     ? item.is_directory()
                     : false;
    if (!known)
      Fail(name, "not part of a content source (content.json, bundles/, scripts/, managed/, " +
                     std::string(kLanguageManifestFile) + ")");
  }
  ContentSource source;
  source.folder = folder;
  ReadBundles(source, root);
  ReadScripts(source, root);
  ReadManaged(source, root);
  fs::path manifest = root / kLanguageManifestFile;
  if (fs::exists(manifest)) {
    // Parsed only to prove that it is valid JSON; the result is dropped and the bytes are then
    // read as they stand, so formatting survives.
    ReadJsonFile(manifest, kLanguageManifestFile);
    source.languageManifest = File::ReadAllBytes(manifest.string());
  } else {
    // An absent manifest becomes the two bytes "{}", an empty JSON object, so later steps always
    // have a document to write.
    source.languageManifest = {'{', '}'};
  }
  return source;
}

}  // namespace tools
