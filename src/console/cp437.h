// Code page 437: the Unicode code point of every byte's glyph.  Bytes 1 to
// 31 and 127 take their graphic forms (smiley, arrows, house), so no byte of
// a cell names a control character.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace paxlor {

char32_t Cp437Glyph(std::uint8_t byte);

// The UTF-8 form of a code point.
std::string Utf8(char32_t code_point);

// All 256 glyphs as UTF-8.
std::array<std::string, 256> Utf8GlyphTable();

}  // namespace paxlor
