/*
 * Supplies the fixed text that names the program's manual pages.
 */
#include "platform/manual.h"

namespace paxlor {

std::string_view ManualReference() { return "paxlor(1) and paxlor(5)"; }

}  // namespace paxlor
