// Every writable static of the project's own code has its decision in tests/tools/
// process_state.txt (put back by its library's reset, or kept, and why), and every entry there
// still names one; a probe library with a static of every kind shows that a new one is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tools/ProcessStateList.h"
#include "tests/tools/WritableStatics.h"
#include "tools/process/Process.h"

using process_state_test::ProcessStateList;
using process_state_test::WritableStatics;

namespace {

// Both help texts are printed after the lines Difference makes and explain its "+" mark. A "-
// NAME" line means the opposite: a name the row expected was not found, for example a kind of
// static that the reader no longer picks up.
constexpr const char* kUnlistedHelp =
    "Each name marked \"+\" is a writable static that no entry of tests/tools/process_state.txt "
    "names. Decide for each: either its library's registered reset puts it back (give it a row "
    "in ProcessResetTest) and the list says \"reset: WHERE\", or the list says \"keep: WHY\" "
    "(set-up such as a type registry, a constant made on first use, or state that must outlive "
    "a reset).";
constexpr const char* kStaleHelp =
    "Each name marked \"+\" is an entry of tests/tools/process_state.txt that names no static "
    "any more: remove it, or give the static's new name.";

// `objectsFile` is a text file with one object path per line; empty lines are skipped.
std::set<std::string> StaticsOf(const char* objectsFile) {
  std::vector<std::string> objects;
  std::istringstream lines(tools::ReadWholeFile(objectsFile));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) objects.push_back(line);
  // With no objects, WritableStatics::Read runs nm zero times and returns an empty set, and the
  // check for unlisted statics would then pass without having looked at anything.
  EXPECT_FALSE(objects.empty()) << objectsFile << " lists no object";
  return WritableStatics::Read(GC_NM, objects, GC_BUILD_ROOT);
}

std::vector<std::string> NamesOf(const std::vector<ProcessStateList::Entry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

// One line per name: "+ NAME" found and not expected, "- NAME" expected and not found.
std::string Difference(std::vector<std::string> found, std::vector<std::string> expected) {
  // Both lists are sorted because binary_search needs order; they are copies, so the caller's stay
  // as they were. Found {a, b} against expected {b, c} gives "+ a" and "- c", and equal lists give
  // an empty string.
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  std::string lines;
  for (const std::string& name : found)
    if (!std::binary_search(expected.begin(), expected.end(), name)) lines += "+ " + name + "\n";
  for (const std::string& name : expected)
    if (!std::binary_search(found.begin(), found.end(), name)) lines += "- " + name + "\n";
  return lines;
}

TEST(ProcessStateListTest, EveryWritableStaticOfTheProjectHasADecision) {
  const std::string text = tools::ReadWholeFile(PROCESS_STATE_LIST);
  const ProcessStateList list = ProcessStateList::Parse(text);
  // The leading newline ends the list's last line if it has no newline of its own, so the added
  // name starts a line unindented and is read as a name.
  const ProcessStateList withGone =
      ProcessStateList::Parse(text + "\nengine::s_Gone\n  keep: a static that no object defines\n");
  const std::set<std::string> project = StaticsOf(PROCESS_STATE_OBJECTS);
  // A copy, since `project` is used again without the probe's statics in the first and third rows.
  std::set<std::string> withProbe = project;
  withProbe.merge(StaticsOf(PROCESS_STATE_PROBE_OBJECTS));

  // The lists and sets are held by reference, so they must be declared before the rows and outlive
  // them. `unlisted` and `stale` are the exact names expected.
  struct Row {
    const char* name;
    const ProcessStateList& list;
    const std::set<std::string>& statics;
    std::vector<std::string> unlisted;
    std::vector<std::string> stale;
  };
  // The probe's file-scope and function-local statics have internal linkage and carry their source
  // file; the inline member and the external thread-local variable are named without one.
  // "[abi:cxx11]" is a tag the demangler writes, part of the name as nm prints it.
  const Row rows[] = {
      {"the project's own code", list, project, {}, {}},
      {"a library with a static of every kind, not in the list",
       list,
       withProbe,
       {"probe::(anonymous namespace)::s_Touches @ tests/tools/ProcessStateProbe.cpp",
        "probe::Registry::s_Names[abi:cxx11]",
        "probe::Touch()::s_Last @ tests/tools/ProcessStateProbe.cpp", "probe::t_Depth"},
       {}},
      {"an entry for a static that no object defines", withGone, project, {}, {"engine::s_Gone"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string unlisted = Difference(row.list.Unlisted(row.statics), row.unlisted);
    EXPECT_TRUE(unlisted.empty()) << "statics that no entry names:\n" << unlisted << kUnlistedHelp;
    const std::string stale = Difference(NamesOf(row.list.Stale(row.statics)), row.stale);
    EXPECT_TRUE(stale.empty()) << "entries that name no static:\n" << stale << kStaleHelp;
  }
}

TEST(ProcessStateListTest, AListWithoutADecisionForEachNameIsRefused) {
  struct Row {
    const char* name;
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"a name without a decision", "a::b\n  keep: set-up\nc::d\n",
       "process_state.txt:3: c::d has no decision"},
      {"a decision without a name", "# statics\n  keep: set-up\n",
       "process_state.txt:2: a decision without the statics it is for"},
      {"a decision of another form", "a::b\n  because: set-up\n",
       "process_state.txt:2: a decision is \"reset: WHERE\" or \"keep: WHY\""},
      {"a name listed twice", "a::b\n  keep: set-up\na::b\n  reset: Reset()\n",
       "process_state.txt:3: a::b is listed twice (line 1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      (void)ProcessStateList::Parse(row.text);
      // Reached only when Parse returns. The failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), row.error);
    }
  }
}

}  // namespace
