// The list of the project's writable statics with the decision for each (tests/tools/
// process_state.txt): put back by a library's reset, or kept, and why. Lines name statics as
// WritableStatics does; an indented line "reset: ..." or "keep: ..." (more indented lines go on
// with it) decides for the names since the last decision. "*" in a name stands for any text (one
// static of a template per instantiation). Lines beginning with "#" and empty lines are comments.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace process_state_test {

class ProcessStateList {
 public:
  struct Entry {
    std::string name;
    std::string decision;
    int line = 0;
  };

  // std::invalid_argument, with the line, for a name without a decision, a decision without a
  // name or of another form, or a name listed twice.
  static ProcessStateList Parse(const std::string& text);

  // The statics that no entry names.
  std::vector<std::string> Unlisted(const std::set<std::string>& statics) const;
  // The entries that name none of the statics.
  std::vector<Entry> Stale(const std::set<std::string>& statics) const;

  const std::vector<Entry>& Entries() const { return m_Entries; }

 private:
  std::vector<Entry> m_Entries;
};

}  // namespace process_state_test
