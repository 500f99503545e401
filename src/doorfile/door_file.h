// DOORFILE.SR: the seven-line drop file the door game reads, and the text
// line convention of every file this program writes.
#pragma once

#include <string_view>

#include "doorinfo/door_lines.h"
#include "platform/file_table.h"

namespace paxlor {

// The file number DOORFILE.SR is written as, and its steps.
inline constexpr int kDoorFileNumber = 2;
inline constexpr FileSteps kDoorFileSteps{Step::kOpenDoorFile, Step::kTransferDoorFile, Step::kCloseDoorFile,
                                          Step::kOpenDoorFile};

// Byte for byte: letter case and blanks count.
inline bool TextsEqual(std::string_view a, std::string_view b) { return a == b; }

// The text unchanged, then CR LF.
void WriteTextLine(FileTable& files, int number, std::string_view text);

// Writes DOORFILE.SR in the current directory, and the same bytes to every
// other spelling of that name that stands there as a regular file.
void WriteDoorFile(const DoorLines& lines, FileTable& files);

}  // namespace paxlor
