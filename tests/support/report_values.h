// What --check's report says, and paths as paxlor.exe under Wine shows
// them: for the tests that read a report.
#pragma once

#include <algorithm>
#include <string>

namespace paxlor::test {

// The value of `key` in a report, or "" when it has none.
inline std::string Value(const std::string& report, const std::string& key) {
  const std::size_t at = report.find("\n" + key + ": ");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 3;
  return report.substr(from, report.find('\n', from) - from);
}

// A Linux path as Wine shows it to paxlor.exe: on drive Z:, with backslashes.
inline std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

}  // namespace paxlor::test
