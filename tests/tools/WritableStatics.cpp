/*
 * Runs nm over object files in batches and reduces its listings to a set of names of writable
 * variables. Read builds the command lines and passes the output of each run to Parse, which cuts
 * a symbol line into columns, filters by section and then by name prefix, and adds what is left to
 * the caller's set. All batches share that set, so a variable defined in many objects is held
 * once. Parse remembers the object named by the last header line, so a header must come before its
 * symbols for internal names to get the right file.
 */
#include "tests/tools/WritableStatics.h"

#include <array>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tools/process/Process.h"

namespace process_state_test {

namespace {

// Strips spaces only. The result points into the argument's storage, so in Parse it is good only
// until the next line is read.
std::string_view Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Writable(std::string_view section) {
  // Must come first: ".data.rel.ro" also begins with ".data" and would pass the test below.
  // Prefixes are compared because a section name may go on after them, as in ".bss.NAME".
  if (StartsWith(section, ".data.rel.ro")) return false;
  return StartsWith(section, ".data") || StartsWith(section, ".bss") ||
         StartsWith(section, ".tdata") || StartsWith(section, ".tbss") || section == "*COM*";
}

// What the compiler, the sanitizers and the libraries define in the project's objects.
bool NotTheProjects(std::string_view name) {
  // Prefixes are matched against demangled names. The array size must equal the number of entries:
  // a larger one would leave empty prefixes at the end, which match any name, and the result would
  // be an empty set.
  static constexpr std::array<std::string_view, 16> kPrefixes = {"guard variable for ",
                                                                 "__",
                                                                 "DW.ref.",
                                                                 "typeinfo for ",
                                                                 "typeinfo name for ",
                                                                 "vtable for ",
                                                                 "VTT for ",
                                                                 "construction vtable for ",
                                                                 ".L",
                                                                 "std::",
                                                                 "fmt::",
                                                                 "spdlog::",
                                                                 "nlohmann::",
                                                                 "httplib::",
                                                                 "CLI::",
                                                                 "glm::"};
  for (std::string_view prefix : kPrefixes)
    if (StartsWith(name, prefix)) return true;
  return false;
}

// "BUILD/engine/CMakeFiles/engine.dir/./core/Object.cpp.o" -> "engine/core/Object.cpp".
std::string SourceOf(const std::string& path, const std::string& buildRoot) {
  // Normalizing removes the "./" first. `buildRoot` is compared as given, so it must be in normal
  // form without a trailing slash, or the root stays in the name.
  std::string object = std::filesystem::path(path).lexically_normal().string();
  if (StartsWith(object, buildRoot + "/")) object.erase(0, buildRoot.size() + 1);
  const size_t files = object.find("CMakeFiles/");
  const size_t dir = files == std::string::npos ? files : object.find(".dir/", files);
  // Cuts from "CMakeFiles/" through ".dir/", whose length is the 5. In
  // "engine/CMakeFiles/engine.dir/core/Object.cpp.o" the two are found at 7 and 24, so 24 + 5 - 7
  // = 22 characters go.
  if (dir != std::string::npos) object.erase(files, dir + 5 - files);
  if (object.ends_with(".o")) object.resize(object.size() - 2);
  return object;
}

}  // namespace

void WritableStatics::Parse(const std::string& listing, const std::string& buildRoot,
                            std::set<std::string>& into) {
  static constexpr std::string_view kHeader = "Symbols from ";
  std::istringstream lines(listing);
  std::string line, object;
  while (std::getline(lines, line)) {
    if (StartsWith(line, kHeader) && line.back() == ':') {
      object = line.substr(kHeader.size(), line.size() - kHeader.size() - 1);
      continue;
    }
    // NAME|VALUE|CLASS|TYPE|SIZE|LINE|SECTION; a demangled name may hold '|' itself.
    std::array<size_t, 6> bars{};
    // The bars are found from the right: bars[0] stands before SECTION and bars[5] ends NAME.
    // "a|b|0|b|OBJECT|4||.bss" has seven bars; the last six split the columns and the name keeps
    // "a|b".
    size_t end = line.size();
    bool complete = true;
    for (size_t i = 0; i < bars.size() && complete; ++i) {
      // A bar at position 0 ends the search; without the check, `end - 1` would wrap round and
      // rfind would search the whole line again.
      end = end == 0 ? std::string::npos : line.rfind('|', end - 1);
      complete = end != std::string::npos;
      bars[i] = end;
    }
    if (!complete) continue;
    std::string_view text(line);
    const std::string_view name = Trim(text.substr(0, bars[5]));
    const std::string_view kind = Trim(text.substr(bars[4] + 1, bars[3] - bars[4] - 1));
    const std::string_view section = Trim(text.substr(bars[0] + 1));
    if (name.empty() || !Writable(section) || NotTheProjects(name)) continue;
    // nm writes a local symbol's class in lower case. Only "b" and "d" are compared, because its
    // lower-case "u" and "v" mark unique global and weak symbols, which are not internal.
    const bool internal = kind == "b" || kind == "d";
    into.insert(internal ? std::string(name) + " @ " + SourceOf(object, buildRoot)
                         : std::string(name));
  }
}

std::set<std::string> WritableStatics::Read(const std::string& nm,
                                            const std::vector<std::string>& objects,
                                            const std::string& buildRoot) {
  std::set<std::string> statics;
  // A few hundred objects a run keep the command line short.
  constexpr size_t kBatch = 200;
  // 450 objects make runs of 200, 200 and 50. A failed run throws, and the names gathered so far
  // are dropped.
  for (size_t first = 0; first < objects.size(); first += kBatch) {
    std::vector<std::string> args = {nm, "-C", "--defined-only", "--format=sysv"};
    for (size_t i = first; i < objects.size() && i < first + kBatch; ++i)
      args.push_back(objects[i]);
    tools::ProcessResult run = tools::RunProcess(args);
    if (run.exitCode != 0)
      throw std::runtime_error(nm + " failed (exit " + std::to_string(run.exitCode) +
                               "): " + run.err);
    Parse(run.out, buildRoot, statics);
  }
  return statics;
}

}  // namespace process_state_test
