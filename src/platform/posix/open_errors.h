// The error numbers of the POSIX opens.
#pragma once

#include "platform/file_table.h"

namespace paxlor {

// The error number of an open refused with `error` (an errno value).
int OpenErrorNumber(int error, OpenPurpose purpose);

}  // namespace paxlor
