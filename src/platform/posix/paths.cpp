#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "charset/ascii_case.h"
#include "errors/numbered_error.h"
#include "platform/posix/system_errors.h"
#include "platform/posix/unique_fd.h"

namespace paxlor {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A directory on the way is walked as a path, "" being the current
// directory, so that a lookup holds at most one descriptor at a time.
std::string Within(const std::string& directory, std::string_view name) {
  return directory + std::string(name);
}

// Every entry of `directory` that `keep` takes, in byte order; nothing when
// the directory may be searched but not listed (no read permission).  Any
// other listing that fails is an error, never "not there".
template <typename Keep>
std::optional<std::vector<std::string>> Listing(const std::string& directory, Keep keep) {
  const UniqueFd entries(
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!entries && (errno == EACCES || errno == EPERM)) return std::nullopt;
  if (!entries) Raise(DirectoryErrorNumber(errno), Step::kListDirectory);
  std::vector<std::string> found;
  alignas(dirent64) char buffer[16384];
  for (;;) {
    const ssize_t got = getdents64(entries.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Raise(DirectoryErrorNumber(errno), Step::kListDirectory);
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      if (keep(std::string_view(entry->d_name))) found.emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Every entry of `directory` whose name equals `name` when case is ignored.
std::optional<std::vector<std::string>> Spellings(const std::string& directory, std::string_view name) {
  return Listing(directory, [name](std::string_view entry) { return EqualIgnoringCase(entry, name); });
}

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `directory` that stands for `name`: the name as typed, else
// in upper case, else the first match of a listing; nothing when none
// exists.  A directory that cannot be listed, and holds neither, has no
// such entry that can be found.
std::optional<std::string> FindEntry(const std::string& directory, std::string_view name) {
  std::string typed(name);
  if (name == "." || name == ".." || Exists(Within(directory, typed))) return typed;
  std::string upper = AsciiUppercased(name);
  if (upper != typed && Exists(Within(directory, upper))) return upper;
  std::optional<std::vector<std::string>> found = Spellings(directory, name);
  if (!found) Raise(DirectoryErrorNumber(EACCES), Step::kListDirectory);
  if (found->empty()) return std::nullopt;
  return std::move(found->front());
}

std::string ResolveDirectory(const std::string& directory, std::string_view name) {
  return FindEntry(directory, name).value_or(std::string(name));
}

// The parts of the path joined by '/', as a lookup that finds every part
// as typed would give it.
std::string AsTyped(std::string_view path, const std::vector<std::string_view>& parts) {
  std::string typed = !path.empty() && IsSeparator(path[0]) ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) typed.append(i > 0 ? "/" : "").append(parts[i]);
  return typed;
}

PathKind KindOfStat(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return PathKind::kRegular;
  if (S_ISDIR(st.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

bool Newer(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// The file itself: the most recently modified spelling, the one typed on a
// tie, then the first in byte order.  Where the directory cannot be listed,
// the name as typed, else in upper case.
std::string ResolveNewest(const std::string& directory, std::string_view name,
                          std::optional<struct stat> best_stat) {
  std::string best(name);
  const std::optional<std::vector<std::string>> spellings = Spellings(directory, name);
  if (!spellings) {
    std::string upper = AsciiUppercased(name);
    return best_stat || !StatOf(Within(directory, upper)) ? best : upper;
  }
  for (const std::string& spelling : *spellings) {
    if (spelling == name) continue;  // the typed one is the start
    const std::optional<struct stat> st = StatOf(Within(directory, spelling));
    if (st && (!best_stat || Newer(*st, *best_stat))) {
      best = spelling;
      best_stat = st;
    }
  }
  return best;
}

}  // namespace

void CheckFileName(std::string_view path) {
  if (path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':')
    Raise(68, Step::kDriveCheck, "drive letters do not exist on Linux: give the path from /");
  CheckPathText(path);
}

std::string ResolveExisting(std::string_view path) {
  const bool absolute = !path.empty() && IsSeparator(path[0]);
  std::string directory = absolute ? "/" : "";
  const std::vector<std::string_view> parts = Components(path);
  if (parts.empty()) Raise(53, Step::kResolvePath);
  // A path whose directories all exist as written resolves to itself, part
  // by part: one stat tells, of the file as typed where it is there.
  std::string as_written = directory;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) as_written.append(parts[i]).append("/");
  std::optional<struct stat> typed = StatOf(Within(as_written, parts.back()));
  struct stat written {};
  if (typed || (parts.size() > 1 && stat(as_written.c_str(), &written) == 0 && S_ISDIR(written.st_mode)))
    return as_written + ResolveNewest(as_written, parts.back(), typed);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    directory += ResolveDirectory(directory, parts[i]);
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0) Raise(DirectoryErrorNumber(errno), Step::kResolvePath);
    if (!S_ISDIR(st.st_mode)) Raise(76, Step::kResolvePath);
    directory += '/';
  }
  return directory + ResolveNewest(directory, parts.back(), StatOf(Within(directory, parts.back())));
}

std::optional<FoundPath> FindPathAndKind(std::string_view path) {
  const std::vector<std::string_view> parts = Components(path);
  if (parts.empty()) return std::nullopt;
  // Where the path is there as typed, every part of it is.
  std::string found = AsTyped(path, parts);
  struct stat st {};
  if (stat(found.c_str(), &st) == 0) return FoundPath{std::move(found), KindOfStat(st)};
  found = !path.empty() && IsSeparator(path[0]) ? "/" : "";
  try {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) found += '/';
      std::optional<std::string> entry = FindEntry(found, parts[i]);
      if (!entry) return std::nullopt;
      found += *entry;
    }
  } catch (const NumberedError&) {
    return std::nullopt;  // a listing failed: the caller's own lookup tells why
  }
  const PathKind kind = KindOf(found);
  return FoundPath{std::move(found), kind};
}

std::pair<std::string, std::string> ExistingPart(std::string_view path) {
  const bool absolute = !path.empty() && IsSeparator(path[0]);
  const std::vector<std::string_view> parts = Components(path);
  std::string found = absolute ? "/" : ".";
  std::string prefix = absolute ? "/" : "";
  std::size_t existing = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    prefix.append(parts[i]);
    const std::optional<std::string> directory = FindPath(prefix);
    if (!directory || KindOf(*directory) != PathKind::kDirectory) break;
    found = *directory;
    existing = i + 1;
    prefix += '/';
  }
  std::string missing;
  for (std::size_t i = existing; i < parts.size(); ++i)
    missing.append(i > existing ? "/" : "").append(parts[i]);
  return {found, missing};
}

std::optional<std::vector<std::string>> EntriesOf(const std::string& directory) {
  try {
    return Listing(directory, [](std::string_view entry) { return entry != "." && entry != ".."; });
  } catch (const NumberedError&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> SpellingsOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return Spellings(directory, std::string_view(path).substr(directory.size()));
}

PathKind KindOf(const std::string& path) {
  const std::optional<struct stat> st = StatOf(path);
  return st ? KindOfStat(*st) : PathKind::kMissing;
}

std::string_view LastComponent(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return path.substr(start);
}

std::string NameInCurrentDirectory(std::string_view name) {
  std::string exact(name);
  if (Exists(exact)) return exact;
  const std::optional<std::vector<std::string>> found = Spellings("", name);
  return !found || found->empty() ? exact : found->front();
}

std::vector<std::string> OtherSpellingsIn(const std::string& directory, std::string_view name) {
  std::vector<std::string> others;
  const std::string within = directory.empty() || directory.back() == '/' ? directory : directory + '/';
  std::optional<std::vector<std::string>> found = Spellings(within, name);
  if (!found) return others;  // spellings that cannot be seen are left alone
  for (std::string& spelling : *found) {
    if (spelling == name) continue;
    const std::optional<struct stat> st = StatOf(Within(within, spelling));
    if (st && S_ISREG(st->st_mode)) others.push_back(std::move(spelling));
  }
  return others;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<struct stat> first = StatOf(a);
  const std::optional<struct stat> second = StatOf(b);
  return first && second && first->st_dev == second->st_dev && first->st_ino == second->st_ino;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char directory[4096];
  if (getcwd(directory, sizeof directory) == nullptr) return path;
  return InDirectory(directory, path);
}

std::string NativeSeparators(std::string_view path) { return std::string(path); }

bool NamesHaveShortForms() { return false; }

std::string ShortPathName(const std::string& path) { return path; }

std::string RealDirectory(const std::string& directory) {
  char* real = realpath(directory.c_str(), nullptr);
  if (real == nullptr) return AbsolutePath(directory);
  std::string path(real);
  std::free(real);
  return path;
}

std::string InDirectory(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace paxlor
