// DoorLines: the first 32 lines of the door information file SFDOORS.DAT,
// stored as they stand, and the reader that fills them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_table.h"

namespace paxlor {

class DoorLines {
 public:
  static constexpr int kLineCount = 32;
  const std::string& entry(int n) const { return lines_.at(static_cast<std::size_t>(n - 1)); }
  std::string& entry(int n) { return lines_.at(static_cast<std::size_t>(n - 1)); }
  std::span<const std::string> lines() const { return lines_; }

 private:
  std::array<std::string, kLineCount> lines_;
};

// The steps of the door information file (file number kDoorInfoFile).
inline constexpr FileSteps kDoorInfoSteps{Step::kOpenDoorInfo, Step::kReadDoorInfo, Step::kReadDoorInfo,
                                          Step::kReadDoorInfo};

// The longest line a door information file may hold.
inline constexpr std::size_t kMaxLineLength = 32'766;

// How many lines ended in each way, for a report of what was read.
struct LineEnds {
  int crlf = 0;
  int lf = 0;
  int cr = 0;
  int none = 0;  // the last line, ended by the end of the file
};

// The next line of an open file, without its line end.  CR LF, CR alone and
// LF alone each end a line; NUL is dropped; byte 26 ends the file.  Raises
// 62 when no byte is left as the line begins, 5 for a line of more than
// kMaxLineLength bytes, NUL bytes counted.  Counts the line's end in
// `ends` when given.
std::string ReadTextLine(FileTable& files, int number, LineEnds* ends = nullptr);

// The next line as ReadTextLine reads it, for a line a file may leave
// out: nothing at the end of the file, and nothing for a line of more
// than kMaxLineLength bytes, which ends the reading.  Never raises 62 or 5.
std::optional<std::string> ReadLineIfAny(FileTable& files, int number, LineEnds* ends = nullptr);

// Reads lines 1 to 32 of HomePath + "SFDOORS.DAT" into `lines`; returns the
// path of the file read.
std::string ReadDoorLines(std::string_view home_path, FileTable& files, DoorLines& lines,
                          LineEnds* ends = nullptr);

}  // namespace paxlor
