// A narrow door into libtinfo.  Its header defines hundreds of macros with
// ordinary names (columns, lines, bell), so it stays inside terminfo.cpp.
#pragma once

#include <string>
#include <string_view>

namespace paxlor::terminfo {

// Loads the entry of $TERM for the terminal on `fd`; false when there is none.
bool Setup(int fd);
// A string capability, empty when the terminal lacks it; padding removed.
std::string String(const char* name);
// A numeric capability, -1 when the terminal lacks it.
int Number(const char* name);
// A parameterised capability with its parameters filled in; padding removed.
std::string Expand(const std::string& capability, int first, int second = 0);

// A capability without its padding ("$<5>", "$<2*>", "$<50/>").  The
// delays were for real serial terminals; printed, they would be text in
// the frame.
std::string WithoutPadding(std::string_view capability);

}  // namespace paxlor::terminfo
