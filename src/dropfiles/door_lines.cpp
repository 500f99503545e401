#include "dropfiles/door_lines.h"

#include <new>

#include "errors/numbered_error.h"
#include "platform/paths.h"

namespace paxlor {

namespace {
constexpr char kNul = 0;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;
constexpr char kEndOfFileMark = 26;

// A byte that ends the line or the file, or is dropped from the line.
bool EndsOrDrops(char byte) {
  return byte == kLineFeed || byte == kCarriageReturn || byte == kEndOfFileMark || byte == kNul;
}

enum class LineEnd { kLine, kNoneLeft, kTooLong };

// The next line into `line`, and how it ended; a line too long is left
// where it stands.  Inlined into both readers: it runs for every line.
[[gnu::always_inline]] inline LineEnd ReadInto(FileTable& files, int number, LineEnds* ends,
                                               std::string& line) {
  LineEnds ignored;
  LineEnds& counted = ends != nullptr ? *ends : ignored;
  // Every byte of the line counts against the limit, a dropped NUL too: a
  // file of nothing but NUL bytes ends in error 5, not in an endless read.
  std::size_t taken = 0;
  for (bool first = true;; first = false) {
    const std::string_view ahead = files.Ahead(number);
    std::size_t plain = 0;
    while (plain < ahead.size() && !EndsOrDrops(ahead[plain])) ++plain;
    if (plain > 0) {
      if (taken + plain > kMaxLineLength) return LineEnd::kTooLong;
      try {
        line.append(ahead.substr(0, plain));
      } catch (const std::bad_alloc&) {
        Raise(14, Step::kLineMemory);
      }
      taken += plain;
      files.Take(number, plain);
      continue;
    }
    // The end of the file, or its end mark.
    if (ahead.empty() || ahead[0] == kEndOfFileMark) {
      files.EndInput(number);
      if (first) return LineEnd::kNoneLeft;
      ++counted.none;
      break;
    }
    const char byte = ahead[0];
    files.Take(number, 1);
    if (byte == kLineFeed) {
      ++counted.lf;
      break;
    }
    if (byte == kCarriageReturn) {
      const std::string_view after = files.Ahead(number);
      const bool pair = !after.empty() && after[0] == kLineFeed;
      if (pair) files.Take(number, 1);
      ++(pair ? counted.crlf : counted.cr);
      break;
    }
    if (++taken > kMaxLineLength) return LineEnd::kTooLong;  // a NUL, dropped
  }
  return LineEnd::kLine;
}

}  // namespace

std::string ReadTextLine(FileTable& files, int number, LineEnds* ends) {
  std::string line;
  switch (ReadInto(files, number, ends, line)) {
    case LineEnd::kNoneLeft:
      Raise(62, Step::kPastEnd);
    case LineEnd::kTooLong:
      Raise(5, Step::kLineTooLong);
    case LineEnd::kLine:
      break;
  }
  return line;
}

std::optional<std::string> ReadLineIfAny(FileTable& files, int number, LineEnds* ends) {
  std::string line;
  if (ReadInto(files, number, ends, line) != LineEnd::kLine) return std::nullopt;
  return line;
}

std::string ReadDoorLines(std::string_view home_path, FileTable& files, DoorLines& lines, LineEnds* ends) {
  std::string name;
  try {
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
