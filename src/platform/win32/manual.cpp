/*
 * Names the manual's two text files as a fixed phrase.
 */
#include "platform/manual.h"

namespace paxlor {

std::string_view ManualReference() { return "paxlor.1.txt and paxlor.5.txt in the folder of paxlor.exe"; }

}  // namespace paxlor
