#include "run/program.h"

#include <unistd.h>

#include <exception>
#include <optional>
#include <span>
#include <string>

#include "console/terminal_renderer.h"
#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "run/check.h"
#include "run/command_tail.h"
#include "run/run.h"

namespace paxlor {

namespace {

constexpr int kStartFailure = 255;

constexpr char kHelp[] =
    "Usage: PAXLOR (Path to SF home directory).\n"
    "\n"
    "paxlor HOME reads the first 32 lines of the door information file\n"
    "SFDOORS.DAT in the BBS home directory HOME and writes the drop file\n"
    "DOORFILE.SR for the door game in the current directory.\n"
    "\n"
    "paxlor FILE reads the drop file FILE that the BBS wrote instead:\n"
    "DOOR.SYS, DOOR32.SYS, DORINFOn.DEF, CHAIN.TXT, CALLINFO.BBS or\n"
    "SFDOORS.DAT, told by its name in any letter case.\n"
    "\n"
    "paxlor --check HOME (or FILE) tells on standard error what a run would\n"
    "read, write and show, writes nothing, and ends with the run's status.\n"
    "\n"
    "A failure is logged to PAXLOR.ERR in the current directory.  Exit\n"
    "status: 0 for a conversion, 201 without a path, the error number (1 to\n"
    "254) for a logged error, 255 when even the log could not be written.\n"
    "See paxlor(1) and paxlor(5).\n";

int ConversionRun(std::span<const char* const> arguments) {
  DescriptorOutput standard_output(STDOUT_FILENO);
  const bool stdout_is_terminal = isatty(STDOUT_FILENO) != 0;
  const ConsoleOutput output = ChooseConsoleOutput(stdout_is_terminal);
  if (output.facts.never_waits) standard_output.NeverWaits();
  const std::optional<TerminalProfile>& profile = output.screen;
  std::optional<TerminalRenderer> renderer;
  std::optional<StreamSink> stream;
  ConsoleSink* sink = nullptr;
  if (profile) {
    sink = &renderer.emplace(*profile, standard_output);
  } else {
    sink = &stream.emplace(standard_output, output.stream_glyphs ? &*output.stream_glyphs : nullptr);
  }
  TextConsole console(*sink);

  TerminalKeyboard keyboard;
  InstallRunSignals(keyboard.saved(), keyboard.claimed_mode(),
                    profile ? profile->reset + profile->show_cursor : std::string(), stdout_is_terminal);
  keyboard.Claim();

  SystemClock clock;
  FileTable files;
  Session session{console, keyboard, clock, files, standard_output};
  session.interactive = keyboard.IsTerminal() && stdout_is_terminal;
  return Run(session, arguments);
}

void WriteOut(std::string_view text) { DescriptorOutput(STDOUT_FILENO).Write(text); }

std::string InGlyphs(std::string_view text, const GlyphTable& glyphs) {
  std::string out;
  for (char c : text) out += glyphs[static_cast<std::uint8_t>(c)];
  return out;
}

}  // namespace

int ProgramMain(int argc, const char* const* argv) {
  const std::span<const char* const> arguments(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
  try {
    switch (ClassifyTail(arguments)) {
      case TailKind::kHelp:
        WriteOut(kHelp);
        return 0;
      case TailKind::kVersion:
        WriteOut(InGlyphs("PAXLOR v1.0\xE1", TextGlyphs()) + "\n");
        return 0;
      case TailKind::kHomePath:
        return ConversionRun(arguments);
      case TailKind::kCheck: {
        DescriptorOutput report(STDERR_FILENO);
        const int status = CheckRun(arguments.subspan(1), report);
        // A report that did not reach its reader in full tells nothing.
        return report.lost() ? kStartFailure : status;
      }
    }
  } catch (const std::bad_alloc&) {
    WriteOut("PAXLOR: cannot start: out of memory\r\n");
  } catch (const std::exception& e) {
    WriteOut(std::string("PAXLOR: cannot start: ") + e.what() + "\r\n");
  }
  return kStartFailure;
}

}  // namespace paxlor
