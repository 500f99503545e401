#include "platform/native_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/system_errors.h"
#include "platform/posix/unique_fd.h"

namespace paxlor {

namespace {

constexpr std::size_t kAppendScan = 128;
constexpr std::uint8_t kEndOfFileMark = 26;
// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

int AccessMode(OpenPurpose purpose) {
  switch (purpose) {
    case OpenPurpose::kReading:
      return O_RDONLY;
    case OpenPurpose::kWriting:
      return O_WRONLY;
    case OpenPurpose::kAppending:
      // An append must read the end of the file: write access alone is
      // not enough (EACCES).
      return O_RDWR;
  }
  return O_RDONLY;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The user the run acts as, which no run changes.
uid_t EffectiveUser() {
  static const uid_t user = geteuid();
  return user;
}

// The users whose links are followed and whose files are opened: the one
// running the program, root, and the owner of the directory that holds the
// name (who could replace the name anyway).  This is the kernel's rule for
// links in sticky directories, kept in every directory.
bool Trusted(uid_t owner, const std::string& path) {
  if (owner == EffectiveUser() || owner == 0) return true;
  struct stat directory {};
  return stat(DirectoryOf(path).c_str(), &directory) == 0 && directory.st_uid == owner;
}

// Whether anyone but the running user and root may make entries in the
// directory that holds `path`: there a second link to a file may have
// been planted to steer a write or a read, whoever owns the file.
bool SharedDirectory(const std::string& path) {
  struct stat directory {};
  if (stat(DirectoryOf(path).c_str(), &directory) != 0) return true;
  return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
         (directory.st_uid != EffectiveUser() && directory.st_uid != 0);
}

std::string TypeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no regular file";
}

[[noreturn]] void Refuse(Step step, const std::string& path, std::string why) {
  Raise(75, step, std::move(why), path);
}

// Whether the file that `name` (an O_PATH descriptor) opens carries the
// append-only attribute (chattr +a).
bool AppendOnly(const UniqueFd& name) {
  struct statx st {};
  return statx(name.get(), "", AT_EMPTY_PATH, 0, &st) == 0 &&
         (st.stx_attributes_mask & STATX_ATTR_APPEND) != 0 && (st.stx_attributes & STATX_ATTR_APPEND) != 0;
}

// Where the link open as `link` (an O_PATH descriptor of `path`) points.
std::string LinkTarget(const UniqueFd& link, const std::string& path, Step step) {
  char target[PATH_MAX];
  const ssize_t length = readlinkat(link.get(), "", target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
    Refuse(step, path, "a symbolic link whose target cannot be read");
  std::string resolved(target, static_cast<std::size_t>(length));
  if (resolved.front() != '/') resolved = DirectoryOf(path) + "/" + resolved;
  return resolved;
}

// Makes the file, never through a link: O_EXCL refuses any name that
// exists, a dangling link too.
UniqueFd Create(const std::string& path, OpenPurpose purpose) {
  return UniqueFd(
      ::open(path.c_str(), AccessMode(purpose) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
}

// What a dry open found.
struct DryOpen {
  bool would_create = false;
  bool exists = false;  // an existing file would be opened
};

// What an open found out about the file besides its descriptor.
struct Opened {
  UniqueFd fd;
  bool append_only = false;
};

// Whether a new file could be made in the directory of `path`: it exists
// (a directory deleted under the run has no links left) and may be
// written.  Sets errno when not.
bool CouldCreate(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) return false;
  if (st.st_nlink == 0) {
    errno = ENOENT;
    return false;
  }
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Opens `path` for `purpose` by the rules of the file table.  A descriptor
// of the name itself (O_PATH, which opens nothing) is looked at first; the
// file is then opened without following links, and must be the very file
// that was looked at, so that nobody can swap the name in between.  A
// refusal of the file table's own raises 75; a refusal of the system's
// returns no descriptor, with errno set.
//
// A dry open (`probe` set) opens nothing for writing and creates nothing:
// it finds whether the open would succeed and what it would meet, and
// returns a read-only descriptor of an existing file for its lock to be
// tried (none where the file cannot be read).
Opened OpenSafely(const std::string& path, OpenPurpose purpose, Step step, DryOpen* probe = nullptr) {
  const bool writes = purpose != OpenPurpose::kReading;
  std::string current = path;
  int links = 0;
  for (int attempt = 0; attempt < 2 * kMaxLinks; ++attempt) {
    UniqueFd name(::open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!name) {
      if (errno != ENOENT || (links == 0 && !writes)) return {};
      if (links > 0) {
        if (writes) Refuse(step, current, "a symbolic link points to it, and nothing is made through a link");
        return {};
      }
      if (probe != nullptr) {
        probe->would_create = CouldCreate(current);
        return {};
      }
      UniqueFd made = Create(current, purpose);
      if (made || errno != EEXIST) return {std::move(made)};
      continue;  // another node made it just now
    }
    struct stat st {};
    if (fstat(name.get(), &st) != 0) return {};
    if (!Trusted(st.st_uid, current))
      Refuse(step, current,
             std::string(S_ISLNK(st.st_mode) ? "a symbolic link" : "a file") + " of user " +
                 std::to_string(st.st_uid) + ", who is neither you, root, nor the owner of its directory");
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) {
        errno = ELOOP;
        return {};
      }
      current = LinkTarget(name, current, step);
      continue;
    }
    if (!S_ISREG(st.st_mode)) Refuse(step, current, TypeName(st.st_mode) + ", not a regular file");
    // A read-only file to be written is refused: no write bit at all,
    // whoever asks, root too.
    if (writes && (st.st_mode & 0222) == 0)
      Refuse(step, current, "read-only: it has no write permission bit");
    if (st.st_nlink > 1 && SharedDirectory(current))
      Refuse(step, current,
             "a file with " + std::to_string(st.st_nlink) +
                 " hard links, in a directory where others can make entries");
    const bool append_only = purpose == OpenPurpose::kAppending && AppendOnly(name);
    // The name's descriptor goes before the file's is taken: the open needs
    // no more descriptors than a plain open does, whatever an abandoned
    // step left open.  The identity check below needs only `st`.
    name.Reset();
    const int mode = AccessMode(purpose) | (append_only ? O_APPEND : 0);
    // A probe opens the file as the run would, without blocking, and
    // closes it unwritten: an open that another program's lease holds
    // up fails as the run's would.
    UniqueFd file(::open(current.c_str(), mode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file) return {};
    if (probe != nullptr) {
      probe->exists = true;
      return {std::move(file), append_only};
    }
    struct stat opened {};
    if (fstat(file.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
      Refuse(step, current, "the name was replaced while it was opened");
    // Once the file is known to be fit, it blocks as usual again.
    fcntl(file.get(), F_SETFL, append_only ? O_APPEND : 0);
    return {std::move(file), append_only};
  }
  errno = ELOOP;
  return {};
}

}  // namespace

namespace {

int TruncateRetrying(int fd, off_t length) {
  int result = 0;
  do {
    result = ftruncate(fd, length);
  } while (result != 0 && errno == EINTR);
  return result;
}

Transferred Failed(int error) { return Transferred{0, TransferErrorNumber(error), SystemText(error)}; }

int LockOperation(OpenPurpose purpose) { return purpose == OpenPurpose::kReading ? LOCK_SH : LOCK_EX; }

}  // namespace

NativeFile::~NativeFile() {
  if (native_ >= 0) ::close(static_cast<int>(native_));
}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : native_(std::exchange(other.native_, -1)),
      append_only_(other.append_only_),
      shut_out_(other.shut_out_) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    if (native_ >= 0) ::close(static_cast<int>(native_));
    native_ = std::exchange(other.native_, -1);
    append_only_ = other.append_only_;
    shut_out_ = other.shut_out_;
  }
  return *this;
}

NativeFile NativeFile::Open(const std::string& path, OpenPurpose purpose, Step step) {
  Opened opened = OpenSafely(path, purpose, step);
  if (!opened.fd) Raise(OpenErrorNumber(errno, purpose), step, SystemText(errno), path);
  NativeFile file;
  file.native_ = opened.fd.Release();
  file.append_only_ = opened.append_only;
  return file;
}

NativeFile NativeFile::Probe(const std::string& path, OpenPurpose purpose, Step step, bool& would_create) {
  DryOpen probe;
  Opened opened = OpenSafely(path, purpose, step, &probe);
  would_create = probe.would_create;
  if (!probe.would_create && !probe.exists)
    Raise(OpenErrorNumber(errno, purpose), step, SystemText(errno), path);
  NativeFile file;
  if (opened.fd) file.native_ = opened.fd.Release();
  file.append_only_ = opened.append_only;
  return file;
}

bool NativeFile::TryLock(OpenPurpose purpose, Step step, const std::string& path) {
  while (flock(static_cast<int>(native_), LockOperation(purpose) | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) Raise(70, step, SystemText(errno), path);
  }
  return true;
}

// The lock is held from the open until the close, so no other node can
// find the same position.
std::int64_t NativeFile::SeekAppendPosition(Step step) {
  const int fd = static_cast<int>(native_);
  struct stat st {};
  off_t position = 0;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    const off_t size = st.st_size;
    const off_t from = size > static_cast<off_t>(kAppendScan) ? size - static_cast<off_t>(kAppendScan) : 0;
    char tail[kAppendScan];
    const ssize_t got = pread(fd, tail, static_cast<std::size_t>(size - from), from);
    if (got < 0) Raise(ReadErrorNumber(errno), step, SystemText(errno));
    position = size;
    for (ssize_t i = 0; i < got; ++i) {
      if (static_cast<std::uint8_t>(tail[i]) == kEndOfFileMark) {
        position = from + i;
        break;
      }
    }
  }
  if (lseek(fd, position, SEEK_SET) < 0) Raise(75, step, SystemText(errno));
  return position;
}

std::size_t NativeFile::Read(char* into, std::size_t size, Step step) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(native_), into, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      Raise(ReadErrorNumber(error), step, SystemText(error));
    }
    return static_cast<std::size_t>(got);
  }
}

Transferred NativeFile::Write(std::string_view bytes) {
  for (;;) {
    const ssize_t wrote = ::write(static_cast<int>(native_), bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0) return Transferred{0, 61, "no room left"};
    if (wrote < 0) return Failed(errno);
    return Transferred{static_cast<std::size_t>(wrote), 0, {}};
  }
}

std::int64_t NativeFile::Size() {
  struct stat st {};
  return fstat(static_cast<int>(native_), &st) == 0 ? st.st_size : -1;
}

Transferred NativeFile::Truncate(std::int64_t length) {
  if (TruncateRetrying(static_cast<int>(native_), static_cast<off_t>(length)) != 0) return Failed(errno);
  return {};
}

Transferred NativeFile::Close() {
  const int fd = static_cast<int>(std::exchange(native_, -1));
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return Failed(errno);
  return {};
}

}  // namespace paxlor
