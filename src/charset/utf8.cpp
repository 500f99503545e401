/*
 * Decodes UTF-8 strictly and converts text between it and code page 437. The lead byte fixes the
 * length of a sequence, and NextCodePoint then checks the following bytes and the resulting value.
 * Both conversions go through Cp437Glyph for the upper 128 bytes.
 */
#include "charset/utf8.h"

#include <cstdint>

#include "charset/cp437.h"

namespace paxlor {

namespace {

// The length of the sequence a lead byte starts, 0 for a byte that leads
// none.
std::size_t LeadLength(unsigned char lead) {
  // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so none of them
  // leads.
  return lead < 0x80                    ? 1
         : lead >= 0xC2 && lead <= 0xDF ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 0;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = LeadLength(lead);
  if (length == 1) {
    ++at;
    return lead;
  }
  if (length == 0 || at + length > text.size()) return kNoCharacter;
  // The shift keeps the payload bits of the lead: E2 94 80 gives 2, then 0x94, then 0x2500.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return kNoCharacter;
    code = (code << 6) | (next & 0x3F);
  }
  // The least value that needs each length, indexed by length. E0 80 80 decodes to 0, below 0x800,
  // and is refused.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kNoCharacter;
  at += length;
  return code;
}

std::size_t Utf8SequenceLength(std::string_view bytes) {
  // The first byte is read unchecked, so `bytes` must not be empty.
  const std::size_t length = LeadLength(static_cast<unsigned char>(bytes[0]));
  if (length <= 1 || bytes.size() < length) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return 1;
  return length;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t code = NextCodePoint(utf8, at);
    if (code == kNoCharacter) {
      // A failed decode leaves `at` where it was; without this step the loop would never end.
      ++at;
      out += '?';
      continue;
    }
    if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
      continue;
    }
    char byte = '?';
    for (int b = 128; b < 256; ++b)
      if (Cp437Glyph(static_cast<std::uint8_t>(b)) == code) byte = static_cast<char>(b);
    out += byte;
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Bytes below 0x80 stay as they are, so a line end remains a line end instead of becoming its
    // graphic form.
    out += byte < 0x80 ? std::string(1, c) : Utf8(Cp437Glyph(byte));
  }
  return out;
}

}  // namespace paxlor
