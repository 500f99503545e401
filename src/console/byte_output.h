// Where the console's bytes finally go: the process's standard output in a
// run (a string in tests: tests/support/string_output.h).
#pragma once

#include <string_view>

namespace paxlor {

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Writes every byte or gives up quietly: a caller that hung up must not
  // turn the end of a run into an error.
  virtual void Write(std::string_view bytes) = 0;
};

}  // namespace paxlor
