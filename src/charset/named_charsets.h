// The character sets by name, and the glyph table that spells each code
// page 437 byte in one of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "charset/cp437.h"

namespace paxlor {

// A terminfo entry describes a terminal that shows code page 437 itself
// when its line-drawing map sends every box line as its code page 437 byte,
// and entering that map switches no character set (no SO, no designation).
bool ShowsCp437(std::string_view acsc, std::string_view smacs);

// "UTF-8" or "UTF8", in any letter case.
bool IsUtf8Name(std::string_view name);

// "CP437", "IBM437" or "437", in any letter case.
bool IsCp437Name(std::string_view name);

// The table for a character set named by the user or the locale: any name
// the C library's iconv knows, aliases too (LATIN1, CP819, IBM850, ...), in
// any letter case.  The sets are built in (charset_tables.h): nothing is
// loaded.  A multi-byte set other than UTF-8 gets the ASCII stand-ins.
// Nothing for a name iconv does not know.
std::optional<GlyphTable> NamedCharsetGlyphs(std::string_view name);

}  // namespace paxlor
