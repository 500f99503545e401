#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "errors/numbered_error.h"

namespace paxlor {

namespace {

constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kMaxPath = 4095;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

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

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool EntryExists(int dir, const std::string& name) {
  struct stat st {};
  return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The entry of `dir` that matches `name` when case is ignored, the first in
// byte order when several do.
std::optional<std::string> FindIgnoringCase(int dir, std::string_view name) {
  const int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return std::nullopt;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = readdir(entries)) {
    const std::string_view candidate(entry->d_name);
    if (EqualIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  closedir(entries);
  return best;
}

std::string Resolve(int dir, std::string_view name) {
  std::string exact(name);
  if (name == "." || name == ".." || EntryExists(dir, exact)) return exact;
  return FindIgnoringCase(dir, name).value_or(exact);
}

[[noreturn]] void RaiseDirectoryError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      Raise(75, Step::kResolvePath);
    case ENAMETOOLONG:
      Raise(64, Step::kResolvePath);
    default:
      Raise(76, Step::kResolvePath);
  }
}

}  // namespace

void CheckFileName(std::string_view path) {
  if (path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':')
    Raise(68, Step::kDriveCheck);
  if (path.size() > kMaxPath) Raise(64, Step::kNameCheck);
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '*' || c == '?') Raise(64, Step::kNameCheck);
  }
  for (std::string_view part : Components(path))
    if (part.size() > kMaxComponent) Raise(64, Step::kNameCheck);
}

std::string ResolveExisting(std::string_view path) {
  const bool absolute = !path.empty() && IsSeparator(path[0]);
  std::string resolved = absolute ? "/" : "";
  Fd dir(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) RaiseDirectoryError(errno);
  const std::vector<std::string_view> parts = Components(path);
  if (parts.empty()) Raise(53, Step::kResolvePath);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name = Resolve(dir.get(), parts[i]);
    Fd next(openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (next.get() < 0) RaiseDirectoryError(errno);
    dir = std::move(next);
    resolved += name + "/";
  }
  const std::string name = Resolve(dir.get(), parts.back());
  return resolved + name;
}

std::string NameInCurrentDirectory(std::string_view name) {
  Fd dir(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return std::string(name);
  return Resolve(dir.get(), name);
}

}  // namespace paxlor
