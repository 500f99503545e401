// Windows' command line, split into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paxlor {

// Every argument of `line`, the program's name first, by the rules of
// CommandLineToArgvW: blanks separate; the name ends at the next blank, or
// within quotes at the next quote; elsewhere 2n backslashes before a quote
// are n and the quote opens or closes, 2n+1 are n and a quote; of quotes
// in a row, each third is a quote itself.  And one rule more: inside
// quotes, backslashes before a quote that a blank or the end of the line
// follows stay as they are, and the quote closes, since no Windows name
// holds a '"' ("C:\BBS\" 3 is C:\BBS\ and 3).
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

// The command line that starts `program` with `arguments` (the first, the
// name as given, left out): the program's path quoted whole (no Windows
// name holds a quote), each argument quoted where it holds a blank or a
// quote or is empty, for CommandLineToArgvW to read back as it was.
std::wstring JoinCommandLine(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace paxlor
