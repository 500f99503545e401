// What the tests' door (tests/door/test_door.cpp) told of itself, from a
// run's output: the lines between "door-begin" and "door-end", CRs taken
// out, beginning with a line end, so that report_values.h's Value reads
// each "key: value".  "" when the door did not run.
#pragma once

#include <algorithm>
#include <string>

namespace paxlor::test {

inline std::string DoorReport(std::string output) {
  output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
  const std::size_t begin = output.find("door-begin\n");
  const std::size_t end = output.find("door-end\n");
  if (begin == std::string::npos || end == std::string::npos) return "";
  return output.substr(begin + 10, end - begin - 10);
}

}  // namespace paxlor::test
