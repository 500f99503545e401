#include "run/error_trap.h"

#include <new>

#include "platform/paths.h"
#include "run/clock_texts.h"
#include "run/exit_status.h"
#include "run/pauses.h"
#include "run/screen_layout.h"

namespace paxlor {

namespace {

void AppendErrorLog(Session& s, int number) {
  s.files.Open(kErrorLogNumber, NameInCurrentDirectory(kErrorLogName), OpenPurpose::kAppending,
               kErrorLogSteps);
  // One reading: the time and the date of one instant.
  const LocalTime now = s.clock.Now();
  s.files.Write(kErrorLogNumber, ErrorLogLine(number, TimeText(now), DateText(now)));
  // The log first: its line must reach the disk whatever the abandoned
  // step's files do at their close.
  s.files.Close(kErrorLogNumber);
  s.files.CloseAll();
}

int ErrorTrap(Session& s, int number) {
  AppendErrorLog(s, number);
  PaintErrorScreen(s.console, number);
  s.console.RingBell();
  s.console.Present();
  TimedPause(2, s.clock, s.keyboard, [&s] { s.console.Repaint(); });
  // A failed run says which error it was, so a door script can skip the
  // door when no drop file was made.
  return EndOfRun(s, number);
}

}  // namespace

std::string ErrorLogLine(int number, std::string_view time_text, std::string_view date_text) {
  std::string line = "Error Number";
  line += NumberText(static_cast<std::int16_t>(number));
  line += " Occurred At ";
  line += time_text;
  line += " on ";
  line += date_text;
  line += "\r\n";
  return line;
}

int TakeRaise(Session& s, const NumberedError& error) {
  TrapState& trap = s.trap;
  const bool takeable = !trap.active && !trap.ending && error.number() >= 1 && error.number() <= 255;
  if (!takeable) return FatalErrorReport(s, error);
  trap.active = true;
  try {
    return ErrorTrap(s, error.number());
  } catch (const NumberedError& second) {
    return FatalErrorReport(s, second);
  } catch (const std::bad_alloc&) {
    return FatalErrorReport(s, NumberedError(7, Step::kUnexpected));
  }
}

std::string FatalReportText(const NumberedError& error) {
  return std::string(ErrorMessage(error.number())) +
         " in line No line number in module PAXLOR   at address " + LocationText(error.step());
}

int FatalErrorReport(Session& s, const NumberedError& error) {
  // Whatever the console had painted stays; the report begins where its
  // cursor stands.
  s.console.Finish();
  s.standard_output.Write("\r\n" + FatalReportText(error) + "\r\n");
  s.files.CloseAllQuietly();
  if (s.interactive) {
    // A short busy delay after the prompt, so that keys struck while the
    // failed run was still painting are thrown away rather than taken for
    // the answer.
    for (bool taken = false; !taken;) {
      s.standard_output.Write("\r\nHit any key to return to system");
      for (int round = 0; round < 200; ++round) CountPause();
      s.keyboard.Discard();
      taken = s.keyboard.TakeKey();  // a stop and continue shows the prompt again
    }
    s.keyboard.Discard();
    s.standard_output.Write("\r\n");
  }
  s.keyboard.Restore();
  return kFatalStatus;
}

}  // namespace paxlor
