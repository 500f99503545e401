// The character set the glyphs go out in, and the glyph table that spells
// each code page 437 byte in it.
#pragma once

#include <optional>
#include <string_view>

#include "console/cp437.h"

namespace paxlor {

// A terminfo entry describes a terminal that shows code page 437 itself
// when its line-drawing map sends every box line as its code page 437 byte,
// and entering that map switches no character set (no SO, no designation).
bool ShowsCp437(std::string_view acsc, std::string_view smacs);

// The table for a character set named by the user or the locale: CP437
// (also IBM437, 437), UTF-8 (also UTF8) and ASCII are built in, any other
// name goes through iconv.  Nothing when iconv does not know the name.
std::optional<GlyphTable> NamedCharsetGlyphs(std::string_view name);

// The table for the locale's character set (setlocale must have been
// called); the ASCII stand-ins when iconv cannot convert to it.
GlyphTable LocaleGlyphs();

// The table for the locale the environment names (LC_ALL, LC_CTYPE, LANG).
// A UTF-8 name ("en_US.UTF-8") and the C locale are taken as they stand:
// loading a locale is a fair part of a run's start, and a terminal whose
// locale says UTF-8 speaks it even where that locale is not installed.
// Any other name is loaded (setlocale) and asked.
GlyphTable EnvironmentLocaleGlyphs();

}  // namespace paxlor
