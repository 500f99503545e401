// The drop file readers on raw file bytes: the first byte picks the format,
// the rest is the file.  A reader fills its entries or raises 5 or 62, and
// never reads more than its lines need.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doorinfo/drop_file.h"
#include "errors/numbered_error.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto format = static_cast<paxlor::DropFormat>(data[0] % 6);
  const std::string path = paxlor::fuzz::FileOf(data + 1, size - 1);
  paxlor::FileTable files;
  paxlor::DoorLines lines;
  try {
    files.Open(paxlor::kDoorInfoFile, path, paxlor::OpenPurpose::kReading, paxlor::kDoorInfoSteps);
    const paxlor::DropFileReading reading = paxlor::ReadOpenDropFile(format, files, lines);
    std::size_t stored = 0;
    for (int n = 1; n <= paxlor::DoorLines::kLineCount; ++n) stored += lines.entry(n).size();
    // The name of DORINFOn.DEF joins two lines with a blank; every other
    // entry is at most a line of the file.
    if (stored > 6 * (size + 1)) std::abort();
    if (reading.local && lines.entry(5) != "0") std::abort();
    for (int entry : {2, 5, 6, 7, 10, 11})
      for (char c : lines.entry(entry))
        if (c == '\0' || c == '\x1a' || c == '\r' || c == '\n') std::abort();
    if (lines.entry(10) != "TRUE" && lines.entry(10) != "FALSE" && format != paxlor::DropFormat::kSfdoorsDat)
      std::abort();
  } catch (const paxlor::NumberedError& e) {
    if (e.number() != 5 && e.number() != 62) std::abort();
  }
  files.CloseAll();
  return 0;
}
