#include "doorfile/door_file.h"

#include "platform/paths.h"

namespace paxlor {

void WriteTextLine(FileTable& files, int number, std::string_view text) {
  files.Write(number, text);
  files.Write(number, "\r\n");
}

std::array<std::string, kDoorFileLines> DoorFileLines(const DoorLines& lines) {
  // Values are compared byte for byte: letter case and blanks count.  No
  // comm port goes to the game of a local caller (baud rate 0).
  const bool local = lines.entry(5) == "0";
  return {lines.entry(2), lines.entry(10) == "TRUE" ? "1" : "0", "1",
          "24",           local ? "0" : lines.entry(5),          local ? "0" : lines.entry(6),
          lines.entry(7)};
}

std::vector<std::string> DoorFileNames() {
  constexpr std::string_view kName = "DOORFILE.SR";
  // A door that looks for another spelling (doors match names with exact
  // letter case) must find the current caller too, not the last one.
  std::vector<std::string> names = OtherSpellingsInCurrentDirectory(kName);
  names.insert(names.begin(), std::string(kName));
  return names;
}

void WriteDoorFile(const DoorLines& lines, FileTable& files) {
  const std::array<std::string, kDoorFileLines> texts = DoorFileLines(lines);
  for (const std::string& name : DoorFileNames()) {
    files.Open(kDoorFileNumber, name, OpenPurpose::kWriting, kDoorFileSteps);
    for (const std::string& text : texts) WriteTextLine(files, kDoorFileNumber, text);
    files.Close(kDoorFileNumber);
  }
}

}  // namespace paxlor
