#include "platform/terminfo.h"

namespace paxlor::terminfo {

// Windows has no terminfo database: the entries built in are all there is.
std::optional<Found> FindInDatabase(std::string_view) { return std::nullopt; }

}  // namespace paxlor::terminfo
