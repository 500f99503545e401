#include "platform/terminfo.h"

namespace paxlor::terminfo {

// Windows has no terminfo database: the entries built in are all there is.
Found Find(std::string_view name) {
  Found found;
  found.entry = BuiltInTerminfoEntry(name);
  if (found.entry) found.source = Source::kBuiltIn;
  return found;
}

}  // namespace paxlor::terminfo
