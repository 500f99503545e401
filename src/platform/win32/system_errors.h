// Windows' errors as the program's error numbers, each as its Linux twin
// gives it, and the names Windows keeps for its devices.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "errors/numbered_error.h"
#include "platform/native_file.h"

namespace paxlor {

// The system's words for an error.
std::string SystemText(DWORD error);

// The error number of an open refused with `error`.  A path on a drive
// that does not exist gives 68, as a drive letter does on Linux.
int OpenErrorNumber(DWORD error, OpenPurpose purpose, const std::string& path);

// The error number of a write, a cut or a close that failed.
int TransferErrorNumber(DWORD error);

// The error number of a read that failed: a sharing or lock violation 70,
// any other refusal 75, a device fault 57.
int ReadErrorNumber(DWORD error);

// The error number for a directory that cannot be reached or listed.
int DirectoryErrorNumber(DWORD error);

// Whether a part of a path is a device name: CON, PRN, AUX, NUL, COM0-9,
// LPT0-9, the superscript COM and LPT 1 to 3, CONIN$ and CONOUT$, with or
// without an extension or trailing dots and blanks.
bool IsDeviceName(std::string_view part);

// Raises 75 where any part of `path` is a device name: it is never opened.
void RefuseDeviceNames(const std::string& path, Step step);

// Whether `path` starts with a drive letter whose drive does not exist.
bool OnMissingDrive(const std::string& path);

}  // namespace paxlor
