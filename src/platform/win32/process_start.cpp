/*
 * Fetches the command line and environment values as UTF-16 from Windows and hands them on as
 * UTF-8.
 */
#include "platform/process_start.h"

#include <windows.h>

#include "platform/win32/command_line.h"
#include "platform/win32/wide_text.h"

namespace paxlor {

std::vector<std::string> ProgramArguments(int, char**) {
  const std::vector<std::wstring> split = SplitCommandLine(GetCommandLineW());
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program's own name.
  for (std::size_t i = 1; i < split.size(); ++i) arguments.push_back(Utf8(split[i]));
  return arguments;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wide_name = Wide(name);
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (length == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(wide_name.c_str(), value.data(), length);
  // `length` counts the NUL and `written` does not: "abc" gives 4, then 3. Otherwise the value
  // grew between the calls.
  if (written >= length) return std::nullopt;
  value.resize(written);
  return Utf8(value);
}

}  // namespace paxlor
