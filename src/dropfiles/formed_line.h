// A line formed for a drop file, with where its value came from, and what
// a file is formed for besides the caller: what every format's forming
// shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/dos_terms.h"
#include "platform/clock.h"

namespace paxlor {

// Where a formed line's value came from.
struct LineOrigin {
  enum class Kind : unsigned char {
    kField,       // `field` of the record, as it stood
    kNumber,      // `field` of the record, as a number
    kSeconds,     // the minutes, as seconds
    kAbsent,      // the default: the record has no `field`
    kNoNumber,    // the default: `field` is no number
    kFixed,       // the same for every caller
    kCaller,      // whether the caller is local or remote
    kGraphics,    // whether the caller has ANSI
    kSocket,      // the caller's socket the screen is drawn on
    kDoorSocket,  // the door's own socket (--bridge)
    kClock,       // the date and time of the run
    kDirectory,   // the directory the file is written in
  };
  Kind kind = Kind::kFixed;
  CallerField field = CallerField::kNone;
};

struct FormedLine {
  std::string text;  // without its line end
  LineOrigin origin;
  std::size_t cut_from = 0;  // the length of a value cut to fit its line; 0 when nothing was cut
  std::string note = {};     // what a DOS door's terms changed, and why; empty for nothing
};

// What a file is formed for, besides the caller.
struct FormingContext {
  // The socket the files name: the caller's that the screen is drawn on,
  // or with `door_socket` the door's own (--bridge).
  std::optional<std::int64_t> socket;
  bool door_socket = false;
  LocalTime now;
  std::string directory;  // the directory the file is written in, as a person would paste it
  // For a DOS door (--dos): the drives it sees, and then `directory` is
  // the folder in its terms; the host's own is `host_directory`.
  std::optional<DosTerms> dos;
  std::string host_directory;
  std::optional<int> com;  // --com N: the caller reaches the door through COM N
};

}  // namespace paxlor
