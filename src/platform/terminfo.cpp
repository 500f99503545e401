// What both systems share of finding an entry: the built-in entries where
// the system's database has none.
#include "platform/terminfo.h"

namespace paxlor::terminfo {

Found Find(std::string_view name) {
  if (std::optional<Found> found = FindInDatabase(name)) return std::move(*found);
  Found found;
  found.entry = BuiltInTerminfoEntry(name);
  if (found.entry) found.source = Source::kBuiltIn;
  return found;
}

}  // namespace paxlor::terminfo
