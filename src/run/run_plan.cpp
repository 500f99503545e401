#include "run/run_plan.h"

#include <type_traits>

#include "run/check_report.h"
#include "run/door_information.h"

namespace paxlor {

namespace {

// The result of `make`, built where it is to stand: an optional emplaced
// with it holds the value made, not a move of it.
template <typename Make>
struct InPlace {
  Make make;
  operator std::invoke_result_t<Make>() const { return make(); }
};
template <typename Make>
InPlace(Make) -> InPlace<Make>;

}  // namespace

RunPlan PlanRun(const TailOptions& options, Clock& clock, FileTable& files, bool for_report) {
  RunPlan plan;
  plan.typed = TypedPath(options.rest);
  plan.socket = OptionSocket(options);
  const bool refused = plan.socket.refused >= 0;
  // An option this program does not know is a mistake in the door script,
  // not a home path: a home path that starts with "-" is given as "./-".
  plan.usage = (options.socket_given && !options.socket) || options.bad_write ||
               (!refused && (plan.typed.empty() || plan.typed.front() == '-'));
  const std::span<const std::string> writes = RunWrites(options.writes);
  plan.writes.assign(writes.begin(), writes.end());
  plan.now = clock.Now();
  if (!plan.usage && !refused) {
    plan.read_error = Raised([&] {
      plan.reading.emplace(InPlace{[&] {
        return ReadDoorInformation(files, plan.typed, {ReachOf(options.writes), plan.now.epoch_seconds});
      }});
    });
    // A reading that failed may leave its file open; one that did not
    // closed it.
    if (plan.read_error) files.CloseAllQuietly();
  }
  if (plan.reading && !options.socket_given) plan.socket = DropFileSocket(*plan.reading, for_report);
  std::string charset;
  if (plan.reading && plan.reading->format == DropFormat::kBbsdevDrp)
    charset = plan.reading->caller.Get(CallerField::kEncoding).value_or("");
  plan.output = DescribeStandardOutput();
  plan.console.emplace(InPlace{[&] {
    return plan.on_socket() ? SocketConsoleOutput(charset) : ChooseConsoleOutput(plan.output, charset);
  }});
  return plan;
}

}  // namespace paxlor
