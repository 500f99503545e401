#include "run/door_information.h"

#include "run/command_tail.h"

namespace paxlor {

DropFileReading ReadDoorInformation(FileTable& files, std::string_view typed_tail) {
  const TailTarget target = ReadTail(typed_tail);
  if (target.names_file) return ReadDropFile(target.path, files);
  return ReadHomeDoorLines(HomePath(target.path), files);
}

std::vector<std::string> RunWrites(const std::vector<std::string>& writes) {
  if (writes.empty()) return {"DOORFILE.SR"};
  return writes;
}

PlannedFile PlanRunFile(std::string_view typed, const DropFileReading& reading,
                        const FormingContext& context) {
  PlannedFile file = NameFile(typed);
  RefuseInputAsOutput(file, reading.path);
  FormFile(file, reading.caller, context);
  return file;
}

}  // namespace paxlor
