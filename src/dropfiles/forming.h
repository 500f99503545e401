// Forming drop files: the lines of a format for the caller record, each
// with where its value came from, formed whole before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/formats.h"
#include "dropfiles/formed_line.h"

namespace paxlor {

// The lines of `format` for `caller`.  DOORFILE.SR holds the caller
// summary, every text as it stands.  Every other format takes numbers as
// digits, cuts a text longer than its line takes, and raises 5 for a text
// that holds a control byte (1 to 31 or 127).
std::vector<FormedLine> FormLines(DropFormat format, const CallerRecord& caller,
                                  const FormingContext& context);

// Where a line came from in words: "from line 7 of door32.sys",
// "default: door.sys has no node".
std::string OriginText(const LineOrigin& origin, const CallerRecord& caller);

}  // namespace paxlor
