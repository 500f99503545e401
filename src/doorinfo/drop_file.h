// Drop files: the files BBS packages leave for a door, each read into the
// same door information entries that SFDOORS.DAT gives (2 the caller's
// name, 5 the baud rate, "0" for a local caller, 6 the comm port, 7 the
// minutes left, 10 "TRUE" or "FALSE" for ANSI, 11 the security level), so
// that everything downstream reads one table whatever the BBS wrote.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doorinfo/door_lines.h"
#include "files/file_table.h"

namespace paxlor {

enum class DropFormat { kSfdoorsDat, kDoorSys, kDoor32Sys, kDorinfoDef, kChainTxt, kCallinfoBbs };

// The entries a format fills, in the order a report lists them.
enum class DoorField { kName, kBaud, kPort, kMinutes, kAnsi, kSecurity };
inline constexpr std::size_t kDoorFieldCount = 6;

// The door information entry that holds a field.
int EntryOf(DoorField field);

// The lines of the file a value was taken from; 0 where none.
struct LineSource {
  int line = 0;
  int also = 0;
  friend bool operator==(const LineSource&, const LineSource&) = default;
};

// What was read, and from where.
struct DropFileReading {
  DropFormat format = DropFormat::kSfdoorsDat;
  bool named = false;        // the tail named the file itself
  std::string path;          // the file read
  std::string reading_name;  // what the screen calls it: "Sfdoors.Dat", "Dorinfo3.Def"
  std::array<LineSource, kDoorFieldCount> sources{};
  bool local = false;
  LineSource local_source;  // the line that told local from remote
  int lines_read = 0;
  LineEnds ends;
};

// The name of a format's file: "DOOR32.SYS", "DORINFOn.DEF".
std::string_view FormatName(DropFormat format);

// The format a drop file's name tells, in any letter case; nothing for any
// other name.
std::optional<DropFormat> FormatOfName(std::string_view file_name);

// The format whose name `file_name` nearly is, for a sysop who mistyped
// it: the same stem ("DOOR32.TXT"), or one edit away ("DORINFO.DEF",
// "DOOR32.SY").  Nothing when no name is that near.
std::optional<DropFormat> NearestFormat(std::string_view file_name);

// The last line of the file a format reads; `lines` holds the lines read so
// far (CALLINFO.BBS reads two more when its baud code is 7).
int LastLineRead(DropFormat format, std::span<const std::string> lines);

// Fills the door information entries from `lines`, lines 1 to
// LastLineRead of a file of `format`.  Text fields pass unchanged.
DropFileReading FillDoorLines(DropFormat format, std::span<const std::string> lines, DoorLines& door_lines);

// Reads the drop file open as kDoorInfoFile, up to the format's last
// line, into `door_lines`.  Raises 62 when it ends before that line, 5 for
// an over-long line.
DropFileReading ReadOpenDropFile(DropFormat format, FileTable& files, DoorLines& door_lines);

// What the command tail names: the drop file itself, or the home directory
// whose SFDOORS.DAT is read.
struct TailTarget {
  bool names_file = false;
  // The drop file as the tail gives it, or the home directory: the one
  // found when it exists, else the tail unchanged.
  std::string path;
};

// A tail whose last part is a drop file's name names that file, whether it
// exists or not.  A tail that names an existing regular file of any other
// name raises 64, without reading it.  Every other tail is a home path.
TailTarget ReadTail(std::string_view command_text);

// Opens the drop file at `path` (any letter case, the newest of several
// spellings) under a shared lock and reads it.  Raises 53 when it is
// missing, 76 when a directory on the way is, 75 for anything but a
// regular file.
DropFileReading ReadDropFile(std::string_view path, FileTable& files, DoorLines& door_lines);

// The reading of SFDOORS.DAT in the home directory, read by ReadDoorLines
// from `path` with `ends`.
DropFileReading HomeReading(const DoorLines& door_lines, std::string path, const LineEnds& ends);

}  // namespace paxlor
