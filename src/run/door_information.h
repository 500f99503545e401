// The door information of a run: from the drop file the tail names, else
// from SFDOORS.DAT in the home directory.  A conversion and a check read it
// the same way.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/forming.h"
#include "dropfiles/reading.h"
#include "dropfiles/writing.h"
#include "files/file_table.h"

namespace paxlor {

// The files a run writes: those --write named, in order, else DOORFILE.SR.
std::span<const std::string> RunWrites(const std::vector<std::string>& writes);

// The lines of the drop file that the files of --write (`writes`) need.
Reach ReachOf(const std::vector<std::string>& writes);

DropFileReading ReadDoorInformation(FileTable& files, std::string_view typed_tail, const ReadingPlan& plan);

// The file `typed` names, formed for the caller `reading` read, and
// refused with 55 when it is the file read.
PlannedFile PlanRunFile(std::string_view typed, const DropFileReading& reading,
                        const FormingContext& context);

}  // namespace paxlor
