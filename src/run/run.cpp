#include "run/run.h"

#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/door_bridge.h"
#include "run/clock_texts.h"
#include "run/door_command.h"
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

// The door starts on the terminal, the signals and the files as the end of
// a run leaves them.  A door that cannot be started is an error of the
// run's, with its screen and its line in the log.
int StartTheDoor(Session& s, const RunPlan& plan, const DoorCommand& door, const DoorSocket* bridge) {
  s.files.CloseAll();
  s.console.Finish();
  s.keyboard.Restore();
  const int status =
      bridge == nullptr
          ? StartDoor(door)
          : BridgeDoor(door, *bridge, {plan.on_socket() ? plan.socket.handle : SocketHandle{-1}});
  s.trap.ending = true;
  return status;
}

int Convert(Session& s, const RunPlan& plan) {
  s.console.ClearScreen();
  // The door information was read before the console was made; a failure
  // of that reading is this step's.
  if (plan.error) throw *plan.error;
  const DropFileReading& reading = *plan.reading;
  const std::string date_phrase = DatePhrase(DateText(plan.now));
  const std::string time_phrase = TimePhrase(TimeText(plan.now));
  // Every file is formed and checked before the first is opened: a value
  // a format cannot hold fails the run before anything is written.
  // A socket door's own socket is made first: every file names it.
  std::optional<DoorSocket> bridge;
  if (plan.bridge) bridge = MakeDoorSocket();
  const FormingContext context =
      plan.ForFiles(bridge ? std::optional<SocketHandle>(bridge->door) : std::nullopt);
  std::vector<PlannedFile> planned;
  planned.reserve(plan.writes.size());
  for (const std::string& name : plan.writes) planned.push_back(PlanRunFile(name, reading, context));
  // The door is found before anything is written, its arguments checked.
  std::optional<DoorCommand> door;
  if (plan.door)
    door = FormDoorCommand(*plan.door, planned,
                           bridge ? std::optional<std::string>(std::to_string(bridge->door)) : std::nullopt);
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
  if (!door) return EndOfRun(s, kConvertedStatus);
  s.console.Present();
  // The final screen stays up, as the error screen does; a key ends the
  // pause and stays for the door.
  TimedPause(2, s.clock, s.keyboard, [&s] { s.console.Repaint(); });
  return StartTheDoor(s, plan, *door, bridge ? &*bridge : nullptr);
}

int Steps(Session& s, const RunPlan& plan) {
  RefuseClosedSocket(plan.socket.refused);
  if (plan.usage) return UsagePath(s);
  return Convert(s, plan);
}

}  // namespace

int Run(Session& s, const RunPlan& plan) {
  try {
    return Steps(s, plan);
  } catch (const NumberedError& error) {
    return TakeRaise(s, error);
  } catch (const std::bad_alloc&) {
    return TakeRaise(s, NumberedError(7, Step::kUnexpected));
  }
}

}  // namespace paxlor
