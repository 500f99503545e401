// The clock of a run, read once: a clock that moves across midnight while
// the run reads it still gives one day and one time, on the screen and in
// the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/stream_sink.h"
#include "files/file_table.h"
#include "run/run.h"
#include "run/run_plan.h"
#include "run/session.h"
#include "support/files.h"
#include "support/string_output.h"

namespace paxlor {
namespace {

// The wall clock of 12-21-2023 23:59:59.99, 10 ms later at each reading;
// no key is ever pressed, and the pauses pass at once.
class MovingClock final : public Clock, public Keyboard {
 public:
  LocalTime Now() override {
    LocalTime now{2023, 12, 21, 23, 59, 59, 99};
    if (readings_++ > 0) now = {2023, 12, 22, 0, 0, 0, (readings_ - 2) % 100};
    return now;
  }
  std::int64_t MonotonicNanoseconds() override { return monotonic_; }
  bool IsTerminal() const override { return false; }
  int Pending() override { return 0; }
  void Wait(std::int64_t nanoseconds) override { monotonic_ += nanoseconds; }
  void Discard() override {}
  bool TakeKey() override { return true; }
  void Restore() override {}

 private:
  int readings_ = 0;
  std::int64_t monotonic_ = 0;
};

// Runs on `arguments` with one moving clock for the plan and the run, or
// (`own_log_clock`) a second one for the run, whose first reading is then
// the log line's.
std::string RunWith(const std::vector<const char*>& arguments, bool own_log_clock = false) {
  StringOutput out;
  StreamSink sink(out);
  TextConsole console(sink);
  MovingClock clock;
  MovingClock log_clock;
  FileTable files;
  const RunPlan plan = PlanRun(ReadOptions(arguments), clock, files);
  MovingClock& run_clock = own_log_clock ? log_clock : clock;
  Session session{console, run_clock, run_clock, files, out};
  Run(session, plan);
  return out.text;
}

TEST(RunClockTest, OneReadingGivesOneDayAndOneTime) {
  test::TempDir root;
  test::InDirectory here(root.path());
  test::WriteFile(root / "SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
  const std::string screen = RunWith({"."});
  EXPECT_NE(screen.find("December 21st, 2023"), std::string::npos) << screen;
  EXPECT_NE(screen.find("11:59 pm"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("December 22nd"), std::string::npos) << screen;

  // The log line's own reading: a home that is not there.
  RunWith({"nowhere"}, true);
  EXPECT_EQ(test::ReadFile(root / "PAXLOR.ERR"), "Error Number 76  Occurred At 23:59:59 on 12-21-2023\r\n");
}

}  // namespace
}  // namespace paxlor
