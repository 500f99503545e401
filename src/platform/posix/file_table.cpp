#include "platform/file_table.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <thread>
#include <vector>

#include "platform/posix/unique_fd.h"
#include "platform/signals.h"

namespace paxlor {

struct FileTable::Entry {
  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  Entry(Entry&&) = delete;
  Entry& operator=(Entry&&) = delete;
  // A file being rewritten holds the ending signals until it is done.
  ~Entry() {
    if (holding) ReleaseEndingSignals();
  }

  UniqueFd fd;
  OpenPurpose purpose = OpenPurpose::kReading;
  FileSteps steps{};
  std::vector<char> buffer;  // read-ahead, or bytes waiting to be written
  std::size_t next = 0;      // next unread byte of the read-ahead
  bool ended = false;
  // A writer's file holds exactly what was written to it: an older, longer
  // file is cut to the written length.  Overwriting in place and cutting
  // once costs far less than emptying the file first (ext4 flushes a file
  // that is emptied and rewritten), and leaves the same bytes.
  bool shorten = false;
  off_t written = 0;
  // An append that fails is cut back to where it began, so that the next
  // line does not follow half of this one.  A file with the append-only
  // attribute cannot be cut: its line goes out in one write at its end.
  off_t start = 0;
  bool append_only = false;
  bool holding = false;
};

namespace {

constexpr std::size_t kReadBuffer = 4096;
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

// The users whose links are followed and whose files are opened: the one
// running the program, root, and the owner of the directory that holds the
// name (who could replace the name anyway).  This is the kernel's rule for
// links in sticky directories, kept in every directory.
// The user the run acts as, which no run changes.
uid_t EffectiveUser() {
  static const uid_t user = geteuid();
  return user;
}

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

int TransferErrorNumber(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EROFS:
      return 70;
    case EIO:
      return 57;
    default:
      return 75;
  }
}

void Lock(const UniqueFd& fd, int operation, std::chrono::milliseconds wait, Step step,
          const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (flock(fd.get(), operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) Raise(70, step, SystemReason(errno), path);
    if (std::chrono::steady_clock::now() >= deadline)
      Raise(70, step, "another process held a lock on it for longer than the wait", path);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The position an append starts at: the first byte 26 of the last 128
// bytes, else the end.  The lock is held from here until the close, so no
// other node can find the same position.
off_t SeekAppendPosition(const UniqueFd& fd, Step step) {
  struct stat st {};
  off_t position = 0;
  if (fstat(fd.get(), &st) == 0 && st.st_size > 0) {
    const off_t size = st.st_size;
    const off_t from = size > static_cast<off_t>(kAppendScan) ? size - static_cast<off_t>(kAppendScan) : 0;
    char tail[kAppendScan];
    const ssize_t got = pread(fd.get(), tail, static_cast<std::size_t>(size - from), from);
    if (got < 0) Raise(errno == EIO ? 57 : 75, step, SystemReason(errno));
    position = size;
    for (ssize_t i = 0; i < got; ++i) {
      if (static_cast<std::uint8_t>(tail[i]) == kEndOfFileMark) {
        position = from + i;
        break;
      }
    }
  }
  if (lseek(fd.get(), position, SEEK_SET) < 0) Raise(75, step, SystemReason(errno));
  return position;
}

}  // namespace

int OpenErrorNumber(int error, OpenPurpose purpose) {
  // What "any other failure" gives: the door information file is simply
  // not there; the drop file and the log follow their own tables.
  constexpr int kOther[] = {53, 67, 75};
  const int other = kOther[static_cast<int>(purpose)];
  switch (error) {
    case ENOTDIR:
    case ELOOP:
      return 76;
    case EMFILE:
    case ENFILE:
      return 67;
    case ENOSPC:
    case EDQUOT:
      return purpose == OpenPurpose::kReading ? 53 : 67;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case ENXIO:  // a socket, or a FIFO that nothing reads
    case ENODEV:
    case EOPNOTSUPP:
    case EOVERFLOW:
      return 75;
    case EWOULDBLOCK:  // another program holds a lease on it
    case EROFS:
      return 70;
    case EIO:
      return 57;
    case ENAMETOOLONG:
      return 64;
    case ENOMEM:
      return 7;
    default:
      return other;
  }
}

FileTable::FileTable() = default;

FileTable::~FileTable() { CloseAllQuietly(); }

FileTable::Entry& FileTable::Get(int number) {
  if (number < 1 || number > 255 || !entries_[number]) Raise(52, Step::kFileNumber);
  return *entries_[number];
}

bool FileTable::IsOpen(int number) const { return number >= 1 && number <= 255 && entries_[number]; }

void FileTable::Open(int number, const std::string& path, OpenPurpose purpose, const FileSteps& steps) {
  Opened opened = OpenSafely(path, purpose, steps.open);
  UniqueFd& fd = opened.fd;
  if (!fd) Raise(OpenErrorNumber(errno, purpose), steps.open, SystemReason(errno), path);
  Lock(fd, purpose == OpenPurpose::kReading ? LOCK_SH : LOCK_EX, lock_wait_, steps.open, path);
  off_t start = 0;
  // An append-only file takes each write at its end, whatever a seek says.
  if (purpose == OpenPurpose::kAppending && !opened.append_only)
    start = SeekAppendPosition(fd, steps.position);
  if (number < 1 || number > 255) Raise(52, Step::kFileNumber);
  if (entries_[number]) Raise(55, Step::kFileNumber);
  std::unique_ptr<Entry> entry;
  try {
    entry = std::make_unique<Entry>();
    if (purpose != OpenPurpose::kReading) entry->buffer.reserve(kWriteBuffer);
  } catch (const std::bad_alloc&) {
    Raise(7, Step::kFileNumber);
  }
  entry->fd = std::move(fd);
  entry->purpose = purpose;
  entry->steps = steps;
  entry->shorten = purpose == OpenPurpose::kWriting;
  entry->start = start;
  entry->append_only = opened.append_only;
  entries_[number] = std::move(entry);
}

ProbeResult FileTable::Probe(const std::string& path, OpenPurpose purpose, const FileSteps& steps) const {
  DryOpen probe;
  const Opened opened = OpenSafely(path, purpose, steps.open, &probe);
  const UniqueFd& fd = opened.fd;
  if (probe.would_create) return ProbeResult::kWouldCreate;
  if (!probe.exists) Raise(OpenErrorNumber(errno, purpose), steps.open, SystemReason(errno), path);
  // A lock another node holds now: the run would wait for it, then fail.
  const int operation = (purpose == OpenPurpose::kReading ? LOCK_SH : LOCK_EX) | LOCK_NB;
  if (fd && flock(fd.get(), operation) != 0 && errno == EWOULDBLOCK) return ProbeResult::kLockedNow;
  return ProbeResult::kExists;
}

void FileTable::Fill(Entry& entry) {
  entry.buffer.resize(kReadBuffer);
  entry.next = 0;
  for (;;) {
    const ssize_t got = ::read(entry.fd.get(), entry.buffer.data(), kReadBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      entry.buffer.clear();
      Raise(error == EIO ? 57 : 75, entry.steps.transfer, SystemReason(error));
    }
    entry.buffer.resize(static_cast<std::size_t>(got));
    if (got == 0) entry.ended = true;
    return;
  }
}

std::string_view FileTable::Ahead(int number) {
  Entry& entry = Get(number);
  if (entry.ended) return {};
  if (entry.next >= entry.buffer.size()) {
    Fill(entry);
    if (entry.ended) return {};
  }
  return std::string_view(entry.buffer.data() + entry.next, entry.buffer.size() - entry.next);
}

void FileTable::Take(int number, std::size_t count) { Get(number).next += count; }

void FileTable::EndInput(int number) { Get(number).ended = true; }

void FileTable::Write(int number, std::string_view bytes) {
  Entry& entry = Get(number);
  for (char byte : bytes) {
    if (entry.buffer.size() == kWriteBuffer) Transfer(number, entry, false);
    entry.buffer.push_back(byte);
  }
}

namespace {

int Truncate(const UniqueFd& fd, off_t length) {
  int result = 0;
  do {
    result = ftruncate(fd.get(), length);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool FileTable::CutToWritten(Entry& entry) {
  struct stat st {};
  if (!entry.shorten || (fstat(entry.fd.get(), &st) == 0 && st.st_size <= entry.written)) return true;
  return Truncate(entry.fd, entry.written) == 0;
}

// Sends the buffer to the disk.  A short write is a full disk: the file is
// closed before 61 is raised.  A refused write closes it only at the close.
// Either way no byte of an older file stays behind what was written, and
// no part of a failed append stays in the file (but in an append-only one,
// where nothing can be cut).  The ending signals wait from the first write
// until the file is closed, so that none leaves a file half rewritten.
void FileTable::Transfer(int number, Entry& entry, bool closing) {
  const Step step = closing ? entry.steps.close : entry.steps.transfer;
  auto fail = [&](int error, const std::string& why) {
    if (entry.purpose == OpenPurpose::kAppending && !entry.append_only)
      Truncate(entry.fd, entry.start);
    else
      CutToWritten(entry);
    if (closing || error == 61) Release(number);
    Raise(error, step, why);
  };
  if (!entry.holding && !entry.buffer.empty()) {
    HoldEndingSignals();
    entry.holding = true;
  }
  std::size_t done = 0;
  while (done < entry.buffer.size()) {
    const ssize_t wrote = ::write(entry.fd.get(), entry.buffer.data() + done, entry.buffer.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0)
      fail(wrote == 0 ? 61 : TransferErrorNumber(errno), wrote == 0 ? "no room left" : SystemReason(errno));
    // An append-only file gets its line in one write, or not at all: the
    // rest of a short write would only follow some other node's line.
    if (entry.append_only && static_cast<std::size_t>(wrote) < entry.buffer.size() - done)
      fail(61, "the line was cut short, and an append-only file cannot be cut back");
    done += static_cast<std::size_t>(wrote);
    entry.written += wrote;
  }
  entry.buffer.clear();
  if (closing && !CutToWritten(entry)) fail(TransferErrorNumber(errno), SystemReason(errno));
}

void FileTable::Release(int number) {
  if (IsOpen(number)) entries_[number].reset();
}

void FileTable::Close(int number) {
  Entry& entry = Get(number);
  if (entry.purpose != OpenPurpose::kReading) Transfer(number, entry, true);
  const bool writes = entry.purpose != OpenPurpose::kReading;
  const Step step = entry.steps.close;
  UniqueFd fd = std::move(entry.fd);
  entries_[number].reset();
  if (fd.Reset() != 0 && writes && errno != EINTR)
    Raise(TransferErrorNumber(errno), step, SystemReason(errno));
}

void FileTable::CloseAll() {
  for (int number = 1; number <= 255; ++number)
    if (IsOpen(number)) Close(number);
}

void FileTable::CloseAllQuietly() noexcept {
  for (int number = 1; number <= 255; ++number) {
    if (!IsOpen(number)) continue;
    try {
      Close(number);
    } catch (...) {
      Release(number);
    }
  }
}

}  // namespace paxlor
