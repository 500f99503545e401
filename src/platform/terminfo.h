// A narrow door into libtinfo.  Its header defines hundreds of macros with
// ordinary names (columns, lines, bell), so it stays inside terminfo.cpp.
#pragma once

#include <string>

namespace paxlor::terminfo {

// Loads the entry of $TERM for the terminal on `fd`; false when there is none.
bool Setup(int fd);
// A string capability, empty when the terminal lacks it.
std::string String(const char* name);
// A numeric capability, -1 when the terminal lacks it.
int Number(const char* name);
// A parameterised capability with its parameters filled in.
std::string Expand(const std::string& capability, int first, int second = 0);

}  // namespace paxlor::terminfo
