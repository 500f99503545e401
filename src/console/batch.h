// What a console sink gathers between its flush points.
#pragma once

#include <string>
#include <string_view>

#include "console/byte_output.h"

namespace paxlor {

// The bytes a sink gathers between flush points, and a bell rung at most
// once per flush, after them: a name full of bells must not hold up the
// run.
class Batch {
 public:
  std::string& bytes() { return bytes_; }
  void RingBell() { bell_ = true; }
  // Writes what was gathered, then `bell` when a bell was rung, in one
  // write.
  void Flush(ByteOutput& output, std::string_view bell);

 private:
  std::string bytes_;
  bool bell_ = false;
};

}  // namespace paxlor
