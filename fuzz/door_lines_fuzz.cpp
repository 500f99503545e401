// The door information reader on raw file bytes: it reads 32 lines or
// raises a numbered error, and never reads more than its lines need.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "doorinfo/door_lines.h"
#include "errors/numbered_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("SFDOORS.DAT", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  const std::string home = "/proc/self/fd/" + std::to_string(fd) + "/";
  paxlor::FileTable files;
  paxlor::DoorLines lines;
  std::size_t stored = 0;
  try {
    files.OpenForReading(paxlor::FileTable::kDoorInfo, home.substr(0, home.size() - 1));
    for (int n = 1; n <= paxlor::DoorLines::kUpperBound; ++n) {
      lines.entry(n) = paxlor::ReadTextLine(files, paxlor::FileTable::kDoorInfo);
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
  close(fd);
  return 0;
}
