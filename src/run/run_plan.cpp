#include "run/run_plan.h"

#include <type_traits>

#include "platform/paths.h"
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

// The drives, each folder found (in any letter case) and made a real path;
// 76 for one that is not there.
DosTerms DrivesOf(const std::vector<DriveOption>& options) {
  DosTerms dos;
  for (const DriveOption& drive : options) {
    const std::optional<FoundPath> found = FindPathAndKind(drive.folder);
    if (!found || found->kind != PathKind::kDirectory)
      Raise(76, Step::kResolvePath,
            "the folder of --drive " + std::string(1, drive.letter) + ": is not there", drive.folder);
    dos.drives.push_back({drive.letter, RealDirectory(found->path)});
  }
  return dos;
}

// The caller made remote by an option: at its own rate, 38400 where the
// file gives none or calls the caller local (a door kit reads no socket
// whose rate is 0).
void MakeRemote(CallerRecord& caller, CommType comm, LineSource source) {
  const std::optional<std::string>& baud = caller.Get(CallerField::kBaud);
  const std::optional<std::string> digits = baud ? NumberDigits(*baud) : std::nullopt;
  if (caller.local() || !digits || *digits == "0")
    caller.Set(CallerField::kBaud, std::string("38400"), source);
  caller.comm = comm;
  caller.comm_source = source;
}

// --com N: the caller is remote on COM N.
void OnComPort(CallerRecord& caller, int port) {
  constexpr LineSource kOption{kOptionLine};
  MakeRemote(caller, CommType::kSerial, kOption);
  caller.Set(CallerField::kPort, std::to_string(port), kOption);
}

}  // namespace

RunPlan PlanRun(const TailOptions& options, Clock& clock, FileTable& files, bool for_report) {
  RunPlan plan;
  plan.typed = TypedPath(options.rest);
  plan.socket = OptionSocket(options);
  const bool refused = plan.socket.refused >= 0;
  // An option this program does not know is a mistake in the door script,
  // not a home path: a home path that starts with "-" is given as "./-".
  plan.usage = (options.socket_given && !options.socket) || options.bad_write || options.bad_dos ||
               (options.door_given && options.door.empty()) ||
               (options.bridge && (!options.door_given || options.dos || options.com ||
                                   (!options.socket_given && TakesUnicodeText(StandardStream::kOutput)))) ||
               (!refused && (plan.typed.empty() || plan.typed.front() == '-'));
  plan.com = options.com;
  plan.bridge = options.bridge;
  const std::span<const std::string> writes = RunWrites(options.writes);
  plan.writes.assign(writes.begin(), writes.end());
  plan.now = clock.Now();
  if (!plan.usage && !refused)
    plan.error = Raised([&] {
      if (options.dos) plan.dos = DrivesOf(options.drives);
    });
  // Two drives of one folder, found once their folders are there.
  if (plan.dos)
    for (std::size_t i = 0; i < plan.dos->drives.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (SameFile(plan.dos->drives[i].folder, plan.dos->drives[j].folder)) plan.usage = true;
  if (!plan.usage && !refused && !plan.error) {
    plan.error = Raised([&] {
      plan.reading.emplace(InPlace{[&] {
        return ReadDoorInformation(files, plan.typed, {ReachOf(options.writes), plan.now.epoch_seconds});
      }});
    });
    // A reading that failed may leave its file open; one that did not
    // closed it.
    if (plan.error) files.CloseAllQuietly();
    if (plan.reading && plan.com) OnComPort(plan.reading->caller, *plan.com);
    // --bridge: the caller is on the door's own socket.
    if (plan.reading && plan.bridge)
      MakeRemote(plan.reading->caller, CommType::kSocket, LineSource{kBridgeLine});
  }
  if (!plan.usage && !refused && options.door_given) plan.door = PlanDoor(options.door);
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
