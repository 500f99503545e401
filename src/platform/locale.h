// The character set of the locale: the C library's on POSIX; on Windows,
// whose streams get code page 437 unless PAXLOR_CHARSET says otherwise, no
// locale decides.
#pragma once

#include <string>

#include "charset/cp437.h"

namespace paxlor {

// The table for the locale's character set (setlocale must have been
// called); the ASCII stand-ins for a set it does not know.
GlyphTable LocaleGlyphs();

// The table for the locale the environment names (LC_ALL, LC_CTYPE, LANG).
// A UTF-8 name ("en_US.UTF-8") and the C locale are taken as they stand:
// loading a locale is a fair part of a run's start, and a terminal whose
// locale says UTF-8 speaks it even where that locale is not installed.
// Any other name is loaded (setlocale) and asked.  `charset`, when given,
// gets the name of the character set.
GlyphTable EnvironmentLocaleGlyphs(std::string* charset = nullptr);

}  // namespace paxlor
