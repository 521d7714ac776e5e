// The system's own refusals, raised where a rule is broken and turned into
// answers in one place by whoever serves the request (the HTTP frame answers
// 400 {"detail": message}). Any other exception is an unexpected failure.
#pragma once

#include <stdexcept>

namespace vk {

// An input the system refuses: the message says why, in the words shown to
// the user.
class InvalidInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vk
