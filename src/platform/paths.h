// From the home path a BBS passes (either separator, upper-cased by the
// command tail) to a path of the system: on POSIX a case-sensitive file
// system, where every part is matched without regard to letter case; on
// Windows, whose file system ignores case, the name as given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace paxlor {

// Raises 68 for a drive letter that does not exist (on Linux, any) and 64
// for a name the system cannot hold; on Windows 75 for a device name.
void CheckFileName(std::string_view path);

// How long a path and each of its parts may be: bytes on Linux, UTF-16
// units on Windows, whose calls take UTF-16.
struct NameLimits {
  std::size_t path = 4095;
  std::size_t part = 255;
  bool utf16 = false;
  std::string_view unit = "bytes";
  std::string_view path_rule;  // why the path's limit is what it is, when told
};

// What every system's name check looks at: raises 64 for a path longer
// than the limits, a part longer (either separator ends one), and a
// control byte or a wildcard from byte `from` on (a "\\?\" prefix before
// it is not a name's).
void CheckPathText(std::string_view path, std::size_t from = 0, const NameLimits& limits = {});

// The path of the existing file that `path` names when letter case is
// ignored.  Each directory on the way is the name as typed, else in upper
// case, else the first match of a listing in byte order.  Of several
// spellings of the file itself the most recently modified is taken (the BBS
// has just written it); on a tie the one typed, then the first in byte
// order; in a directory that cannot be listed, the name as typed, else in
// upper case.  Raises 76 when a directory on the way is missing, 53 when
// the file is, 67 when no descriptor is left.
std::string ResolveExisting(std::string_view path);

// The existing file or directory that `path` names, each part matched as
// ResolveExisting matches a directory; nothing when a part is missing or
// cannot be looked up.  Never raises.
std::optional<std::string> FindPath(std::string_view path);

enum class PathKind { kMissing, kRegular, kDirectory, kOther };
// What stands at `path`, links followed.
PathKind KindOf(const std::string& path);

// FindPath's path, and what KindOf says of it.
struct FoundPath {
  std::string path;
  PathKind kind = PathKind::kMissing;
};
std::optional<FoundPath> FindPathAndKind(std::string_view path);

// The last part of a path, or nothing when the path ends in a separator.
std::string_view LastComponent(std::string_view path);

// The name under which a file of the current directory is rewritten: an
// existing file whose name equals `name` when case is ignored, else `name`
// (also when the directory cannot be listed).
std::string NameInCurrentDirectory(std::string_view name);

// The names of the regular files (or links to one) of `directory` ("" for
// the current one) that equal `name` when case is ignored, other than
// `name` itself, in byte order; none when the directory cannot be listed.
// On Windows, whose names ignore case, none.
std::vector<std::string> OtherSpellingsIn(const std::string& directory, std::string_view name);

// Whether `a` and `b` are the same file, links followed: false when either
// is not there.
bool SameFile(const std::string& a, const std::string& b);

// The deepest directory on `path` that exists, as the lookup finds it
// ("." for a relative path of which none does), and the parts after it
// that do not.  Never raises.
std::pair<std::string, std::string> ExistingPart(std::string_view path);

// The names in `directory`, in byte order; nothing when it cannot be
// listed.  Never raises.
std::optional<std::vector<std::string>> EntriesOf(const std::string& directory);

// Every spelling of the file at `path` in its directory, in byte order;
// nothing when the directory cannot be listed.
std::optional<std::vector<std::string>> SpellingsOf(const std::string& path);

// `path` made absolute against the current directory in the system's own
// form (on Windows GetFullPathNameW's), so that a person can paste it;
// `path` itself when the current directory cannot be told.
std::string AbsolutePath(const std::string& path);

// The real path of the existing directory `directory`, absolute, with no
// "." or ".." part and no link on the way (on Windows GetFullPathNameW's),
// so that every spelling of one directory gives one text; AbsolutePath's
// when it cannot be resolved.
std::string RealDirectory(const std::string& directory);

// Whether the system's names have an 8.3 short form (Windows).
bool NamesHaveShortForms();

// The 8.3 short form of the existing `path` (GetShortPathNameW; the long
// form of a part that has no short name); `path` itself on a system whose
// names have none.
std::string ShortPathName(const std::string& path);

// `path` with the system's own separators: on Windows every '/' a '\\',
// as Windows shows a path; elsewhere as it stands.
std::string NativeSeparators(std::string_view path);

// `name` in `directory`, joined by the system's separator; on Windows a
// drive alone ("W:") is its current directory, so the two are joined as
// "W:NAME", which Windows finds there.
std::string InDirectory(const std::string& directory, std::string_view name);

}  // namespace paxlor
