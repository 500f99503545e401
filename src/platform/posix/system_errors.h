// POSIX's errors (errno values) as the program's error numbers, each as its
// Windows twin gives it (win32/system_errors.h), and the system's words.
#pragma once

#include <string>

#include "platform/native_file.h"

namespace paxlor {

// The system's words for an error.
std::string SystemText(int error);

// The error number of an open refused with `error`.
int OpenErrorNumber(int error, OpenPurpose purpose);

// The error number of a write, a cut or a close that failed.
int TransferErrorNumber(int error);

// The error number of a read that failed: a lock another program holds 70,
// a device fault 57, any other refusal 75.
int ReadErrorNumber(int error);

// The error number for a directory that cannot be reached or listed.
int DirectoryErrorNumber(int error);

}  // namespace paxlor
