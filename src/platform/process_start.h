// What the process was started with, as UTF-8: its arguments and its
// environment.  Windows hands both over as UTF-16, whatever the ANSI code
// page holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace paxlor {

// The arguments after the program's name.  On POSIX, `argv` as it is; on
// Windows, the command line split as CommandLineToArgvW splits it, but that
// a quoted argument's \" before a blank or the end of the line is a
// backslash and the closing quote ("C:\BBS\" is C:\BBS\): no Windows name
// holds a '"'.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The value of the environment variable `name`; nothing when it is unset.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace paxlor
