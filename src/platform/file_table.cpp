#include "platform/file_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <thread>
#include <vector>

#include "errors/numbered_error.h"

namespace paxlor {

namespace {
// What a file is open for; each has its own table of refusals.
enum Role : int { kReader, kWriter, kAppender };
}  // namespace

struct FileTable::Entry {
  int fd = -1;
  Role role = kReader;
  std::vector<char> buffer;  // read-ahead, or bytes waiting to be written
  std::size_t next = 0;      // next unread byte of the read-ahead
  bool ended = false;
  // A writer's file holds exactly what was written to it: an older, longer
  // file is cut to the written length.  Overwriting in place and cutting
  // once costs far less than emptying the file first (ext4 flushes a file
  // that is emptied and rewritten), and leaves the same bytes.
  bool shorten = false;
  off_t written = 0;
};

namespace {

constexpr std::size_t kReadBuffer = 4096;
constexpr std::size_t kAppendScan = 128;
constexpr std::uint8_t kEndOfFileMark = 26;

Step OpenStep(int role) {
  constexpr Step kSteps[] = {Step::kOpenDoorInfo, Step::kOpenDoorFile, Step::kOpenErrorLog};
  return kSteps[role];
}

[[noreturn]] void RaiseOpenError(int error, Role role) {
  constexpr OpenPurpose kPurposes[] = {OpenPurpose::kReading, OpenPurpose::kWriting, OpenPurpose::kAppending};
  Raise(OpenErrorNumber(error, kPurposes[role]), OpenStep(role));
}

// Opens without blocking: a FIFO under the file's name would wait for a
// writer or a reader forever.  Anything but a regular file (or a link to
// one) is refused with 75, and so is a file to be written that is
// read-only: no write bit at all, whoever asks, root too.  Once the file is
// known to be fit, the descriptor blocks as usual again.
int OpenRegular(const std::string& path, int flags, Role role) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return fd;
  struct stat st {};
  const bool fit =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (role == kReader || (st.st_mode & 0222) != 0);
  if (!fit) {
    ::close(fd);
    Raise(75, OpenStep(role));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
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

FileTable::Entry& FileTable::Open(int number) {
  if (number < 1 || number > 255) Raise(52, Step::kFileNumber);
  if (entries_[number]) Raise(55, Step::kFileNumber);
  try {
    entries_[number] = std::make_unique<Entry>();
  } catch (const std::bad_alloc&) {
    Raise(7, Step::kFileNumber);
  }
  return *entries_[number];
}

FileTable::Entry& FileTable::Get(int number) {
  if (number < 1 || number > 255 || !entries_[number]) Raise(52, Step::kFileNumber);
  return *entries_[number];
}

bool FileTable::IsOpen(int number) const { return number >= 1 && number <= 255 && entries_[number]; }

void FileTable::Lock(int fd, int operation, int role) {
  const auto deadline = std::chrono::steady_clock::now() + lock_wait_;
  while (flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      Raise(70, OpenStep(role));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void FileTable::OpenForReading(int number, const std::string& path) {
  const int fd = OpenRegular(path, O_RDONLY, kReader);
  if (fd < 0) RaiseOpenError(errno, kReader);
  Lock(fd, LOCK_SH, kReader);
  Entry* entry = nullptr;
  try {
    entry = &Open(number);
  } catch (...) {
    ::close(fd);
    throw;
  }
  entry->fd = fd;
  entry->role = kReader;
}

void FileTable::OpenForWriting(int number, const std::string& path) {
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT, kWriter);
  if (fd < 0) RaiseOpenError(errno, kWriter);
  Lock(fd, LOCK_EX, kWriter);
  Entry* entry = nullptr;
  try {
    entry = &Open(number);
    entry->buffer.reserve(kWriteBuffer);
  } catch (...) {
    ::close(fd);
    entries_[number].reset();
    throw;
  }
  entry->fd = fd;
  entry->role = kWriter;
  entry->shorten = true;
}

void FileTable::OpenForAppending(int number, const std::string& path) {
  int fd = OpenRegular(path, O_RDWR, kAppender);
  // An append must read the end of the file: write access alone is not
  // enough (EACCES).
  if (fd < 0 && errno == ENOENT) fd = OpenRegular(path, O_RDWR | O_CREAT, kAppender);
  if (fd < 0) RaiseOpenError(errno, kAppender);
  Lock(fd, LOCK_EX, kAppender);

  // The lock is held from here until the close, so no other node can find
  // the same append position.
  struct stat st {};
  off_t position = 0;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    const off_t size = st.st_size;
    const off_t from = size > static_cast<off_t>(kAppendScan) ? size - static_cast<off_t>(kAppendScan) : 0;
    char tail[kAppendScan];
    const ssize_t got = pread(fd, tail, static_cast<std::size_t>(size - from), from);
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      Raise(error == EIO ? 57 : 75, Step::kFindAppendPosition);
    }
    position = size;
    for (ssize_t i = 0; i < got; ++i) {
      if (static_cast<std::uint8_t>(tail[i]) == kEndOfFileMark) {
        position = from + i;
        break;
      }
    }
  }
  if (lseek(fd, position, SEEK_SET) < 0) {
    ::close(fd);
    Raise(75, Step::kFindAppendPosition);
  }
  Entry* entry = nullptr;
  try {
    entry = &Open(number);
    entry->buffer.reserve(kWriteBuffer);
  } catch (...) {
    ::close(fd);
    entries_[number].reset();
    throw;
  }
  entry->fd = fd;
  entry->role = kAppender;
}

void FileTable::Fill(Entry& entry) {
  entry.buffer.resize(kReadBuffer);
  entry.next = 0;
  for (;;) {
    const ssize_t got = ::read(entry.fd, entry.buffer.data(), kReadBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      entry.buffer.clear();
      Raise(error == EIO ? 57 : 75, Step::kReadDoorInfo);
    }
    entry.buffer.resize(static_cast<std::size_t>(got));
    if (got == 0) entry.ended = true;
    return;
  }
}

int FileTable::PeekByte(int number) {
  Entry& entry = Get(number);
  if (entry.ended) return -1;
  if (entry.next >= entry.buffer.size()) {
    Fill(entry);
    if (entry.ended) return -1;
  }
  return static_cast<std::uint8_t>(entry.buffer[entry.next]);
}

int FileTable::ReadByte(int number) {
  const int byte = PeekByte(number);
  if (byte >= 0) ++Get(number).next;
  return byte;
}

void FileTable::EndInput(int number) { Get(number).ended = true; }

void FileTable::Write(int number, std::string_view bytes) {
  Entry& entry = Get(number);
  for (char byte : bytes) {
    if (entry.buffer.size() == kWriteBuffer) Transfer(number, entry, false);
    entry.buffer.push_back(byte);
  }
}

// Sends the buffer to the disk.  A short write is a full disk: the file is
// closed before 61 is raised.  A refused write closes it only at the close.
// Either way no byte of an older file stays behind what was written.
void FileTable::Transfer(int number, Entry& entry, bool closing) {
  const Step step = entry.role == kWriter ? (closing ? Step::kCloseDoorFile : Step::kTransferDoorFile)
                                          : (closing ? Step::kCloseErrorLog : Step::kTransferErrorLog);
  auto fail = [&](int error) {
    CutToWritten(entry);
    if (closing || error == 61) Release(number);
    Raise(error, step);
  };
  std::size_t done = 0;
  while (done < entry.buffer.size()) {
    const ssize_t wrote = ::write(entry.fd, entry.buffer.data() + done, entry.buffer.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) fail(wrote == 0 ? 61 : TransferErrorNumber(errno));
    done += static_cast<std::size_t>(wrote);
    entry.written += wrote;
  }
  entry.buffer.clear();
  if (closing && !CutToWritten(entry)) fail(TransferErrorNumber(errno));
}

bool FileTable::CutToWritten(Entry& entry) {
  struct stat st {};
  if (!entry.shorten || (fstat(entry.fd, &st) == 0 && st.st_size <= entry.written)) return true;
  return ftruncate(entry.fd, entry.written) == 0;
}

void FileTable::Release(int number) {
  if (!IsOpen(number)) return;
  ::close(entries_[number]->fd);
  entries_[number].reset();
}

void FileTable::Close(int number) {
  Entry& entry = Get(number);
  const Role role = entry.role;
  if (role != kReader) Transfer(number, entry, true);
  const int fd = entry.fd;
  entries_[number].reset();
  if (::close(fd) != 0 && role != kReader && errno != EINTR)
    Raise(TransferErrorNumber(errno), role == kWriter ? Step::kCloseDoorFile : Step::kCloseErrorLog);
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
