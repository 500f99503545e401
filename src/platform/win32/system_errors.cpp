/*
 * Sorts Windows error codes into the program's numbers, with one table each for opening,
 * transferring, reading and reaching a directory, because the same code can need another number in
 * another operation. A code that a table does not list falls to its default: 76 for directories,
 * 57 for the rest. The device and drive tests work on the path's text, and the drive test also
 * asks Windows; they serve both the tables here and the path checks.
 */
#include "platform/win32/system_errors.h"

#include "charset/ascii_case.h"
#include "platform/win32/wide_text.h"

namespace paxlor {

std::string SystemText(DWORD error) {
  wchar_t text[256];
  // Without IGNORE_INSERTS a message holding %1 would call for arguments, and none are passed.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                text, sizeof text / sizeof text[0], nullptr);
  // System messages usually end in a line break, which would split the text they are put into.
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
    --length;
  if (length == 0) return "Windows error " + std::to_string(error);
  return Utf8(std::wstring_view(text, length));
}

bool OnMissingDrive(const std::string& path) {
  if (path.size() < 2 || path[1] != ':' ||
      !((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return false;
  // GetDriveTypeW wants a root with its backslash, so "Q:dir\x" is asked about as "Q:\".
  const wchar_t root[] = {static_cast<wchar_t>(path[0]), L':', L'\\', L'\0'};
  return GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR;
}

int OpenErrorNumber(DWORD error, OpenPurpose purpose, const std::string& path) {
  // Comes before the switch, which would turn a missing drive into 53 or 76.
  if ((error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) && OnMissingDrive(path)) return 68;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      // A missing file is 53 only for reading; any other purpose gives 76.
      return purpose == OpenPurpose::kReading ? 53 : 76;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return 76;
    case ERROR_ACCESS_DENIED:
      return 75;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return 70;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return 61;
    case ERROR_TOO_MANY_OPEN_FILES:
      return 67;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return 64;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return 7;
    default:
      return 57;
  }
}

int TransferErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return 61;
    case ERROR_WRITE_PROTECT:
    case ERROR_LOCK_VIOLATION:
      return 70;
    case ERROR_ACCESS_DENIED:
      return 75;
    default:
      return 57;
  }
}

bool IsDeviceName(std::string_view part) {
  // The base name: up to the first dot, without trailing dots and blanks.
  std::string_view base = part.substr(0, part.find('.'));
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.remove_suffix(1);
  const std::string upper = AsciiUppercased(base);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (upper == device) return true;
  if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
  // A digit, or a superscript one to three (in the ANSI code page, or in
  // UTF-8).
  const std::string_view rest = std::string_view(upper).substr(3);
  // Exactly one digit may follow: "COM1" is a device, "COM10" and "COM" are not.
  if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return true;
  for (std::string_view digit : {"\xB9", "\xB2", "\xB3", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"})
    if (rest == digit) return true;
  return false;
}

void RefuseDeviceNames(const std::string& path, Step step) {
  std::size_t start = 0;
  // Runs one past the last byte so that the final part is tested too: "C:\dir\aux.h" is refused at
  // "aux.h".
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    if (IsDeviceName(std::string_view(path).substr(start, i - start)))
      Raise(75, step, "a device name, which is never opened as a file", path);
    start = i + 1;
  }
}

int DirectoryErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return 75;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
      return 64;
    case ERROR_TOO_MANY_OPEN_FILES:
      return 67;
    case ERROR_NOT_ENOUGH_MEMORY:
      return 7;
    // Whatever is not listed, a missing path included, counts as a directory that cannot be
    // reached.
    default:
      return 76;
  }
}

int ReadErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return 70;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return 75;
    default:  // the device's faults: a CRC error, a read fault, a drive not ready
      return 57;
  }
}

}  // namespace paxlor
