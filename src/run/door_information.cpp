/*
 * Reads the caller's door information and forms from it the files a run writes; PlanRunFile takes
 * the reading that ReadDoorInformation returned.
 */
#include "run/door_information.h"

#include "run/command_tail.h"

namespace paxlor {

DropFileReading ReadDoorInformation(FileTable& files, std::string_view typed_tail, const ReadingPlan& plan) {
  const TailTarget target = ReadTail(typed_tail);
  if (target.names_file) return ReadDropFile(target.path, files, plan);
  return ReadHomeDoorLines(HomePath(target.path), files);
}

Reach ReachOf(const std::vector<std::string>& writes) {
  // One format other than DOORFILE.SR is enough for kWhole. An empty list gives kNeeded, which
  // fits the DOORFILE.SR that RunWrites then supplies.
  for (const std::string& typed : writes)
    if (OutputFormat(typed) != DropFormat::kDoorfileSr) return Reach::kWhole;
  return Reach::kNeeded;
}

std::span<const std::string> RunWrites(const std::vector<std::string>& writes) {
  // Static, since the returned span points into it.
  static const std::string kDoorFile[] = {"DOORFILE.SR"};
  if (writes.empty()) return kDoorFile;
  return writes;
}

PlannedFile PlanRunFile(std::string_view typed, const DropFileReading& reading,
                        const FormingContext& context) {
  PlannedFile file = NameFile(typed, context.dos.has_value());
  RefuseInputAsOutput(file, reading.path);
  FormFile(file, reading.caller, context);
  return file;
}

}  // namespace paxlor
