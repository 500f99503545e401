// The terminfo reader on any bytes, and the parameter language on every
// string of an entry it reads: an entry in $TERMINFO is the user's, so
// neither may read outside the bytes, loop or grow without bound.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminfo_entry.h"
#include "console/terminfo_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as a capability of their own, with parameters of every sign.
  for (int parameter : {0, 1, -1, 0x7FFFFFFF})
    if (paxlor::ExpandParameters(bytes, parameter, -parameter).size() > 1024) std::abort();
  const std::optional<paxlor::TerminfoEntry> entry = paxlor::TerminfoEntry::Parse(bytes);
  if (!entry) return 0;
  (void)entry->Name();
  (void)entry->Flag(paxlor::TerminfoFlag::kGeneric);
  (void)entry->Number(paxlor::TerminfoNumber::kColours);
  for (int index = 0; index < 420; ++index) {
    const std::string_view capability = entry->String(static_cast<paxlor::TerminfoString>(index));
    const std::string out = paxlor::ExpandParameters(capability, 24, 79);
    if (out.size() > 1024 || paxlor::WithoutPadding(out).size() > out.size()) std::abort();
  }
  return 0;
}
