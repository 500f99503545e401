// Where the reference manual is, as the help text names it.
#pragma once

#include <string_view>

namespace paxlor {

// The manual pages paxlor(1) and paxlor(5); on Windows, which has no man,
// the text files they are rendered to beside paxlor.exe.
std::string_view ManualReference();

}  // namespace paxlor
