#include "run/run.h"

#include <new>
#include <string>

#include "doorfile/door_file.h"
#include "run/caller_socket.h"
#include "run/clock_texts.h"
#include "run/command_tail.h"
#include "run/door_information.h"
#include "run/error_trap.h"
#include "run/exit_status.h"
#include "run/pauses.h"
#include "run/screen_layout.h"

namespace paxlor {

namespace {

int UsagePath(Session& s) {
  PaintUsage(s.console);
  s.console.Present();
  TimedPause(2, s.clock, s.keyboard, [&s] { s.console.Repaint(); });
  return EndOfRun(s, kUsageStatus);
}

int Convert(Session& s, std::string_view typed) {
  s.console.ClearScreen();
  const std::string date_phrase = DatePhrase(DateText(s.clock.Now()));
  const std::string time_phrase = TimePhrase(TimeText(s.clock.Now()));
  DoorLines lines;
  const DropFileReading reading = ReadDoorInformation(s.files, typed, lines);
  PaintRunScreen(s.console, lines, time_phrase, date_phrase, reading.reading_name);
  s.console.Present();
  CountPause();
  PaintWritingLine(s.console);
  s.console.Present();
  WriteDoorFile(lines, s.files);
  CountPause();
  PaintFinalStatus(s.console);
  return EndOfRun(s, kConvertedStatus);
}

int Steps(Session& s, std::span<const char* const> arguments) {
  RefuseClosedSocket(s.refused_socket);
  // Paths are looked up as typed first, then in upper case (as BBS software
  // passes a tail), then in any case: see platform/paths.h.
  const std::string typed = TypedPath(arguments);
  // An option this program does not know is a mistake in the door script,
  // not a home path: a home path that starts with "-" is given as "./-".
  if (typed.empty() || typed.front() == '-') return UsagePath(s);
  return Convert(s, typed);
}

}  // namespace

int Run(Session& s, std::span<const char* const> arguments) {
  try {
    return Steps(s, arguments);
  } catch (const NumberedError& error) {
    return TakeRaise(s, error);
  } catch (const std::bad_alloc&) {
    return TakeRaise(s, NumberedError(7, Step::kUnexpected));
  }
}

}  // namespace paxlor
