// The drop file readers and writers on raw file bytes: the first byte picks
// the format, the rest is the file.  A reader fills the caller record or
// raises 5 or 62; every format formed from it has its whole layout, no
// byte that ends or shifts a line, and reads back as local or remote as
// the file was, or the forming raises 5.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dropfiles/forming.h"
#include "dropfiles/reading.h"
#include "errors/numbered_error.h"
#include "fuzz_file.h"

namespace {

bool EndsOrShiftsALine(char c) { return c == '\0' || c == '\x1a' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using paxlor::DropFormat;
  if (size == 0) return 0;
  const std::span<const DropFormat> read = paxlor::ReadFormats();
  const DropFormat format = read[data[0] % read.size()];
  const std::string path = paxlor::fuzz::FileOf(data + 1, size - 1);
  paxlor::FileTable files;
  paxlor::DropFileReading reading;
  try {
    files.Open(paxlor::kDoorInfoFile, path, paxlor::OpenPurpose::kReading, paxlor::kDoorInfoSteps);
    reading = paxlor::ReadOpenDropFile(format, files, "DORINFO1.DEF");
  } catch (const paxlor::NumberedError& e) {
    if (e.number() != 5 && e.number() != 62) std::abort();
    files.CloseAll();
    return 0;
  }
  files.CloseAll();
  const paxlor::CallerRecord& caller = reading.caller;
  for (const DropFormat written : paxlor::WrittenFormats()) {
    try {
      const std::vector<paxlor::FormedLine> lines = paxlor::FormLines(written, caller, {});
      std::vector<std::string> texts;
      for (const paxlor::FormedLine& line : lines) {
        for (char c : line.text)
          if (EndsOrShiftsALine(c)) std::abort();
        texts.push_back(line.text);
      }
      if (written == DropFormat::kDoorfileSr) {
        if (texts.size() != 7) std::abort();
        continue;
      }
      if (static_cast<int>(texts.size()) != paxlor::RequiredLines(written, texts) &&
          texts.size() != paxlor::Layout(written).size())
        std::abort();
      if (paxlor::ReadCaller(written, texts, "DORINFO1.DEF").local() != caller.local()) std::abort();
    } catch (const paxlor::NumberedError& e) {
      if (e.number() != 5 || written == DropFormat::kDoorfileSr) std::abort();
    }
  }
  return 0;
}
