/*
 * Turns the door command as typed into one that can be started, in two phases. PlanDoor looks the
 * program up and keeps either it or the error in the plan. FormDoorCommand raises a kept error
 * first, then fills the placeholders from the formed files and the socket handle.
 */
#include "run/door_command.h"

#include "platform/paths.h"
#include "run/check_report.h"

namespace paxlor {

namespace {

std::string Replaced(std::string text, std::string_view placeholder, std::string_view value) {
  // The search goes on behind the inserted value, so a value that itself contains the placeholder
  // is not replaced again without end.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

std::string WrittenPath(const PlannedFile& file) {
  return NativeSeparators(AbsolutePath(file.names.front()));
}

}  // namespace

DoorPlan PlanDoor(const std::vector<std::string>& command) {
  DoorPlan door;
  door.command = command;
  door.error = Raised([&] { door.program = FindDoor(command.front()); });
  return door;
}

DoorCommand FormDoorCommand(const DoorPlan& door, std::span<const PlannedFile> written,
                            const std::optional<std::string>& socket) {
  if (door.error) throw *door.error;
  DoorCommand command;
  command.program = *door.program;
  const std::string first = written.empty() ? std::string() : WrittenPath(written.front());
  for (std::size_t i = 0; i < door.command.size(); ++i) {
    std::string argument = i == 0 ? door.command[i] : Replaced(door.command[i], kDropFilePlaceholder, first);
    if (i > 0 && socket) argument = Replaced(std::move(argument), kSocketPlaceholder, *socket);
    // Tested after the placeholders are filled, so a special character that came in with the
    // file's path, such as the % of a folder named 100%, is refused too.
    if (command.program.batch && i > 0 && argument.find_first_of(kBatchSpecials) != std::string::npos)
      Raise(5, Step::kDoorArgument,
            "argument " + std::to_string(i) + " of the batch file holds one of " +
                std::string(kBatchSpecials) + ", which cmd.exe would read again",
            command.program.path);
    command.arguments.push_back(std::move(argument));
  }
  // With several BBSDEV.DRP files the first in the written order counts.
  for (const PlannedFile& file : written)
    if (file.format == DropFormat::kBbsdevDrp && !command.bbsdev_drp) command.bbsdev_drp = WrittenPath(file);
  return command;
}

}  // namespace paxlor
