#include "doorfile/door_file.h"

#include "platform/paths.h"

namespace paxlor {

void WriteTextLine(FileTable& files, int number, std::string_view text) {
  files.Write(number, text);
  files.Write(number, "\r\n");
}

namespace {

void WriteLines(const DoorLines& lines, FileTable& files) {
  constexpr int kFile = kDoorFileNumber;
  WriteTextLine(files, kFile, lines.entry(2));
  WriteTextLine(files, kFile, TextsEqual(lines.entry(10), "TRUE") ? "1" : "0");
  WriteTextLine(files, kFile, "1");
  WriteTextLine(files, kFile, "24");
  // No comm port goes to the game of a local caller (baud rate 0).
  if (TextsEqual(lines.entry(5), "0")) {
    WriteTextLine(files, kFile, "0");
    WriteTextLine(files, kFile, "0");
  } else {
    WriteTextLine(files, kFile, lines.entry(5));
    WriteTextLine(files, kFile, lines.entry(6));
  }
  WriteTextLine(files, kFile, lines.entry(7));
}

}  // namespace

void WriteDoorFile(const DoorLines& lines, FileTable& files) {
  constexpr std::string_view kName = "DOORFILE.SR";
  // A door that looks for another spelling (doors match names with exact
  // letter case) must find the current caller too, not the last one.
  std::vector<std::string> names = OtherSpellingsInCurrentDirectory(kName);
  names.insert(names.begin(), std::string(kName));
  for (const std::string& name : names) {
    files.Open(kDoorFileNumber, name, OpenPurpose::kWriting, kDoorFileSteps);
    WriteLines(lines, files);
    files.Close(kDoorFileNumber);
  }
}

}  // namespace paxlor
