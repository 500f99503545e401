// The file table: every open file is known by a number from 1 to 255.
//
// Reads go through a buffer; writes gather in a 512-byte buffer per file
// that goes to the disk when it is full and at the close.  A file opened
// for writing ends up holding exactly what was written to it, whatever it
// held before; one opened for appending is written from its append
// position without being shortened.  Advisory
// locks (flock) keep nodes of a BBS that run at once apart.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace paxlor {

// What a file is opened for; each has its own table of refusals.
enum class OpenPurpose { kReading, kWriting, kAppending };

// The error number of an open refused with `error` (an errno value).
int OpenErrorNumber(int error, OpenPurpose purpose);

class FileTable {
 public:
  static constexpr int kDoorInfo = 1;  // SFDOORS.DAT
  static constexpr int kDoorFile = 2;  // DOORFILE.SR
  static constexpr int kErrorLog = 3;  // PAXLOR.ERR
  static constexpr std::size_t kWriteBuffer = 512;

  FileTable();
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  FileTable(FileTable&&) = delete;
  FileTable& operator=(FileTable&&) = delete;

  // How long a lock that another process holds is waited for.
  void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

  // Every open takes regular files only (or links to one): anything else
  // under the name is refused at once with 75, and no open can block.

  // Opens an existing file under a shared lock.
  void OpenForReading(int number, const std::string& path);
  // Opens or creates a file under an exclusive lock; nothing changes on the
  // disk until the first transfer.
  void OpenForWriting(int number, const std::string& path);
  // Opens or creates a file for reading and writing under an exclusive lock,
  // positioned at the first byte 26 of its last 128 bytes, else at its end.
  void OpenForAppending(int number, const std::string& path);

  // The next byte, or -1 at the end of the file.
  int ReadByte(int number);
  // The next byte without taking it, or -1 at the end.
  int PeekByte(int number);
  // From now on the file reads as ended.
  void EndInput(int number);

  void Write(int number, std::string_view bytes);

  bool IsOpen(int number) const;
  void Close(int number);
  void CloseAll();
  // Closes every file, giving up on whatever cannot be transferred.
  void CloseAllQuietly() noexcept;

 private:
  struct Entry;

  Entry& Open(int number);
  Entry& Get(int number);
  void Lock(int fd, int operation, int role);
  void Fill(Entry& entry);
  void Transfer(int number, Entry& entry, bool closing);
  static bool CutToWritten(Entry& entry);
  void Release(int number);

  std::array<std::unique_ptr<Entry>, 256> entries_;
  std::chrono::milliseconds lock_wait_{1000};
};

}  // namespace paxlor
