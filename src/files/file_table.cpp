#include "files/file_table.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/native_file.h"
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

  NativeFile file;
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
  std::int64_t written = 0;
  // An append that fails is cut back to where it began, so that the next
  // line does not follow half of this one.  A file with the append-only
  // attribute cannot be cut: its line goes out in one write at its end.
  std::int64_t start = 0;
  bool holding = false;
};

namespace {
constexpr std::size_t kReadBuffer = 4096;
}  // namespace

FileTable::FileTable() = default;

FileTable::~FileTable() { CloseAllQuietly(); }

FileTable::Entry& FileTable::Get(int number) {
  if (number < 1 || number > kLastFileNumber || !entries_[number]) Raise(52, Step::kFileNumber);
  return *entries_[number];
}

bool FileTable::IsOpen(int number) const {
  return number >= 1 && number <= kLastFileNumber && entries_[number];
}

// Another process is waited out, at most lock_wait_ in all: a program
// that holds the file open without sharing it (on Windows), then a lock.
// Past the wait, 70.
NativeFile FileTable::OpenWaiting(const std::string& path, OpenPurpose purpose, Step step, bool probe,
                                  bool& would_create) {
  using Clock = std::chrono::steady_clock;
  last_lock_wait_ = {};
  std::optional<Clock::time_point> start;
  auto waited = [&start] {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *start);
  };
  auto wait = [&](std::string_view what) {
    if (!start) start = Clock::now();
    if (Clock::now() - *start >= lock_wait_) {
      last_lock_wait_ = waited();
      Raise(70, step, "another process " + std::string(what) + " for longer than the wait", path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  NativeFile file;
  for (;;) {
    file =
        probe ? NativeFile::Probe(path, purpose, step, would_create) : NativeFile::Open(path, purpose, step);
    if (!file.shut_out()) break;
    wait("held it open without sharing it");
  }
  if (file)
    while (!file.TryLock(purpose, step, path)) wait("held a lock on it");
  if (start) last_lock_wait_ = waited();
  return file;
}

void FileTable::Open(int number, const std::string& path, OpenPurpose purpose, const FileSteps& steps) {
  if (number < 1 || number > kLastFileNumber) Raise(52, Step::kFileNumber);
  if (entries_[number]) Raise(55, Step::kFileNumber);
  bool would_create = false;
  NativeFile file = OpenWaiting(path, purpose, steps.open, false, would_create);
  std::int64_t start = 0;
  // An append-only file takes each write at its end, whatever a seek says.
  if (purpose == OpenPurpose::kAppending && !file.append_only())
    start = file.SeekAppendPosition(steps.position);
  std::unique_ptr<Entry> entry;
  try {
    entry = std::make_unique<Entry>();
    if (purpose != OpenPurpose::kReading) entry->buffer.reserve(kWriteBuffer);
  } catch (const std::bad_alloc&) {
    Raise(7, Step::kFileNumber);
  }
  entry->file = std::move(file);
  entry->purpose = purpose;
  entry->steps = steps;
  entry->shorten = purpose == OpenPurpose::kWriting;
  entry->start = start;
  entries_[number] = std::move(entry);
  highest_ = std::max(highest_, number);
}

ProbeResult FileTable::Probe(const std::string& path, OpenPurpose purpose, const FileSteps& steps) {
  bool would_create = false;
  OpenWaiting(path, purpose, steps.open, true, would_create);
  return would_create ? ProbeResult::kWouldCreate : ProbeResult::kExists;
}

void FileTable::Fill(Entry& entry) {
  entry.buffer.resize(kReadBuffer);
  entry.next = 0;
  std::size_t got = 0;
  try {
    got = entry.file.Read(entry.buffer.data(), kReadBuffer, entry.steps.transfer);
  } catch (const NumberedError&) {
    entry.buffer.clear();
    throw;
  }
  entry.buffer.resize(got);
  if (got == 0) entry.ended = true;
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

Transferred FileTable::CutToWritten(Entry& entry) {
  if (!entry.shorten) return {};
  const std::int64_t size = entry.file.Size();
  if (size >= 0 && size <= entry.written) return {};
  return entry.file.Truncate(entry.written);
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
    if (entry.purpose == OpenPurpose::kAppending && !entry.file.append_only())
      entry.file.Truncate(entry.start);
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
    const std::size_t left = entry.buffer.size() - done;
    const Transferred wrote = entry.file.Write(std::string_view(entry.buffer.data() + done, left));
    if (wrote.error != 0) fail(wrote.error, wrote.why);
    // An append-only file gets its line in one write, or not at all: the
    // rest of a short write would only follow some other node's line.
    if (entry.file.append_only() && wrote.bytes < left)
      fail(61, "the line was cut short, and an append-only file cannot be cut back");
    done += wrote.bytes;
    entry.written += static_cast<std::int64_t>(wrote.bytes);
  }
  entry.buffer.clear();
  if (closing) {
    const Transferred cut = CutToWritten(entry);
    if (cut.error != 0) fail(cut.error, cut.why);
  }
}

void FileTable::Release(int number) {
  if (IsOpen(number)) entries_[number].reset();
}

void FileTable::Close(int number) {
  Entry& entry = Get(number);
  if (entry.purpose != OpenPurpose::kReading) Transfer(number, entry, true);
  const bool writes = entry.purpose != OpenPurpose::kReading;
  const Step step = entry.steps.close;
  // The signals a rewrite holds wait for the close too.
  const Transferred closed = entry.file.Close();
  entries_[number].reset();
  if (closed.error != 0 && writes) Raise(closed.error, step, closed.why);
}

void FileTable::CloseAll() {
  for (int number = 1; number <= highest_; ++number)
    if (IsOpen(number)) Close(number);
}

void FileTable::CloseAllQuietly() noexcept {
  for (int number = 1; number <= highest_; ++number) {
    if (!IsOpen(number)) continue;
    try {
      Close(number);
    } catch (...) {
      Release(number);
    }
  }
}

}  // namespace paxlor
