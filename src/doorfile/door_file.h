// DOORFILE.SR: the seven-line drop file the door game reads, and how a line
// of text is written to it: the bytes unchanged, then CR LF (the end that
// the log's lines carry too, see ErrorLogLine).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "doorinfo/door_lines.h"
#include "files/file_table.h"

namespace paxlor {

// The file number DOORFILE.SR is written as, and its steps.
inline constexpr int kDoorFileNumber = 2;
inline constexpr FileSteps kDoorFileSteps{Step::kOpenDoorFile, Step::kTransferDoorFile, Step::kCloseDoorFile,
                                          Step::kOpenDoorFile};

// The text unchanged, then CR LF.
void WriteTextLine(FileTable& files, int number, std::string_view text);

inline constexpr std::size_t kDoorFileLines = 7;

// The seven lines DOORFILE.SR holds for `lines`, without their ends.
std::array<std::string, kDoorFileLines> DoorFileLines(const DoorLines& lines);

// The names DOORFILE.SR is written under in the current directory: the
// name itself, then every other spelling of it that stands there as a
// regular file.
std::vector<std::string> DoorFileNames();

// Writes DoorFileLines to every one of DoorFileNames.
void WriteDoorFile(const DoorLines& lines, FileTable& files);

}  // namespace paxlor
