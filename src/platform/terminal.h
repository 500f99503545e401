// The terminal on standard output: whether the console draws on it, the
// profile the renderer draws with (terminfo capabilities, size), and the
// character set its glyphs go out in.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "console/byte_output.h"
#include "console/cp437.h"
#include "console/terminal_profile.h"

namespace paxlor {

// Standard output as raw bytes.  A descriptor in non-blocking mode (a BBS
// may hand a door its socket so) is waited on until it takes more; all the
// waits of one run together last at most kWriteWaitBudget, so that a caller
// who stops reading cannot hang the node, and past it the rest is dropped.
class StdoutOutput final : public ByteOutput {
 public:
  static constexpr std::chrono::milliseconds kWriteWaitBudget{30'000};
  void Write(std::string_view bytes) override;

 private:
  std::chrono::milliseconds wait_left_ = kWriteWaitBudget;
};

// Standard output is a socket: the caller's own connection.
bool StdoutIsSocket();

// How the console reaches standard output.
struct ConsoleOutput {
  // The terminal the renderer draws on; nothing for stream mode.
  std::optional<TerminalProfile> screen;
  // Stream mode: the glyphs the stream is shown in, for a terminal that
  // cannot address the cursor (TERM=dumb), a socket, or when
  // PAXLOR_CHARSET is set.
  // Nothing: the bytes go out unchanged, code page 437.
  std::optional<GlyphTable> stream_glyphs;
};

// Decides once, at start: a terminal that can address the cursor is drawn
// on (a TERM without terminfo entry gets the built-in ANSI profile), any
// other output gets the stream.  The glyphs follow PAXLOR_CHARSET when it
// names a character set, else a terminal that shows code page 437 itself
// (its terminfo entry says so), else the locale.
ConsoleOutput ChooseConsoleOutput(bool stdout_is_terminal);

// The glyphs for a text shown to whoever reads standard output, by the
// same rule as a terminal's.
GlyphTable TextGlyphs();

}  // namespace paxlor
