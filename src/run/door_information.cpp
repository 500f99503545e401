/*
 * Picks the reader by what ReadTail makes of the tail: a named file goes to ReadDropFile, anything
 * else is a home directory.
 */
#include "run/door_information.h"

#include "run/command_tail.h"

namespace paxlor {

DropFileReading ReadDoorInformation(FileTable& files, std::string_view typed_tail, DoorLines& lines) {
  const TailTarget target = ReadTail(typed_tail);
  if (target.names_file) return ReadDropFile(target.path, files, lines);
  LineEnds ends;
  std::string path = ReadDoorLines(HomePath(target.path), files, lines, &ends);
  return HomeReading(lines, std::move(path), ends);
}

}  // namespace paxlor
