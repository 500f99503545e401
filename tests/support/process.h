// Runs the real paxlor binary as a door script does: standard output
// redirected, no terminal anywhere.
#pragma once

#include <string>
#include <vector>

namespace paxlor::test {

struct ProcessResult {
  int status = -1;
  std::string output;
  double seconds = 0;
};

ProcessResult RunRedirected(const std::vector<std::string>& arguments, const std::string& directory,
                            const std::vector<std::string>& environment = {});

}  // namespace paxlor::test
