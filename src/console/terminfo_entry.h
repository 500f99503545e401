// A terminal description in the compiled terminfo format (term(5)), read
// from the bytes of an entry, and the parameter language of its strings.
// Nothing here touches a file: the database search is the platform's, and
// the built-in entries are bytes in the program.
//
// An entry may come from anywhere ($TERMINFO is the user's), so every
// count and offset is checked against the entry's own size, and the
// parameter language runs in bounded time and space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paxlor {

// The capabilities the renderer asks for, by their index in the entry.
enum class TerminfoString : std::uint16_t {
  kBell = 1,              // bel
  kClear = 5,             // clear
  kClearToEnd = 7,        // ed
  kCursorMove = 10,       // cup
  kHome = 12,             // home
  kHideCursor = 13,       // civis
  kNormalCursor = 16,     // cnorm
  kEnterAltCharset = 25,  // smacs
  kBlink = 26,            // blink
  kBold = 27,             // bold
  kAttributesOff = 39,    // sgr0
  kAltCharsetMap = 146,   // acsc
  kForeground = 359,      // setaf
  kBackground = 360,      // setab
};
enum class TerminfoNumber : std::uint16_t {
  kColours = 13,  // colors
};
enum class TerminfoFlag : std::uint16_t {
  kGeneric = 6,   // gn
  kHardCopy = 7,  // hc
};

class TerminfoEntry {
 public:
  // The largest entry the format allows (the extended-number form).
  static constexpr std::size_t kLargestEntry = 32768;

  // The entry in `bytes` (legacy or extended-number form; an extended
  // section after it is not read), copied; nothing when the bytes are no
  // whole entry.
  static std::optional<TerminfoEntry> Parse(std::string_view bytes);

  // The capability, with its padding; empty when the entry lacks it.
  std::string_view String(TerminfoString capability) const;
  // -1 when the entry lacks it.
  int Number(TerminfoNumber capability) const;
  bool Flag(TerminfoFlag capability) const;
  // The first of the entry's names.
  std::string_view Name() const;

 private:
  TerminfoEntry() = default;
  std::string bytes_;
  std::size_t names_ = 0;
  std::size_t flags_ = 0, flag_count_ = 0;
  std::size_t numbers_ = 0, number_count_ = 0, number_size_ = 2;
  std::size_t offsets_ = 0, string_count_ = 0;
  std::size_t table_ = 0, table_size_ = 0;
};

// The entry built into the program for a PC-ANSI terminal name (pc3,
// pcansi, cons25, ansi, ansi.sys, and ansi-bbs and syncterm, which are
// pc3); nothing for any other name.
std::optional<TerminfoEntry> BuiltInTerminfoEntry(std::string_view name);

}  // namespace paxlor
