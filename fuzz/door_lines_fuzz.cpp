// The door information reader on raw file bytes: it reads 32 lines or
// raises a numbered error, and never reads more than its lines need.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dropfiles/door_lines.h"
#include "errors/numbered_error.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = paxlor::fuzz::FileOf(data, size);
  paxlor::FileTable files;
  paxlor::DoorLines lines;
  std::size_t stored = 0;
  try {
    files.Open(paxlor::kDoorInfoFile, path, paxlor::OpenPurpose::kReading, paxlor::kDoorInfoSteps);
    for (int n = 1; n <= paxlor::DoorLines::kLineCount; ++n) {
      lines.entry(n) = paxlor::ReadTextLine(files, paxlor::kDoorInfoFile);
      stored += lines.entry(n).size();
      for (char c : lines.entry(n))
        if (c == '\0' || c == '\x1a' || c == '\r' || c == '\n') std::abort();
      if (lines.entry(n).size() > paxlor::kMaxLineLength) std::abort();
    }
  } catch (const paxlor::NumberedError& e) {
    if (e.number() != 5 && e.number() != 62) std::abort();
  }
  if (stored > size) std::abort();
  files.CloseAll();
  return 0;
}
