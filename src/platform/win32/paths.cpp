// Paths on Windows: drive letters, UNC paths and the \\?\ prefix are
// paths, either separator separates, and the file system ignores letter
// case, so a name is opened as it is given: there are no other spellings
// to choose between.
#include "platform/paths.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "errors/numbered_error.h"
#include "platform/win32/system_errors.h"
#include "platform/win32/wide_text.h"

namespace paxlor {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True for "C:\a" and also for "C:a", which is relative to the drive's current directory.
bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The length of a "\\?\" or "\\.\" prefix, which is no part of a name.
std::size_t PrefixLength(std::string_view path) {
  // "\\server\share" gives 0, as its third character is neither '?' nor '.', so a UNC path is
  // checked from its first byte.
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
                 (path[2] == '?' || path[2] == '.') && IsSeparator(path[3])
             ? 4
             : 0;
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

// Every failed query counts as missing, a refused access too; ResolveExisting looks at the error
// itself to tell them apart.
PathKind KindOfAttributes(DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory : PathKind::kRegular;
}

// Keeps the ending separator: "C:\a\b.txt" gives "C:\a\", and a bare "b.txt" gives an empty
// string.
std::string DirectoryOf(const std::string& path) {
  const std::string_view last = LastComponent(path);
  return path.substr(0, path.size() - last.size());
}

}  // namespace

// Returns only for a name that passes; each check raises its own error, so their order decides
// which one a name with several faults gets.
void CheckFileName(std::string_view path) {
  RefuseDeviceNames(std::string(path), Step::kNameCheck);
  if (HasDriveLetter(path) && OnMissingDrive(std::string(path)))
    Raise(68, Step::kDriveCheck, "there is no drive " + std::string(path.substr(0, 2)));
  const std::size_t prefix = PrefixLength(path);
  // With the \\?\ prefix a path runs to 32,767 UTF-16 units, the ending
  // NUL counted; without it to MAX_PATH, 260.
  NameLimits limits;
  limits.utf16 = true;
  limits.unit = "UTF-16 units";
  limits.path = prefix > 0 ? 32'766 : 259;
  if (prefix == 0)
    limits.path_rule =
        "Windows takes a path of less than 260 (MAX_PATH) without the \\\\?\\ prefix; give it as "
        "\\\\?\\C:\\...";
  CheckPathText(path, prefix, limits);
  // Past what every system looks at: a ':' but the drive letter's, and what
  // no Windows name may hold.
  const std::size_t drive = HasDriveLetter(path.substr(prefix)) ? prefix + 2 : prefix;
  // `drive` is the position just after the one ':' allowed: 2 for "C:\a", 6 for "\\?\C:\a".
  // Without a drive letter it equals `prefix`, which i + 1 never does, so any ':' is refused.
  for (std::size_t i = prefix; i < path.size(); ++i) {
    const auto at = [i] { return " at byte " + std::to_string(i + 1); };
    if (path[i] == ':' && i + 1 != drive)
      Raise(64, Step::kNameCheck, "a ':' that is no drive letter's (an alternate data stream)" + at());
    if (path[i] == '<' || path[i] == '>' || path[i] == '"' || path[i] == '|')
      Raise(64, Step::kNameCheck, std::string("'") + path[i] + "', which no Windows name may hold" + at());
  }
}

// Returns the path unchanged when it exists, as a file or a directory. Otherwise it raises 53 for
// a missing file, 68 for a missing drive, 76 for a missing directory, or the number of the
// system's error. A path that is empty or ends in a separator is 53 at once.
std::string ResolveExisting(std::string_view path) {
  const std::string name(path);
  if (LastComponent(name).empty()) Raise(53, Step::kResolvePath);
  if (AttributesOf(name) != INVALID_FILE_ATTRIBUTES) return name;
  // Taken before OnMissingDrive and the second attribute query, which may set another error.
  const DWORD error = GetLastError();
  if (OnMissingDrive(name)) Raise(68, Step::kResolvePath);
  if (error == ERROR_FILE_NOT_FOUND) {
    // The file is missing where its directory is there; else the directory.
    const std::string directory = DirectoryOf(name);
    // An empty directory means a bare name, looked for in the current directory, so only the file
    // can be missing.
    if (directory.empty() || KindOfAttributes(AttributesOf(directory)) == PathKind::kDirectory)
      Raise(53, Step::kResolvePath);
    Raise(76, Step::kResolvePath);
  }
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME)
    Raise(76, Step::kResolvePath);
  Raise(DirectoryErrorNumber(error), Step::kResolvePath, SystemText(error), name);
}

std::optional<FoundPath> FindPathAndKind(std::string_view path) {
  std::string found(path);
  // A device is no file: the name check refuses it.
  for (std::size_t start = 0, i = 0; i <= found.size(); ++i) {
    // The pass with i equal to the size closes the last component: "C:\a\b" is checked as "C:",
    // "a" and "b".
    if (i < found.size() && !IsSeparator(found[i])) continue;
    if (IsDeviceName(std::string_view(found).substr(start, i - start))) return std::nullopt;
    start = i + 1;
  }
  const PathKind kind = KindOfAttributes(AttributesOf(found));
  if (kind == PathKind::kMissing) return std::nullopt;
  return FoundPath{std::move(found), kind};
}

PathKind KindOf(const std::string& path) { return KindOfAttributes(AttributesOf(path)); }

// Stops after a drive's colon as after a separator: "C:a.txt" gives "a.txt", and "C:\a\" gives an
// empty view. The view points into the caller's text and must not outlive it.
std::string_view LastComponent(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1]) && !(start == 2 && HasDriveLetter(path))) --start;
  return path.substr(start);
}

std::string NameInCurrentDirectory(std::string_view name) { return std::string(name); }

std::vector<std::string> OtherSpellingsIn(const std::string&, std::string_view) { return {}; }

namespace {

// The volume and the file index of the file at `path`; nothing when it
// cannot be opened to be looked at.
std::optional<std::tuple<DWORD, DWORD, DWORD>> FileIdentity(const std::string& path) {
  // No access right is asked for, only the file's information. FILE_FLAG_BACKUP_SEMANTICS is what
  // lets a directory be opened.
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool told = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!told) return std::nullopt;
  // A file index is unique only within its volume, so the serial number belongs to the identity.
  return std::tuple(information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow);
}

}  // namespace

// The test of `first` matters: two files that cannot be opened would otherwise compare equal,
// nothing with nothing.
bool SameFile(const std::string& a, const std::string& b) {
  const auto first = FileIdentity(a);
  return first && first == FileIdentity(b);
}

// Splits a path into its longest leading directory that exists and the rest. If "C:\a" exists and
// "C:\a\b" does not, "C:\a\b\c" gives "C:\a" and "b\c"; a relative path whose first part is
// missing gives "." and the whole path.
std::pair<std::string, std::string> ExistingPart(std::string_view path) {
  std::string found = ".";
  std::size_t existing = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    const std::string prefix(path.substr(0, i));
    // A leading separator gives an empty prefix, and "C:" alone means the drive's current
    // directory, not its root; neither is tested.
    if (prefix.empty() || (HasDriveLetter(prefix) && prefix.size() == 2)) continue;
    if (KindOf(prefix) != PathKind::kDirectory) break;
    found = prefix;
    // Skips the separator. When the whole path exists this is one past its size, where substr
    // would throw, hence the comparison in the return.
    existing = i + 1;
  }
  return {found, existing < path.size() ? std::string(path.substr(existing)) : std::string()};
}

// Gives bare names without the folder; an empty `directory` means the current one. Nothing is
// returned when the search cannot start.
std::optional<std::vector<std::string>> EntriesOf(const std::string& directory) {
  const std::string pattern = (directory.empty() ? std::string(".") : directory) + "\\*";
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::string> names;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  // The search promises no order, so the names are sorted by their UTF-8 bytes, capitals before
  // small letters.
  std::sort(names.begin(), names.end());
  return names;
}

// The last component as the disk spells it: "C:\a\readme.txt" may give "README.TXT". The list is
// empty when nothing is found, and the optional always holds a list.
std::optional<std::vector<std::string>> SpellingsOf(const std::string& path) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(Wide(path).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::vector<std::string>{};
  FindClose(search);
  return std::vector<std::string>{Utf8(entry.cFileName)};
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = Wide(path);
  // Asked with no buffer, the call returns the size with the ending NUL; the second call returns
  // the length without it. A second result as large as the buffer means the path grew in between,
  // as when the current directory changed.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // Every failure returns the path as given, so callers cannot tell it from success. The file need
  // not exist.
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return Utf8(full);
}

std::string NativeSeparators(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

// Links are not followed; the path is only made absolute.
std::string RealDirectory(const std::string& directory) { return AbsolutePath(directory); }

bool NamesHaveShortForms() { return true; }

// Needs an existing file, unlike AbsolutePath: for a missing one the query fails and the path
// comes back unchanged.
std::string ShortPathName(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (length == 0) return path;
  std::wstring short_path(length, L'\0');
  const DWORD written = GetShortPathNameW(wide.c_str(), short_path.data(), length);
  if (written == 0 || written >= length) return path;
  short_path.resize(written);
  return Utf8(short_path);
}

std::string InDirectory(const std::string& directory, std::string_view name) {
  std::string path = directory;
  // A backslash after "C:" would change the meaning: "C:a" is in the drive's current directory,
  // "C:\a" in its root.
  const bool drive_alone = path.size() == 2 && HasDriveLetter(path);
  if (path.empty() || (!IsSeparator(path.back()) && !drive_alone)) path += '\\';
  path += name;
  return path;
}

}  // namespace paxlor
