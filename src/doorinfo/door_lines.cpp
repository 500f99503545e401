/*
 * Fills the door information entries from SFDOORS.DAT, one text line per entry in file order.
 * ReadDoorLines builds and resolves the path, opens the file and calls ReadTextLine once per
 * entry, passing the same tally of line ends throughout. It returns the resolved path.
 */
#include "doorinfo/door_lines.h"

#include <new>

#include "errors/numbered_error.h"
#include "platform/paths.h"

namespace paxlor {

namespace {
constexpr int kNul = 0;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
constexpr int kEndOfFileMark = 26;
}  // namespace

std::string ReadTextLine(FileTable& files, int number, LineEnds* ends) {
  LineEnds ignored;
  LineEnds& counted = ends != nullptr ? *ends : ignored;
  auto next = [&] {
    int byte = files.ReadByte(number);
    if (byte == kEndOfFileMark) {
      files.EndInput(number);
      byte = -1;
    }
    return byte;
  };
  int byte = next();
  // Only an end before the first byte raises 62: an empty line returns "", and a last line without
  // an end is returned and counted in none.
  if (byte < 0) Raise(62, Step::kPastEnd);
  std::string line;
  // Every byte of the line counts against the limit, a dropped NUL too: a
  // file of nothing but NUL bytes ends in error 5, not in an endless read.
  std::size_t taken = 0;
  for (;; byte = next()) {
    if (byte < 0) {
      ++counted.none;
      break;
    }
    if (byte == kLineFeed) {
      ++counted.lf;
      break;
    }
    if (byte == kCarriageReturn) {
      // Peeking leaves the byte after a lone CR for the next line: "A", CR, "B" gives "A", then
      // "B".
      const bool pair = files.PeekByte(number) == kLineFeed;
      if (pair) files.ReadByte(number);
      ++(pair ? counted.crlf : counted.cr);
      break;
    }
    if (++taken > kMaxLineLength) Raise(5, Step::kLineTooLong);
    if (byte == kNul) continue;
    try {
      line.push_back(static_cast<char>(byte));
    } catch (const std::bad_alloc&) {
      Raise(14, Step::kLineMemory);
    }
  }
  return line;
}

std::string ReadDoorLines(std::string_view home_path, FileTable& files, DoorLines& lines, LineEnds* ends) {
  std::string name;
  try {
    // No separator is added, so "bbs/" gives "bbs/SFDOORS.DAT" but "bbs" gives "bbsSFDOORS.DAT".
    name = std::string(home_path) + "SFDOORS.DAT";
  } catch (const std::bad_alloc&) {
    Raise(7, Step::kOpenDoorInfo);
  }
  CheckFileName(name);
  std::string path = ResolveExisting(name);
  files.Open(kDoorInfoFile, path, OpenPurpose::kReading, kDoorInfoSteps);
  for (int n = 1; n <= DoorLines::kLineCount; ++n) lines.entry(n) = ReadTextLine(files, kDoorInfoFile, ends);
  files.Close(kDoorInfoFile);
  return path;
}

}  // namespace paxlor
