#include "platform/posix/system_errors.h"

#include <array>
#include <cerrno>
#include <system_error>

namespace paxlor {

std::string SystemText(int error) { return std::generic_category().message(error); }

int OpenErrorNumber(int error, OpenPurpose purpose) {
  // What "any other failure" gives: a file to read is simply not there; a
  // file to write or to append to follows its own table.
  constexpr std::array<int, 3> kOther{53, 67, 75};
  static_assert(kOther.size() == kOpenPurposeCount, "a number for every purpose");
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

int ReadErrorNumber(int error) {
  switch (error) {
    case EWOULDBLOCK:  // a mandatory lock of another program's
      return 70;
    case EIO:
      return 57;
    default:
      return 75;
  }
}

int DirectoryErrorNumber(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return 75;
    case ENAMETOOLONG:
      return 64;
    case EMFILE:
    case ENFILE:
      return 67;
    case ENOMEM:
      return 7;
    case EIO:
      return 57;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return 76;
    default:  // EOVERFLOW and the like: the directory is there but unreadable
      return 75;
  }
}

}  // namespace paxlor
