// Reading drop files: the files BBS packages leave for a door, each read
// into the caller record by its format's layout, with the quirks of the
// packages that write it (the COM0 spellings, seconds where minutes
// belong, rates as codes).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"
#include "dropfiles/door_lines.h"
#include "dropfiles/formats.h"
#include "files/file_table.h"

namespace paxlor {

// What was read, and from where.
struct DropFileReading {
  DropFormat format = DropFormat::kSfdoorsDat;
  bool named = false;       // the tail named the file itself
  std::string path;         // the file read
  std::string screen_name;  // what the screen calls it: "Sfdoors.Dat", "Dorinfo3.Def"
  int lines_read = 0;
  LineEnds ends;
  CallerRecord caller;
};

// The caller record of a file of `format` named `file_name` whose lines
// are `lines`: at least RequiredLines of them.  Text fields pass
// unchanged.
// A BBSDEV.DRP's time of logoff counts from `now` (seconds since 1970 UTC).
CallerRecord ReadCaller(DropFormat format, std::span<const std::string> lines, std::string_view file_name,
                        std::int64_t now = 0);

// The lines a reading takes: those a format needs, which are all that the
// screen and DOORFILE.SR show (a run that writes DOORFILE.SR alone reads
// no more), or also every later line of its layout that the file has, for
// the other formats a run writes.
enum class Reach { kNeeded, kWhole };

// How a file is read: its reach, and the UTC instant it is read at.
struct ReadingPlan {
  Reach reach = Reach::kWhole;
  std::int64_t now = 0;
};

// Reads the drop file open as kDoorInfoFile: its required lines, then with
// the whole reach the later lines of its layout that are there.  Raises 62 when
// it ends before its last required line, 5 for a required line that is
// too long.
DropFileReading ReadOpenDropFile(DropFormat format, FileTable& files, std::string_view file_name,
                                 const ReadingPlan& plan = {});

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
DropFileReading ReadDropFile(std::string_view path, FileTable& files, const ReadingPlan& plan = {});

// Reads lines 1 to 32 of HomePath + "SFDOORS.DAT", as ReadDoorLines
// does, into the caller record.
DropFileReading ReadHomeDoorLines(std::string_view home_path, FileTable& files);

}  // namespace paxlor
