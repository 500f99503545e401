// The character set the glyphs go out in, and the glyph table that spells
// each code page 437 byte in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace paxlor {

// A terminfo entry describes a terminal that shows code page 437 itself
// when its line-drawing map sends every box line as its code page 437 byte,
// and entering that map switches no character set (no SO, no designation).
bool ShowsCp437(std::string_view acsc, std::string_view smacs);

// "UTF-8" or "UTF8", in any letter case.
bool IsUtf8Name(std::string_view name);

// The table for a character set named by the user or the locale: any name
// the C library's iconv knows, aliases too (LATIN1, CP819, IBM850, ...), in
// any letter case.  The sets are built in (charset_tables.h): nothing is
// loaded.  A multi-byte set other than UTF-8 gets the ASCII stand-ins.
// Nothing for a name iconv does not know.
std::optional<GlyphTable> NamedCharsetGlyphs(std::string_view name);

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
