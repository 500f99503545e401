// The file table's native half: one file of the system's, opened by the
// table's rules (file_table.h), locked, read, written, cut and closed.  The
// table itself (numbering, buffering, the append, the cut back, the error
// numbers of a transfer) is portable; this is what each system does its
// own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/numbered_error.h"

namespace paxlor {

// What a file is opened for.
enum class OpenPurpose {
  kReading,    // an existing file, under a shared lock
  kWriting,    // opened or created under an exclusive lock; nothing changes until the first transfer
  kAppending,  // read and written under an exclusive lock, from the first byte 26 of its last 128
               // bytes, else its end
};
inline constexpr std::size_t kOpenPurposeCount = static_cast<std::size_t>(OpenPurpose::kAppending) + 1;

// How a write, a cut or a close went: the bytes written, or the error
// number it gives (0 for none) and the system's words.
struct Transferred {
  std::size_t bytes = 0;
  int error = 0;
  std::string why;
};

class NativeFile {
 public:
  NativeFile() = default;
  ~NativeFile();
  NativeFile(NativeFile&& other) noexcept;
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  // Opens `path` for `purpose`, creating it for a writer.  A refusal of the
  // table's own rules raises 75; the system's, the open's error number.
  // Where another program holds the file open without sharing it (a
  // sharing violation, which only Windows has), the file comes back
  // unopened and shut_out(), to be tried again.
  static NativeFile Open(const std::string& path, OpenPurpose purpose, Step step);

  // What Open would meet, changing nothing and creating nothing: raises
  // what Open would raise, a read-only file or a folder that takes no new
  // file included.  `would_create` tells a file that is not there yet;
  // else the file comes back opened (not at all when it cannot be read,
  // shut_out() as Open's), for its lock to be tried.
  static NativeFile Probe(const std::string& path, OpenPurpose purpose, Step step, bool& would_create);

  explicit operator bool() const { return native_ >= 0; }
  bool shut_out() const { return shut_out_; }
  // The file takes every write at its end and cannot be cut (chattr +a).
  bool append_only() const { return append_only_; }

  // Tries the lock a purpose needs, shared for reading, else exclusive,
  // without waiting: false where another process holds a lock that it
  // meets; any other refusal raises 70.
  bool TryLock(OpenPurpose purpose, Step step, const std::string& path);

  // Moves to where an append starts: the first byte 26 of the last 128
  // bytes, else the end; returns that position.
  std::int64_t SeekAppendPosition(Step step);

  // Reads at most `size` bytes; 0 at the end.  Raises 57 or 75.
  std::size_t Read(char* into, std::size_t size, Step step);
  // Writes part of `bytes` at least, or fails: a write that takes nothing
  // is a full disk (61).
  Transferred Write(std::string_view bytes);
  // The size now; -1 when it cannot be told.
  std::int64_t Size();
  Transferred Truncate(std::int64_t length);
  // Closes the file; a close of a written file may still fail.
  Transferred Close();

 private:
  std::intptr_t native_ = -1;  // the descriptor, or the handle
  bool append_only_ = false;
  bool shut_out_ = false;
};

}  // namespace paxlor
