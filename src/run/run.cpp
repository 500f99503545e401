#include "run/run.h"

#include <new>
#include <span>
#include <string>
#include <vector>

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
  // The run's one instant, read before the screen is cleared: both phrases
  // and every date and time of the files read and written come from it.
  const LocalTime now = s.clock.Now();
  s.console.ClearScreen();
  const std::string date_phrase = DatePhrase(DateText(now));
  const std::string time_phrase = TimePhrase(TimeText(now));
  const DropFileReading reading = ReadDoorInformation(s.files, typed, {ReachOf(s.writes), now.epoch_seconds});
  // Every file is formed and checked before the first is opened: a value
  // a format cannot hold fails the run before anything is written.
  FormingContext context;
  context.socket = s.caller_socket;
  context.now = now;
  const std::span<const std::string> writes = RunWrites(s.writes);
  std::vector<PlannedFile> planned;
  planned.reserve(writes.size());
  for (const std::string& name : writes) planned.push_back(PlanRunFile(name, reading, context));
  PaintRunScreen(s.console, SummaryOf(reading.caller), time_phrase, date_phrase, reading.screen_name);
  s.console.Present();
  CountPause();
  for (std::size_t i = 0; i < planned.size(); ++i) {
    PaintWritingPlace(s.console, i, planned.size(), planned[i].screen_name);
    s.console.Present();
    WritePlannedFile(planned[i], s.files);
  }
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
