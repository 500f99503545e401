// The single-byte character sets, built in: generated from iconv by
// make_charset_tables.cpp, so that looking one up loads nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace paxlor::charset_tables {

// How each code page 437 glyph is spelled in one set: its byte, or 0 for
// the glyph's ASCII stand-in.
extern const std::uint8_t kTables[][256];

inline constexpr int kAsciiStandIns = -1;  // a multi-byte set other than UTF-8
inline constexpr int kUtf8 = -2;

struct Set {
  const char* name;  // upper case, as iconv names it (aliases too)
  int table;         // an index of kTables, kAsciiStandIns or kUtf8
};

// Sorted by name.
extern const Set kSets[];
extern const std::size_t kSetCount;

}  // namespace paxlor::charset_tables
