// Finding the terminfo entry of a terminal name: the system's database
// first, searched as ncurses searches it ($TERMINFO, ~/.terminfo, each
// directory of $TERMINFO_DIRS, where an empty one is /usr/share/terminfo,
// then /etc/terminfo, /lib/terminfo and /usr/share/terminfo), then the
// entries built into the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/terminfo_entry.h"

namespace paxlor::terminfo {

enum class Source { kNone, kDatabase, kBuiltIn };

struct Found {
  std::optional<TerminfoEntry> entry;
  Source source = Source::kNone;
  std::string path;  // the database file read
};

// The entry of `name`.  A printer's (hc), and a generic entry (gn) that
// cannot address the cursor and clear, are none, as for setupterm.  With PAXLOR_TEST_NO_TERMINFO_DATABASE
// set and not empty the database is not read (a setting for tests).
Found Find(std::string_view name);

// The entry of `name` in the system's database alone, searched as above;
// nothing where it has none, or the database has no such entry (Windows
// has no database).
std::optional<Found> FindInDatabase(std::string_view name);

}  // namespace paxlor::terminfo
