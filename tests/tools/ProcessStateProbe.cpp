// A library of its own that nothing links, with a writable static of every kind the process-state
// list test reads: its test finds each of them missing from the list.
#include <string>
#include <vector>

namespace probe {

int Touch();

namespace {
int s_Touches = 0;
}  // namespace

struct Registry {
  static inline std::vector<std::string> s_Names;
};

thread_local int t_Depth = 0;

int Touch() {
  static int s_Last = 0;
  Registry::s_Names.push_back("probe");
  ++t_Depth;
  return s_Last += ++s_Touches + t_Depth;
}

}  // namespace probe
