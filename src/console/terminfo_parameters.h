// The parameter language of terminfo's string capabilities, and their
// padding.
#pragma once

#include <string>
#include <string_view>

namespace paxlor {

// A parameterised capability with `first` and `second` filled in, as
// tparm fills them (%p, %d, %i, %?...%t...%e...%;, arithmetic, ...).  The
// output is bounded; padding is kept.
std::string ExpandParameters(std::string_view capability, int first, int second = 0);

// A capability without its padding ("$<5>", "$<2*>", "$<50/>").  The
// delays were for real serial terminals; printed, they would be text in
// the frame.
std::string WithoutPadding(std::string_view capability);

}  // namespace paxlor
