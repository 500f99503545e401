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
#include "platform/clock.h"

namespace paxlor {

// Where a formed line's value came from.
struct LineOrigin {
  enum class Kind : unsigned char {
    kField,      // `field` of the record, as it stood
    kNumber,     // `field` of the record, as a number
    kSeconds,    // the minutes, as seconds
    kAbsent,     // the default: the record has no `field`
    kNoNumber,   // the default: `field` is no number
    kFixed,      // the same for every caller
    kCaller,     // whether the caller is local or remote
    kGraphics,   // whether the caller has ANSI
    kSocket,     // the caller's socket the screen is drawn on
    kClock,      // the date and time of the run
    kDirectory,  // the directory the file is written in
  };
  Kind kind = Kind::kFixed;
  CallerField field = CallerField::kNone;
};

struct FormedLine {
  std::string text;  // without its line end
  LineOrigin origin;
  std::size_t cut_from = 0;  // the length of a value cut to fit its line; 0 when nothing was cut
};

// What a file is formed for, besides the caller.
struct FormingContext {
  std::optional<std::int64_t> socket;  // the caller's socket the screen is drawn on
  LocalTime now;
  std::string directory;  // the directory the file is written in, as a person would paste it
};

// The lines of `format` for `caller`.  DOORFILE.SR holds the caller
// summary, every text as it stands.  Every other format takes numbers as
// digits, cuts a text longer than its line takes, and raises 5 for a text
// that holds a control byte (1 to 31 or 127).
std::vector<FormedLine> FormLines(DropFormat format, const CallerRecord& caller,
                                  const FormingContext& context);

// The digits of a plain decimal number without its leading zeros ("007"
// is "7"); nothing for anything else, blanks and signs included.  Every
// writer reads a number of the record so.
std::optional<std::string> NumberDigits(std::string_view text);

// Where a line came from in words: "from line 7 of door32.sys",
// "default: door.sys has no node".
std::string OriginText(const LineOrigin& origin, const CallerRecord& caller);

}  // namespace paxlor
