// The door a run starts after its files (`-- DOOR [ARG]...`): looked for
// when the run is planned, before anything is written, and its command
// formed once the files are.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/writing.h"
#include "errors/numbered_error.h"
#include "platform/door_start.h"

namespace paxlor {

struct DoorPlan {
  std::vector<std::string> command;    // DOOR and its arguments, as given
  std::optional<DoorProgram> program;  // where DOOR was found
  std::optional<NumberedError> error;  // else why not: 53 or 75
};
DoorPlan PlanDoor(const std::vector<std::string>& command);

// Stands, in any argument of the door, for the absolute path of the first
// file written.  No shell and no host's escapes (%N, {node}) take it.
inline constexpr std::string_view kDropFilePlaceholder = "@DROPFILE@";

// Stands, with --bridge, for the handle of the door's own socket.
inline constexpr std::string_view kSocketPlaceholder = "@SOCKET@";

// What cmd.exe reads again in a batch file's arguments.
inline constexpr std::string_view kBatchSpecials = "&|<>^%\"";

// The command the door is started with once `written` (the run's files,
// formed, in its order) are: every placeholder replaced (@SOCKET@ by
// `socket`, when there is a door's socket), BBSDEV_DRP the absolute path
// of the BBSDEV.DRP among them, else removed.  Raises the plan's error,
// and 5 for an argument of a batch file that holds one of kBatchSpecials.
DoorCommand FormDoorCommand(const DoorPlan& door, std::span<const PlannedFile> written,
                            const std::optional<std::string>& socket = std::nullopt);

}  // namespace paxlor
