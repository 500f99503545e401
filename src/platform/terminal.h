// The terminal on standard output: whether the console draws on it, the
// profile the renderer draws with (terminfo capabilities, size), and the
// character set its glyphs go out in.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/byte_output.h"
#include "charset/cp437.h"
#include "console/terminal_profile.h"
#include "console/text_console.h"
#include "platform/handles.h"
#include "platform/terminfo.h"

namespace paxlor {

// Standard output (or error) as raw bytes.  A write may block: on a
// terminal that the caller stopped with XOFF, a full pipe, a socket whose
// caller stopped reading (or, in non-blocking mode, be refused until it
// takes more).  All the waits of one output together last at most its
// budget, kWriteWaitBudget (PAXLOR_TEST_OUTPUT_BUDGET milliseconds, for
// tests), so that nobody can hang the node; past it the rest is dropped.
// No flag of the descriptor is changed: other processes share it.
// It writes one of the program's standard streams, or the caller's socket
// that the host passed.
class DescriptorOutput final : public ByteOutput {
 public:
  static constexpr std::chrono::milliseconds kWriteWaitBudget{30'000};
  explicit DescriptorOutput(StandardStream stream);
  explicit DescriptorOutput(SocketHandle socket);
  void Write(std::string_view bytes) override;
  // The descriptor is one whose writes never wait (a regular file, the
  // null device): no time limit is set on them.
  void NeverWaits() { never_waits_ = true; }
  // The bytes are UTF-8 text, not code page 437: told to an output that
  // takes text as Unicode (a Windows console).  Elsewhere the bytes go out
  // as they are.
  void TextIsUtf8() { utf8_ = true; }
  // Some byte was not written.
  bool lost() const { return lost_; }

 private:
  std::intptr_t native_;          // the descriptor, or the socket's handle
  [[maybe_unused]] bool socket_;  // POSIX writes a socket as any descriptor
  std::chrono::milliseconds wait_left_;
  bool lost_ = false;
  bool never_waits_ = false;
  [[maybe_unused]] bool utf8_ = false;
};

// Whether `stream` takes text as Unicode rather than bytes: a Windows
// console (written with WriteConsoleW).  Never on POSIX.
bool TakesUnicodeText(StandardStream stream);

// Whether `stream` is a regular file or a pipe.
bool IsFileOrPipe(StandardStream stream);

// Whether standard output is a terminal: on Windows a console, as
// GetConsoleMode tells, and not any other character device (NUL).
bool StandardOutputIsTerminal();

// The rows and columns of the terminal on standard output, when it tells.
std::optional<std::pair<int, int>> WindowSize();

// What standard output is.
enum class OutputKind { kTerminal, kFile, kPipe, kSocket, kOther };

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

// The sink that draws on the system's own console, cell by cell; nothing
// where the system has none (POSIX: terminals are drawn on with their
// control sequences).
std::unique_ptr<ConsoleSink> NativeConsoleSink();

// Decides once, at start: a terminal that can address the cursor is drawn
// on (a TERM without terminfo entry gets the built-in ANSI profile), any
// other output gets the stream.  The glyphs follow PAXLOR_CHARSET when it
// names a character set, else a terminal that shows code page 437 itself
// (its terminfo entry says so), else the locale.  With NO_COLOR set and not
// empty the screen has no colour, no bold and no blink.
// A drop file's character set (`drop_file_charset`, BBSDEV.DRP line 12)
// counts where PAXLOR_CHARSET names none.
ConsoleOutput ChooseConsoleOutput(bool stdout_is_terminal, std::string_view drop_file_charset = {});

// Whether `fd` is an open socket (on Windows, a socket's handle; checked
// without Winsock's own list, which an inherited socket is missing from
// under Wine).
bool IsOpenSocket(SocketHandle socket);

// Whether the socket handle on line 2 of a DOOR32.SYS of comm type 2 is
// drawn on: on Windows, where the host's socket is inherited under that
// handle; not on Linux, where hosts write 0 or -1 there.
bool DrawsOnDropFileSockets();

// The caller's socket given by the host (--socket): drawn on as a terminal
// of the built-in ansi-bbs type, 80x25, in code page 437, every control
// byte of a name as its stand-in and byte 255 as a blank.  NO_COLOR holds
// as on a terminal.  Where the drop file asks for a character set, that
// one, or the one PAXLOR_CHARSET names.
ConsoleOutput SocketConsoleOutput(std::string_view drop_file_charset = {});

// The glyphs for a text shown to whoever reads standard output, by the
// same rule as its screen's or stream's.
GlyphTable TextGlyphs();

// What both twins share (terminal.cpp).
// The glyphs PAXLOR_CHARSET asks for, else those of the drop file's
// character set, told in `facts`; nothing when neither names a character
// set that can be had.
std::optional<GlyphTable> SettingGlyphs(ConsoleFacts& facts, std::string_view drop_file_charset = {});
// Whether NO_COLOR is set and not empty.
bool NoColour();
// The waits one output may spend in all: DescriptorOutput::kWriteWaitBudget,
// or PAXLOR_TEST_OUTPUT_BUDGET milliseconds for tests.
std::chrono::milliseconds OutputWaitBudget();

}  // namespace paxlor
