// The file table: every open file is known by a number from 1 to 255.
//
// Reads go through a buffer; writes gather in a 512-byte buffer per file
// that goes to the disk when it is full and at the close.  A file opened
// for writing ends up holding exactly what was written to it, whatever it
// held before; one opened for appending is written from its append
// position without being shortened.  Locks (flock on Linux, LockFileEx on
// Windows) keep nodes of a BBS that run at once apart.
//
// Every open takes regular files only; anything else under the name is
// refused at once with 75, and no open can block.  On Linux a symbolic
// link is followed only where it belongs to the user running the program,
// to root, or to the owner of the directory that holds it; a regular file
// must belong to one of them too (another user's may be a hard link
// planted to steer a write); nothing is opened for writing before it is
// known to be a regular file, and nothing is ever created through a
// dangling link.  On Windows no device is ever opened, and nothing is
// written through a link or junction.  The open itself is each system's
// (native_file.h).
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "errors/numbered_error.h"
#include "platform/native_file.h"

namespace paxlor {

// Where a file's failures are raised, as its owner names the steps.
struct FileSteps {
  Step open;
  Step transfer;  // a read, or a write to the disk
  Step close;
  Step position;  // finding the append position
};

// The numbers a run's files are open as: the door information file (the
// drop file or SFDOORS.DAT read), a drop file written, the error log.
inline constexpr int kDoorInfoFile = 1;
inline constexpr int kDoorFileNumber = 2;
inline constexpr int kErrorLogNumber = 3;
inline constexpr int kLastFileNumber = 255;

// What an open would meet, as a probe finds it.
enum class ProbeResult {
  kExists,       // an existing file that would be opened
  kWouldCreate,  // no file yet: it would be created
};

class FileTable {
 public:
  static constexpr std::size_t kWriteBuffer = 512;

  FileTable();
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  FileTable(FileTable&&) = delete;
  FileTable& operator=(FileTable&&) = delete;

  // How long a lock that another process holds is waited for.
  void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

  // Opens `path` as file `number`: 52 for a number out of 1 to 255, 55
  // for one in use, both before anything is opened, locked or made.
  void Open(int number, const std::string& path, OpenPurpose purpose, const FileSteps& steps);

  // What Open would do, found without opening anything for writing or
  // creating anything: raises what Open would raise (only a full disk is
  // found by nothing but a write), else tells what it would meet.  A lock
  // another process holds is waited for as Open waits for it.
  ProbeResult Probe(const std::string& path, OpenPurpose purpose, const FileSteps& steps);

  // How long the last Open or Probe waited for another process (its lock,
  // or on Windows its open without sharing), the whole wait where that
  // ended in 70; zero where nothing was waited for.
  std::chrono::microseconds last_lock_wait() const { return last_lock_wait_; }

  // The bytes read ahead and not yet taken, reading more when none are
  // left; empty at the end of the file.
  std::string_view Ahead(int number);
  // Takes `count` of the bytes Ahead gave.
  void Take(int number, std::size_t count);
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

  Entry& Get(int number);
  void Fill(Entry& entry);
  void Transfer(int number, Entry& entry, bool closing);
  static Transferred CutToWritten(Entry& entry);
  void Release(int number);
  NativeFile OpenWaiting(const std::string& path, OpenPurpose purpose, Step step, bool probe,
                         bool& would_create);

  std::array<std::unique_ptr<Entry>, kLastFileNumber + 1> entries_;
  int highest_ = 0;  // no number above it has been opened
  std::chrono::milliseconds lock_wait_{1000};
  std::chrono::microseconds last_lock_wait_{0};
};

}  // namespace paxlor
