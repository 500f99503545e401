// How a run draws: on a terminal with the profile its terminfo entry
// describes, on the system's own console, or as a stream; and in which
// character set its glyphs go out.  Chosen from what the system tells of
// standard output (platform/terminal.h) and from the settings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "charset/cp437.h"
#include "console/terminal_profile.h"
#include "platform/terminal.h"
#include "platform/terminfo.h"

namespace paxlor {

// Which rule chose the character set of the glyphs.
enum class CharsetRule {
  kSetting,     // PAXLOR_CHARSET
  kPcTerminal,  // a terminfo entry that shows code page 437 itself
  kLocale,      // LC_ALL, LC_CTYPE, LANG
  kSocket,      // a socket, the caller's connection: code page 437
  kAsTheyAre,   // a file or pipe without PAXLOR_CHARSET: the bytes unchanged
  kConsole,     // a console of the system's own, whose cells are Unicode
  kDropFile,    // the character set the drop file asks the door to speak (BBSDEV.DRP line 12)
};
inline constexpr std::size_t kCharsetRuleCount = static_cast<std::size_t>(CharsetRule::kDropFile) + 1;

// Everything the choice found, for a report of it.
struct ConsoleFacts {
  OutputKind kind = OutputKind::kOther;
  bool never_waits = false;  // a regular file or a memory device (/dev/null): writes never wait
  std::string term;          // TERM; empty when unset
  bool term_set = false;
  terminfo::Source terminfo = terminfo::Source::kNone;  // where its terminfo entry was found
  std::string terminfo_path;                            // the database file
  bool pc_terminal = false;                             // and it shows code page 437 itself
  CharsetRule rule = CharsetRule::kAsTheyAre;
  std::string charset;               // the name of the character set chosen
  std::string setting;               // PAXLOR_CHARSET, when set and not empty
  bool setting_passed_over = false;  // set, but no character set this program knows
  bool no_color = false;             // NO_COLOR is set and not empty
};

// How the console reaches standard output.
struct ConsoleOutput {
  // The terminal the renderer draws on; nothing for stream mode.
  std::optional<TerminalProfile> screen;
  // Stream mode: the glyphs the stream is shown in, for a terminal that
  // cannot address the cursor (TERM=dumb), a socket, or when
  // PAXLOR_CHARSET is set.
  // Nothing: the bytes go out unchanged, code page 437.
  std::optional<GlyphTable> stream_glyphs;
  // A console of the system's own that is drawn cell by cell (Windows);
  // then neither of the above.
  bool native_console = false;
  ConsoleFacts facts;
};

// Decides once, at start: a console of the system's own is drawn on cell
// by cell, a terminal that can address the cursor by its profile (a TERM
// without terminfo entry gets the built-in ANSI profile), any other output
// gets the stream.  The glyphs follow PAXLOR_CHARSET when it names a
// character set, else the drop file's (`drop_file_charset`), else a
// terminal that shows code page 437 itself (its terminfo entry says so),
// else the locale.  With NO_COLOR set and not empty the screen has no
// colour, no bold and no blink.
ConsoleOutput ChooseConsoleOutput(const StandardOutputFacts& output, std::string_view drop_file_charset = {});

// The caller's socket given by the host (--socket): drawn on as a terminal
// of the built-in ansi-bbs type, 80x25, in code page 437, every control
// byte of a name as its stand-in and byte 255 as a blank.  NO_COLOR holds
// as on a terminal.  Where the drop file asks for a character set, that
// one, or the one PAXLOR_CHARSET names.
ConsoleOutput SocketConsoleOutput(std::string_view drop_file_charset = {});

// The glyphs for a text shown to whoever reads standard output, by the
// same rule as its screen's or stream's.
GlyphTable TextGlyphs();

}  // namespace paxlor
