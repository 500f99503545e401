// Code page 437: the Unicode code point of every byte's glyph, and the
// tables that spell each glyph for a terminal.  Bytes 1 to 31 and 127 take
// their graphic forms (smiley, arrows, house), so no byte of a cell names a
// control character.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace paxlor {

// How each of the 256 cell bytes is spelled on a terminal.  Every entry
// shows as exactly one character cell and holds no byte that a terminal, or
// a telnet link on the way to it, would act on.
using GlyphTable = std::array<std::string, 256>;

// The telnet "interpret as command" byte: a BBS that passes a door's bytes
// to a caller does not double it, so it must never go out.
inline constexpr std::uint8_t kTelnetIac = 255;

char32_t Cp437Glyph(std::uint8_t byte);

// The UTF-8 form of a code point.
std::string Utf8(char32_t code_point);

// One printable ASCII character that looks most like the glyph.
char AsciiStandIn(std::uint8_t byte);

// All 256 glyphs as UTF-8.
GlyphTable Utf8GlyphTable();
// The bytes themselves for a terminal that shows code page 437: controls
// become their ASCII stand-ins, byte 255 a blank (which is how it looks).
GlyphTable Cp437GlyphTable();
// The ASCII stand-ins.
GlyphTable AsciiGlyphTable();

}  // namespace paxlor
