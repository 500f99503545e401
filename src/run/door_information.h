// The door information of a run: from the drop file the tail names, else
// from SFDOORS.DAT in the home directory.  A conversion and a check read it
// the same way.
#pragma once

#include <string_view>

#include "doorinfo/door_lines.h"
#include "doorinfo/drop_file.h"
#include "files/file_table.h"

namespace paxlor {

DropFileReading ReadDoorInformation(FileTable& files, std::string_view typed_tail, DoorLines& lines);

}  // namespace paxlor
