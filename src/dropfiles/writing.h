// Writing drop files: where a file named by the door script goes, under
// which spellings, and the writing of its formed lines, each ended by CR
// LF (the end that the log's lines carry too, see ErrorLogLine).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/formats.h"
#include "dropfiles/forming.h"
#include "files/file_table.h"

namespace paxlor {

// The steps of a drop file written (file number kDoorFileNumber).
inline constexpr FileSteps kDoorFileSteps{Step::kOpenDoorFile, Step::kTransferDoorFile, Step::kCloseDoorFile,
                                          Step::kOpenDoorFile};

// The text unchanged, then CR LF.
void WriteTextLine(FileTable& files, int number, std::string_view text);

// The format a file named `typed` is written in, told by its last part in
// any letter case; nothing for a name of no format.
std::optional<DropFormat> OutputFormat(std::string_view typed);

// A drop file to be written, formed whole.
struct PlannedFile {
  DropFormat format = DropFormat::kDoorfileSr;
  std::string screen_name;  // "Door32.Sys", whatever the path
  // The file under the spelling given, then every other spelling of it
  // that stands in its directory as a regular file: a door that looks for
  // another spelling (doors match names with exact letter case) must find
  // the current caller too, not the last one.
  std::vector<std::string> names;
  std::vector<FormedLine> lines;
};

// The file `typed` names: a bare name in the current directory (in upper
// case for a DOS door, `dos`, as a DOS program opens it), a path found in
// any letter case on the way.  Raises 64 for a name the system cannot
// hold, 76 for a directory on the way that is missing.
PlannedFile NameFile(std::string_view typed, bool dos = false);

// Forms the file's lines for `caller`, in the directory it is written in;
// raises 5 for a value the format cannot hold.
void FormFile(PlannedFile& file, const CallerRecord& caller, FormingContext context);

// Raises 55 when any name `file` would be written under is the file read,
// `input_path`: a conversion never overwrites the BBS's own file.
void RefuseInputAsOutput(const PlannedFile& file, const std::string& input_path);

// Writes the file's lines under each of its names.
void WritePlannedFile(const PlannedFile& file, FileTable& files);

}  // namespace paxlor
