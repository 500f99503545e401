// The terminal on standard output: whether the console draws on it, and the
// profile the renderer draws with (terminfo capabilities, size, glyphs in
// the locale's character set).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/byte_output.h"
#include "console/terminal_profile.h"

namespace paxlor {

// Standard output as raw bytes, written in full or not at all.
class StdoutOutput final : public ByteOutput {
 public:
  void Write(std::string_view bytes) override;
};

// The profile of the terminal on standard output, or nothing when the
// console must run in stream mode: output that is not a terminal, or a
// terminal that cannot address the cursor (TERM=dumb).  A TERM without a
// terminfo entry gets the built-in ANSI profile.
std::optional<TerminalProfile> ConsoleTerminal();

// A code page 437 text in the character set of the locale (setlocale must
// have been called): UTF-8, or else through iconv with transliteration.
// Whatever cannot be shown safely becomes '?'.
std::string Cp437ToLocale(std::string_view text);

}  // namespace paxlor
