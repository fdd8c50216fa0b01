/*
 * Turns a text of static names, each with the decision made on it, into entries, and compares
 * those with a given set of statics in both directions. Unindented lines are names, and the
 * indented decision after a run of them holds for the whole run. An entry may be a pattern, so one
 * can cover many statics. When nothing is unlisted and nothing is stale, the list and the set
 * agree. Text that breaks the form throws an error with its line number.
 */
#include "tests/tools/ProcessStateList.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace process_state_test {

namespace {

// Whether `name` matches `pattern`, whose "*" stands for any text.
bool Matches(std::string_view pattern, std::string_view name) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  if (name.substr(0, star) != pattern.substr(0, star)) return false;
  // The rest is tried at every position up to the end, so a star may stand for nothing. "a*c" on
  // "abbc" tries "c" against "bbc", "bc" and "c".
  std::string_view rest = pattern.substr(star + 1);
  for (size_t at = star; at <= name.size(); ++at)
    if (Matches(rest, name.substr(at))) return true;
  return false;
}

bool Names(const ProcessStateList::Entry& entry, const std::string& name) {
  return Matches(entry.name, name);
}

std::invalid_argument Error(int line, const std::string& what) {
  return std::invalid_argument("process_state.txt:" + std::to_string(line) + ": " + what);
}

}  // namespace

ProcessStateList ProcessStateList::Parse(const std::string& text) {
  ProcessStateList list;
  std::vector<Entry>& entries = list.m_Entries;
  std::istringstream lines(text);
  std::string line;
  size_t group = 0;      // the first entry of the names the next decision is for
  bool decided = false;  // the last line was a decision, which an indented line goes on with
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    if (line.front() != ' ') {
      for (const Entry& e : entries)
        if (e.name == line)
          throw Error(number, line + " is listed twice (line " + std::to_string(e.line) + ")");
      // Names gather in one group until a decision comes; the first name after it opens the next
      // group.
      if (decided) group = entries.size();
      decided = false;
      entries.push_back({line, "", number});
      continue;
    }
    const std::string words = line.substr(line.find_first_not_of(' '));
    const bool known = words.rfind("reset: ", 0) == 0 || words.rfind("keep: ", 0) == 0;
    if (!known && decided) {
      for (size_t i = group; i < entries.size(); ++i) entries[i].decision += " " + words;
      continue;
    }
    if (!known) throw Error(number, "a decision is \"reset: WHERE\" or \"keep: WHY\"");
    // Catches a second decision for the same group, and a decision before any name.
    if (decided || group == entries.size())
      throw Error(number, "a decision without the statics it is for");
    for (size_t i = group; i < entries.size(); ++i) entries[i].decision = words;
    decided = true;
  }
  // Only the last group can end without a decision, so the error points at its first name.
  if (!decided && group < entries.size())
    throw Error(entries[group].line, entries[group].name + " has no decision");
  return list;
}

std::vector<std::string> ProcessStateList::Unlisted(const std::set<std::string>& statics) const {
  std::vector<std::string> unlisted;
  for (const std::string& name : statics)
    if (std::none_of(m_Entries.begin(), m_Entries.end(),
                     [&](const Entry& e) { return Names(e, name); }))
      unlisted.push_back(name);
  return unlisted;
}

std::vector<ProcessStateList::Entry> ProcessStateList::Stale(
    const std::set<std::string>& statics) const {
  std::vector<Entry> stale;
  for (const Entry& entry : m_Entries)
    if (std::none_of(statics.begin(), statics.end(),
                     [&](const std::string& name) { return Names(entry, name); }))
      stale.push_back(entry);
  return stale;
}

}  // namespace process_state_test
