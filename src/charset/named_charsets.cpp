/*
 * Turns a character set name into the table that spells each code page 437 byte in that set.
 * NamedCharsetGlyphs tries the aliases of code page 437, UTF-8 and ASCII first and leaves other
 * names to a search of the sorted built-in list. ShowsCp437 answers a separate question, from two
 * terminal capability strings instead of a name. Nothing here keeps state between calls.
 */
#include "charset/named_charsets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charset/ascii_case.h"
#include "charset/charset_tables.h"

namespace paxlor {

namespace {

// Only `name` is folded to lower case, so the aliases must be written in lower case: "UTF-8"
// matches "utf-8", but an alias with a capital letter would match nothing.
bool NameIs(std::string_view name, std::initializer_list<std::string_view> aliases) {
  for (std::string_view alias : aliases) {
    if (alias.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = AsciiLower(name[i]) == alias[i];
    if (same) return true;
  }
  return false;
}

// A plain character set name.  Slashes would pass iconv options
// ("//TRANSLIT") or a path, so a name with one is no name.
bool IsCharsetName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == ':';
    if (!plain) return false;
  }
  return true;
}

// The built-in table of a set iconv knows by `name` (any letter case);
// nothing for a name it does not know.
std::optional<GlyphTable> BuiltInGlyphs(std::string_view name) {
  if (!IsCharsetName(name)) return std::nullopt;
  const std::string upper = AsciiUppercased(name);
  const charset_tables::Set* begin = charset_tables::kSets;
  const charset_tables::Set* end = begin + charset_tables::kSetCount;
  // The search relies on kSets being sorted by plain byte order with upper case names. It stops at
  // the first entry not below the key, which may be a different name, so the next test checks for
  // the end and then for equality.
  const charset_tables::Set* found = std::lower_bound(
      begin, end, upper,
      [](const charset_tables::Set& set, const std::string& key) { return key.compare(set.name) > 0; });
  if (found == end || upper != found->name) return std::nullopt;
  if (found->table == charset_tables::kUtf8) return Utf8GlyphTable();
  if (found->table == charset_tables::kAsciiStandIns) return AsciiGlyphTable();
  // The two negative markers have returned by now, so the value is an index into kTables.
  const std::uint8_t* bytes = charset_tables::kTables[found->table];
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    const std::uint8_t spelled = bytes[byte];
    table[byte] = spelled != 0 ? ByteGlyph(static_cast<char>(spelled)) : AsciiGlyphTable()[byte];
  }
  return table;
}

}  // namespace

bool IsUtf8Name(std::string_view name) { return NameIs(name, {"utf-8", "utf8"}); }

bool IsCp437Name(std::string_view name) { return NameIs(name, {"cp437", "ibm437", "437"}); }

bool ShowsCp437(std::string_view acsc, std::string_view smacs) {
  // The VT100 line-drawing characters and the code page 437 byte of each.
  static constexpr std::string_view kLines = "jklmnqtuvwx";
  // Matched to kLines by position: 'j' goes with D9, 'q' with C4 and 'x' with B3.
  static constexpr std::string_view kCp437 = "\xD9\xBF\xDA\xC0\xC5\xC4\xC3\xB4\xC1\xC2\xB3";
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    bool found = false;
    // The map is a run of pairs, a VT100 letter followed by the byte to send, hence the step of
    // two. Testing at + 1 against the size skips an odd last character and copes with an empty
    // map.
    for (std::size_t at = 0; at + 1 < acsc.size() && !found; at += 2)
      found = acsc[at] == kLines[i] && acsc[at + 1] == kCp437[i];
    if (!found) return false;
  }
  return smacs.find('\x0e') == std::string_view::npos && smacs.find("\x1b(") == std::string_view::npos &&
         smacs.find("\x1b)") == std::string_view::npos;
}

std::optional<GlyphTable> NamedCharsetGlyphs(std::string_view name) {
  if (IsCp437Name(name)) return Cp437GlyphTable();
  if (IsUtf8Name(name)) return Utf8GlyphTable();
  if (NameIs(name, {"ansi_x3.4-1968", "ascii", "us-ascii"})) return AsciiGlyphTable();
  return BuiltInGlyphs(name);
}

}  // namespace paxlor
