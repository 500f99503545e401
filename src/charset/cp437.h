// Code page 437: the Unicode code point of every byte's glyph, and the
// tables that spell each glyph for a terminal.  Bytes 1 to 31 and 127 take
// their graphic forms (smiley, arrows, house), so no byte of a cell names a
// control character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace paxlor {

// How one cell byte is spelled on a terminal: one to three bytes (a
// character of a single-byte set, or the UTF-8 of a code point below
// U+10000).
struct Glyph {
  std::array<char, 3> bytes{};
  std::uint8_t size = 0;
  constexpr operator std::string_view() const { return {bytes.data(), size}; }
  friend constexpr bool operator==(const Glyph&, const Glyph&) = default;
};

constexpr Glyph ByteGlyph(char byte) { return Glyph{{byte, 0, 0}, 1}; }

// How each of the 256 cell bytes is spelled on a terminal.  Every entry
// shows as exactly one character cell and holds no byte that a terminal, or
// a telnet link on the way to it, would act on.
using GlyphTable = std::array<Glyph, 256>;

// The telnet "interpret as command" byte: a BBS that passes a door's bytes
// to a caller does not double it, so it must never go out.
inline constexpr std::uint8_t kTelnetIac = 255;

char32_t Cp437Glyph(std::uint8_t byte);

// The UTF-8 form of a code point.
std::string Utf8(char32_t code_point);

// One printable ASCII character that looks most like the glyph.
char AsciiStandIn(std::uint8_t byte);

// The tables, made when the program is compiled.
// All 256 glyphs as UTF-8.
const GlyphTable& Utf8GlyphTable();
// The bytes themselves for a terminal that shows code page 437: controls
// become their ASCII stand-ins, byte 255 a blank (which is how it looks).
const GlyphTable& Cp437GlyphTable();
// The ASCII stand-ins.
const GlyphTable& AsciiGlyphTable();

}  // namespace paxlor
