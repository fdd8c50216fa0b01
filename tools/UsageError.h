// A mistake in the request itself (an unknown key, a value of the wrong kind, a source folder that
// does not follow its format): the program's usage error (exit code 2).
#pragma once

#include <stdexcept>

namespace tools {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tools
