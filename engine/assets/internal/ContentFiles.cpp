#include "engine/assets/internal/ContentFiles.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/ApplicationPackage.h"
#include "engine/assets/Resources.h"
#include "engine/core/Exceptions.h"
#include "engine/net/JarSchemeHandler.h"

namespace engine::internal {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

bool IsRemoteUrl(std::string_view location) {
  return StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://");
}

bool IsJarUrl(std::string_view location) { return StartsWithNoCase(location, "jar:"); }

std::string LocalPathOf(std::string_view location) {
  if (StartsWithNoCase(location, "file://")) return std::string(location.substr(7));
  return std::string(location);
}

std::optional<Bytes> ReadContentBytes(const std::string& location, std::string& error) {
  try {
    if (IsJarUrl(location)) {
      auto jar = ParseJarUrl(location);
      if (!jar) {
        error = "'" + location + "' is not a valid jar:file URL";
        return std::nullopt;
      }
      std::optional<Bytes> bytes;
      auto package = Resources::Package();
      if (package && package->Path() == jar->archivePath)
        bytes = package->ReadEntry(jar->entry);
      else
        bytes = ZipArchive::Open(jar->archivePath)->Read(jar->entry);
      if (!bytes)
        error = "the package '" + jar->archivePath + "' has no entry '" + jar->entry + "'";
      return bytes;
    }
    std::string path = LocalPathOf(location);
    if (!File::Exists(path)) {
      error = "Could not find file '" + path + "'.";
      return std::nullopt;
    }
    return File::ReadAllBytes(path);
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace engine::internal
