// Builds an application package (a zip) from a source folder laid out as the package is:
// app.json, project.json, scenes/, assets/, resources/. Asset-configuration keys can be overridden
// and packaged resources replaced or added.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// A mistake in the request itself (an unknown key, a value of the wrong kind): the program's usage
// error.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PackageBuildOptions {
  std::string sourceDir;
  std::string outFile;
  // Key=Value overrides of "resources/assetconfig.json"; the value takes the type of the field it
  // overrides (text stays text, booleans true/false, numbers decimal, lists comma-separated).
  std::vector<std::pair<std::string, std::string>> sets;
  // NAME=FILE: the packaged resource NAME gets FILE's bytes (an empty file makes it empty); a new
  // resource takes FILE's extension (".txt" when it has none).
  std::vector<std::pair<std::string, std::string>> resources;
};

// Splits "KEY=VALUE" (UsageError without "=" or with an empty key).
std::pair<std::string, std::string> SplitAssignment(const std::string& text);

void BuildPackage(const PackageBuildOptions& options);

}  // namespace tools
