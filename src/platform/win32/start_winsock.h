// Winsock, started once for the whole process: the caller's socket and
// the door's both need it.
#pragma once

namespace paxlor {

void StartWinsock();

}  // namespace paxlor
