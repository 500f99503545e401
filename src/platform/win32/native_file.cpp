#include "platform/native_file.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/system_errors.h"
#include "platform/win32/wide_text.h"

namespace paxlor {

namespace {

// Only this many bytes at the end of a file are searched for the end-of-file mark.
constexpr std::size_t kAppendScan = 128;
constexpr char kEndOfFileMark = 26;

HANDLE Handle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

[[noreturn]] void Refuse(Step step, const std::string& path, std::string why) {
  Raise(75, step, std::move(why), path);
}

// Anything but a file on a disk (a console, a pipe, a printer port that
// slipped past the name check) is refused, and a directory cannot be
// opened this way at all.  A name-surrogate reparse point (a symbolic
// link, a junction, a mount point) under a name that is written is refused
// too; other reparse points (cloud placeholders, deduplicated files) are
// ordinary files.
void CheckOpened(HANDLE file, const std::string& path, OpenPurpose purpose, Step step) {
  if (GetFileType(file) != FILE_TYPE_DISK) Refuse(step, path, "no file on a disk");
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) return;
  if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    Refuse(step, path, "a directory, not a regular file");
  if (purpose != OpenPurpose::kReading && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      IsReparseTagNameSurrogate(tag.ReparseTag))
    Refuse(step, path, "a symbolic link or junction, and nothing is written through a link");
}

DWORD AccessOf(OpenPurpose purpose) {
  switch (purpose) {
    case OpenPurpose::kReading:
      return GENERIC_READ;
    case OpenPurpose::kWriting:
      return GENERIC_WRITE;
    // Appending reads too, since SeekAppendPosition looks through the file's tail.
    case OpenPurpose::kAppending:
      return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

// Every sharing mode: the locks decide who waits, as flock does on Linux.
HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition, bool reparse_point) {
  // With the reparse flag the handle is the link itself, not its target, so CheckOpened can see
  // the link's tag. Reading goes without the flag and follows links.
  return CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | (reparse_point ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

// Whether the folder of `path` lets this user add a file, by its security
// descriptor, without making one; the error where it does not, else
// ERROR_SUCCESS (also where it cannot be told: the run's open then tells).
DWORD FolderTakesNewFile(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return ERROR_SUCCESS;
  std::wstring folder(length, L'\0');
  wchar_t* name = nullptr;
  const DWORD written = GetFullPathNameW(wide.c_str(), length, folder.data(), &name);
  if (written == 0 || written >= length || name == nullptr) return ERROR_SUCCESS;
  folder.resize(static_cast<std::size_t>(name - folder.data()));
  constexpr SECURITY_INFORMATION kWanted =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(folder.c_str(), kWanted, nullptr, 0, &needed);
  if (needed == 0) return ERROR_SUCCESS;
  std::vector<unsigned char> descriptor(needed);
  if (!GetFileSecurityW(folder.c_str(), kWanted, descriptor.data(), needed, &needed)) return ERROR_SUCCESS;
  HANDLE process_token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process_token))
    return ERROR_SUCCESS;
  HANDLE token = nullptr;
  const bool duplicated = DuplicateToken(process_token, SecurityImpersonation, &token) != 0;
  CloseHandle(process_token);
  if (!duplicated) return ERROR_SUCCESS;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  DWORD access = FILE_ADD_FILE;
  MapGenericMask(&access, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privileges_size = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const bool checked = AccessCheck(descriptor.data(), token, access, &mapping, &privileges, &privileges_size,
                                   &granted, &allowed) != 0;
  CloseHandle(token);
  return checked && !allowed ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

Transferred Failed(DWORD error) { return Transferred{0, TransferErrorNumber(error), SystemText(error)}; }

// A failed open: a directory is refused as on Linux (Windows says only
// that access is denied); any other failure by its error's number.
[[noreturn]] void RaiseOpenError(DWORD error, const std::string& path, OpenPurpose purpose, Step step) {
  // This call may change the thread's last error, which is why the open's error comes in as a
  // parameter.
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    Refuse(step, path, "a directory, not a regular file");
  Raise(OpenErrorNumber(error, purpose, path), step, SystemText(error), path);
}

}  // namespace

NativeFile::~NativeFile() {
  if (native_ >= 0) CloseHandle(Handle(native_));
}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : native_(std::exchange(other.native_, -1)),
      append_only_(other.append_only_),
      shut_out_(other.shut_out_) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    if (native_ >= 0) CloseHandle(Handle(native_));
    native_ = std::exchange(other.native_, -1);
    append_only_ = other.append_only_;
    shut_out_ = other.shut_out_;
  }
  return *this;
}

NativeFile NativeFile::Open(const std::string& path, OpenPurpose purpose, Step step) {
  RefuseDeviceNames(path, step);
  const bool writes = purpose != OpenPurpose::kReading;
  const HANDLE handle = OpenHandle(path, AccessOf(purpose), writes ? OPEN_ALWAYS : OPEN_EXISTING, writes);
  NativeFile file;
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION) RaiseOpenError(error, path, purpose, step);
    file.shut_out_ = true;
    return file;
  }
  file.native_ = reinterpret_cast<std::intptr_t>(handle);
  CheckOpened(handle, path, purpose, step);
  return file;
}

NativeFile NativeFile::Probe(const std::string& path, OpenPurpose purpose, Step step, bool& would_create) {
  RefuseDeviceNames(path, step);
  would_create = false;
  const bool writes = purpose != OpenPurpose::kReading;
  // The access the run asks for, on the file as it is: opening it to write
  // changes nothing, and finds a read-only file as the run would.
  const HANDLE handle = OpenHandle(path, AccessOf(purpose), OPEN_EXISTING, writes);
  NativeFile file;
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
      file.shut_out_ = true;
      return file;
    }
    if (!writes || error != ERROR_FILE_NOT_FOUND) RaiseOpenError(error, path, purpose, step);
    // A new file: its folder must let this user add one.
    const DWORD folder_error = FolderTakesNewFile(path);
    if (folder_error != ERROR_SUCCESS) RaiseOpenError(folder_error, path, purpose, step);
    would_create = true;
    return file;
  }
  file.native_ = reinterpret_cast<std::intptr_t>(handle);
  CheckOpened(handle, path, purpose, step);
  return file;
}

bool NativeFile::TryLock(OpenPurpose purpose, Step step, const std::string& path) {
  // Readers share the lock and writers hold it alone. The call never waits: false means that
  // another holder is in the way, and the caller decides whether to try again.
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (purpose == OpenPurpose::kReading ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
  // Offset zero and the largest length cover the whole file, however far it grows.
  OVERLAPPED whole{};
  if (LockFileEx(Handle(native_), flags, 0, MAXDWORD, MAXDWORD, &whole)) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_LOCK_VIOLATION) Raise(70, step, SystemText(error), path);
  return false;
}

// The lock is held from the open until the close, so no other node can
// find the same position.
std::int64_t NativeFile::SeekAppendPosition(Step step) {
  LARGE_INTEGER size{};
  std::int64_t position = 0;
  if (GetFileSizeEx(Handle(native_), &size) && size.QuadPart > 0) {
    // A file of 1000 bytes is read from 872; a mark at tail[100] gives position 972, so the new
    // text overwrites the mark. A file of 128 bytes or fewer is read from its start.
    const std::int64_t from =
        size.QuadPart > static_cast<std::int64_t>(kAppendScan) ? size.QuadPart - kAppendScan : 0;
    char tail[kAppendScan];
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD got = 0;
    if (!ReadFile(Handle(native_), tail, static_cast<DWORD>(size.QuadPart - from), &got, &at))
      Raise(75, step, SystemText(GetLastError()));
    position = size.QuadPart;
    // The first mark in the tail wins, and without one the position stays at the file's end.
    for (DWORD i = 0; i < got; ++i) {
      if (tail[i] == kEndOfFileMark) {
        position = from + i;
        break;
      }
    }
  }
  LARGE_INTEGER to{};
  // The read above moved the file pointer, so it is set explicitly, also when no mark was found.
  to.QuadPart = position;
  if (!SetFilePointerEx(Handle(native_), to, nullptr, FILE_BEGIN))
    Raise(75, step, SystemText(GetLastError()));
  return position;
}

std::size_t NativeFile::Read(char* into, std::size_t size, Step step) {
  DWORD got = 0;
  if (!ReadFile(Handle(native_), into, static_cast<DWORD>(size), &got, nullptr)) {
    const DWORD error = GetLastError();
    // The end of the file is no error: it reads as 0 bytes.
    if (error == ERROR_HANDLE_EOF) return 0;
    Raise(ReadErrorNumber(error), step, SystemText(error));
  }
  return got;
}

Transferred NativeFile::Write(std::string_view bytes) {
  DWORD wrote = 0;
  if (!WriteFile(Handle(native_), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr))
    return Failed(GetLastError());
  // A write that succeeds without taking a byte is reported as an error, or a caller looping over
  // the rest might never end.
  if (wrote == 0) return Transferred{0, 61, "no room left"};
  return Transferred{wrote, 0, {}};
}

std::int64_t NativeFile::Size() {
  LARGE_INTEGER size{};
  return GetFileSizeEx(Handle(native_), &size) ? size.QuadPart : -1;
}

Transferred NativeFile::Truncate(std::int64_t length) {
  LARGE_INTEGER to{};
  to.QuadPart = length;
  // SetEndOfFile cuts at the file pointer, so the pointer moves first; the next write then goes on
  // at `length`.
  if (!SetFilePointerEx(Handle(native_), to, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(native_)))
    return Failed(GetLastError());
  return {};
}

Transferred NativeFile::Close() {
  // The member is cleared before the close, so the destructor does not close the handle again even
  // when this fails, and a second Close does nothing.
  const HANDLE handle = Handle(std::exchange(native_, -1));
  if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle)) return Failed(GetLastError());
  return {};
}

}  // namespace paxlor
