/*
 * Leads the arguments to one of three ends: a check reported on standard error, a help or version
 * text on standard output, or a run. For a run, ConversionRun makes the plan first, because the
 * output, the sink and the keyboard all follow from it. It then sets the console on the sink and
 * the sink on the output, arms the signals, claims the keyboard and hands a Session to Run. A
 * standard exception that gets as far as ProgramMain becomes a line on standard output and status
 * 255.
 */
#include "run/program.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/stream_sink.h"
#include "console/terminal_renderer.h"
#include "dropfiles/formats.h"
#include "files/file_table.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/manual.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "run/check.h"
#include "run/command_tail.h"
#include "run/console_choice.h"
#include "run/exit_status.h"
#include "run/run.h"
#include "run/run_plan.h"

namespace paxlor {

namespace {

// Words filled into lines of at most 73 columns.
std::string Filled(std::string_view words) {
  constexpr std::size_t kWidth = 73;
  std::string text;
  std::size_t line = 0;
  for (std::size_t at = 0; at < words.size();) {
    // Behind the last word find returns npos, which min turns into the size of the text; at then
    // becomes size + 1 and the loop ends.
    const std::size_t end = std::min(words.find(' ', at), words.size());
    const std::string_view word = words.substr(at, end - at);
    // With 70 columns taken, a word of 2 still fits (70 + 1 + 2 = 73), while a word of 3 starts a
    // new line. A word longer than 73 is not split: it stands on a line of its own and overruns
    // the width.
    if (line > 0 && line + 1 + word.size() > kWidth) {
      text += '\n';
      line = 0;
    } else if (line > 0) {
      text += ' ';
      ++line;
    }
    text += word;
    line += word.size();
    at = end + 1;
  }
  return text + "\n";
}

// The help, its lists of formats from the formats' own list.
std::string HelpBody() {
  // The list must hold at least one format: its front is taken and begin() + 1 is formed without a
  // test.
  const std::span<const DropFormat> read = ReadFormats();
  // A named file first, SFDOORS.DAT (the home's) last.
  std::vector<DropFormat> named(read.begin() + 1, read.end());
  named.push_back(read.front());
  return "\n"
         "paxlor HOME reads the first 32 lines of the door information file\n"
         "SFDOORS.DAT in the BBS home directory HOME and writes the drop file\n"
         "DOORFILE.SR for the door game in the current directory.\n"
         "\n" +
         Filled("paxlor FILE reads the drop file FILE that the BBS wrote instead: " +
                FormatNameList(named, " or ") + ", told by its name in any letter case.") +
         "\n" +
         Filled(
             "paxlor --write NAME HOME (or FILE) writes the drop file NAME instead of DOORFILE.SR, for a "
             "door "
             "that reads another format: " +
             FormatNameList(WrittenFormats(), " or ", true) +
             ", in any letter case, or a path ending in one.") +
         "Give --write once for each file, in the order they are written.\n"
         "\n"
         "paxlor --check HOME (or FILE) tells on standard error what a run would\n"
         "read, write and show, writes nothing, and ends with the run's status.\n"
         "\n"
         "paxlor --socket N HOME (or FILE) draws the screen on the caller's socket\n"
         "that the BBS passes as descriptor N (%H; a handle on Windows), as an ANSI\n"
         "terminal in code page 437, in place of standard output.  Options go\n"
         "before the path.  On Windows the socket of a DOOR32.SYS of comm type 2\n"
         "(its line 2) or a BBSDEV.DRP of comm type socket (its line 3) is drawn\n"
         "on too, when no --socket is given.\n"
         "\n"
         "paxlor --dos HOME (or FILE) writes the files for a DOS door: its folder\n"
         "lines as the door sees them, the counts a 16-bit door holds.  Give\n"
         "--drive L:=DIR for each drive L: it sees the host folder DIR as, and\n"
         "--com N where it reaches the caller through COM N (1 to 9).\n"
         "\n"
         "paxlor ... HOME (or FILE) -- DOOR [ARG]... starts the door DOOR with its\n"
         "arguments in the current directory once the files are written and the\n"
         "final screen has stood for about two seconds, and ends with its status.\n"
         "@DROPFILE@ in an argument stands for the first file's absolute path.\n"
         "Nothing after the -- is an option of paxlor.\n"
         "\n"
         "paxlor --bridge ... -- DOOR [ARG]... gives a socket door a TCP socket of\n"
         "its own over 127.0.0.1, which every file written names (DOOR32.SYS comm\n"
         "type 2), and relays its bytes to the caller on standard I/O or --socket.\n"
         "@SOCKET@ in an argument stands for its handle.\n"
         "\n"
         "A failure is logged to PAXLOR.ERR in the current directory.  Exit\n"
         "status: 0 for a conversion, 201 without a path, the error number (1 to\n"
         "254) for a logged error, 255 when even the log could not be written;\n"
         "with a door, the door's own.\n";
}

int ConversionRun(const TailOptions& options) {
  SystemClock clock;
  FileTable files;
  // Planned before there is a console. A failure of the reading is kept in the plan and raised
  // inside Run, so that it gets the error screen and its line in the log.
  const RunPlan plan = PlanRun(options, clock, files);
  const bool on_socket = plan.on_socket();
  const CallerSocket& caller = plan.socket;
  // On a socket the same handle serves the output here and the SocketKeyboard below.
  DescriptorOutput standard_output =
      on_socket ? DescriptorOutput(caller.handle) : DescriptorOutput(StandardStream::kOutput);
  // False on a socket even where standard output is a terminal, since the run does not draw there.
  // The give-back at a signal and the key prompt of the fatal report both depend on it.
  const bool stdout_is_terminal = !on_socket && plan.output.kind == OutputKind::kTerminal;
  const ConsoleOutput& output = *plan.console;
  if (output.facts.never_waits) standard_output.NeverWaits();
  const std::optional<TerminalProfile>& profile = output.screen;
  std::optional<TerminalRenderer> renderer;
  std::optional<StreamSink> stream;
  std::unique_ptr<ConsoleSink> native;
  ConsoleSink* sink = nullptr;
  // NativeConsoleSink can give nothing. The chain then falls through to the profile or, without
  // one, to the stream, so sink is set in every case.
  if (output.native_console && (native = NativeConsoleSink())) {
    sink = native.get();
  } else if (profile) {
    sink = &renderer.emplace(*profile, standard_output);
  } else {
    // The stream gets a pointer into the plan's console, so the plan has to outlive it.
    sink = &stream.emplace(standard_output, output.stream_glyphs ? &*output.stream_glyphs : nullptr);
  }
  // Draws through the one sink chosen above. The renderer, the stream and the native sink are
  // declared outside the branches so that the chosen one lives until Run has returned.
  TextConsole console(*sink);

  // On the caller's socket the terminal on standard input is left alone.
  std::optional<SocketKeyboard> socket_keyboard;
  std::unique_ptr<Keyboard> terminal_keyboard;
  Keyboard* keyboard = nullptr;
  GiveBackPlan give_back;
  // Only a profile has sequences to undo: first the reset, then the cursor is shown again. For a
  // native console or a stream, restore keeps its default.
  if (profile) give_back.restore = profile->reset + profile->show_cursor;
  give_back.output_is_terminal = stdout_is_terminal;
  if (on_socket) {
    keyboard = &socket_keyboard.emplace(caller.handle);
    give_back.socket = caller.handle;
  } else {
    terminal_keyboard = StandardInputKeyboard();
    keyboard = terminal_keyboard.get();
  }
  // Both branches above complete give_back before this call, and the call comes before Claim, so
  // what must be given back is already known when the keyboard is claimed.
  InstallRunSignals(give_back);
  keyboard->Claim();

  Session session{console, *keyboard, clock, files, standard_output};
  // On a socket the fatal report asks for no key: nothing is read from it.
  session.interactive = !on_socket && keyboard->IsTerminal() && stdout_is_terminal;
  return Run(session, plan);
}

// Whether every byte of `text` reached standard output.
bool WriteOut(std::string_view text) {
  DescriptorOutput out(StandardStream::kOutput);
  out.Write(text);
  return !out.lost();
}

std::string InGlyphs(std::string_view text, const GlyphTable& glyphs) {
  std::string out;
  // The cast matters where char is signed: byte 0xE1 would be -31 and index before the table,
  // while as uint8_t it is 225.
  for (char c : text) out += glyphs[static_cast<std::uint8_t>(c)];
  return out;
}

}  // namespace

int ProgramMain(std::span<const char* const> arguments) {
  TakeStartSignals();
  try {
    const TailOptions options = ReadOptions(arguments);
    // Settled before ClassifyTail is asked, so a check comes before a help or version text.
    if (options.check) {
      DescriptorOutput report(StandardStream::kError);
      const bool unicode = TakesUnicodeText(StandardStream::kError);
      if (unicode) report.TextIsUtf8();
      const int status = CheckRun(options, report, unicode);
      // A report that did not reach its reader in full tells nothing.
      return report.lost() ? kFatalStatus : status;
    }
    // With --socket given the tail is not classified, and the command goes straight to
    // ConversionRun.
    if (!options.socket_given) {
      switch (ClassifyTail(arguments)) {
        // A text that did not reach its reader in full ends 255, as a report does.
        case TailKind::kHelp:
          return WriteOut(std::string(kUsageLine) + "\n" + HelpBody() + "See " +
                          std::string(ManualReference()) + ".\n")
                     ? kConvertedStatus
                     : kFatalStatus;
        case TailKind::kVersion:
          // The last byte, 0xE1, is not ASCII, so the text goes through the glyphs of whoever
          // reads it. The line end is added afterwards, so that it stays a line end and is not
          // looked up as a glyph.
          return WriteOut(InGlyphs("PAXLOR v1.0\xE1", TextGlyphs()) + "\n") ? kConvertedStatus : kFatalStatus;
        case TailKind::kHomePath:
        case TailKind::kCheck:
          break;
      }
    }
    return ConversionRun(options);
  } catch (const std::bad_alloc&) {
    // This handler must stand before the one for std::exception, from which bad_alloc derives. It
    // passes a plain literal, where the other one builds a string and so may need memory.
    WriteOut("PAXLOR: cannot start: out of memory\r\n");
  } catch (const std::exception& e) {
    // Mostly for what fails before Run is entered, such as reading the options; Run itself turns a
    // NumberedError or a bad_alloc into an exit status.
    WriteOut(std::string("PAXLOR: cannot start: ") + e.what() + "\r\n");
  }
  // Reached only from the two handlers, as each path through the try block returns.
  return kFatalStatus;
}

}  // namespace paxlor
