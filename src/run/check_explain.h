// Why a checked run fails, told so that a sysop can act on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/reading.h"
#include "errors/numbered_error.h"
#include "run/check_report.h"

namespace paxlor {

// A file too short for its format, read to its end as the run read it.
struct ShortFile {
  bool named = false;  // a drop file named in the tail, not SFDOORS.DAT in a home
  std::string path;
  std::vector<std::string> lines;
  DropFormat format = DropFormat::kSfdoorsDat;
};

std::optional<ShortFile> ReadShortFile(std::string_view typed);

// The facts that explain `error`, the error of a run on `typed`: the file
// and the cause, and for the errors a door script meets most what stands
// where.  `read` is the short file where the caller has read it already.
void Explain(Report& r, const NumberedError& error, std::string_view typed, const ShortFile* read = nullptr);

}  // namespace paxlor
