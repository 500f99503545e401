// The built-in entries found by name, over the generated table.
#include <algorithm>

#include "console/terminfo_entries.h"
#include "console/terminfo_entry.h"

namespace paxlor {

// A binary search that needs kEntries sorted by name in byte order; letter case counts. The search
// may stop at the next higher name, so the name is compared again before its bytes are parsed.
std::optional<TerminfoEntry> BuiltInTerminfoEntry(std::string_view name) {
  const terminfo_entries::Entry* begin = terminfo_entries::kEntries;
  const terminfo_entries::Entry* end = begin + terminfo_entries::kEntryCount;
  const terminfo_entries::Entry* found =
      std::lower_bound(begin, end, name, [](const terminfo_entries::Entry& entry, std::string_view key) {
        return std::string_view(entry.name) < key;
      });
  if (found == end || name != found->name) return std::nullopt;
  return TerminfoEntry::Parse(found->bytes);
}

}  // namespace paxlor
