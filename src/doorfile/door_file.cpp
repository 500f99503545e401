#include "doorfile/door_file.h"

#include "platform/paths.h"

namespace paxlor {

void WriteTextLine(FileTable& files, int number, std::string_view text) {
  files.Write(number, text);
  files.Write(number, "\r\n");
}

void WriteDoorFile(const DoorLines& lines, FileTable& files) {
  constexpr int kFile = FileTable::kDoorFile;
  files.OpenForWriting(kFile, NameInCurrentDirectory("DOORFILE.SR"));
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
  files.Close(kFile);
}

}  // namespace paxlor
