// The door started in the run's place on POSIX: the terminal, the signals
// and the descriptors it gets, on a pseudo-terminal, on pipes and on the
// caller's socket, and the doors that cannot be started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "socket_fixture.h"
#include "support/door_report.h"
#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"
#include "support/report_values.h"

namespace paxlor {
namespace {

using test::DoorReport;
using test::Exists;
using test::RunRedirected;
using test::Value;
using test::WriteFile;

// The signals this process ignores (which every child it starts inherits),
// as the tests' door lists them.
std::string IgnoredHere(std::vector<int> also = {}) {
  std::string list;
  for (int number = 1; number < 32; ++number) {
    struct sigaction action {};
    const bool ignored = (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) ||
                         std::find(also.begin(), also.end(), number) != also.end();
    if (ignored) list += (list.empty() ? "" : " ") + std::to_string(number);
  }
  return list.empty() ? "none" : list;
}

std::string ModeText(const termios& mode) {
  char text[80];
  std::snprintf(text, sizeof text, "%x %x %x %x", static_cast<unsigned>(mode.c_iflag),
                static_cast<unsigned>(mode.c_oflag), static_cast<unsigned>(mode.c_cflag),
                static_cast<unsigned>(mode.c_lflag));
  return text;
}

class DoorPosixTest : public test::BbsFixture {
 protected:
  void SetUp() override { WriteCaller(); }
};

// The door gets the terminal, the signal dispositions and the descriptors
// the run was started with; a key typed during the final screen's pause
// is the door's to read.
TEST_F(DoorPosixTest, OnATerminalTheDoorGetsEverythingBackAsTheRunWasStarted) {
  test::PtyOptions options;
  options.arguments = {Home(), "--", test::TestDoor()};
  options.directory = Node();
  options.environment = {"DOOR_STATUS=17", "DOOR_READ_KEY=1"};
  options.ignored_signals = {SIGHUP, SIGUSR1};
  options.key = "k";
  options.key_after = "Done!";
  const test::PtyResult run = test::RunInPty(options);
  EXPECT_EQ(run.status, 17) << run.output;
  const std::string report = DoorReport(run.output);
  ASSERT_NE(report, "") << run.output;
  EXPECT_EQ(Value("\n" + report, "key"), "6b") << report;
  EXPECT_EQ(Value("\n" + report, "mode"), ModeText(run.mode_before));
  EXPECT_EQ(Value("\n" + report, "ignored"), IgnoredHere({SIGHUP, SIGUSR1}));
  EXPECT_EQ(Value("\n" + report, "blocked"), "none");
  EXPECT_EQ(Value("\n" + report, "fds"), "0 1 2");
  // The door writes below the final screen, the cursor shown again.
  EXPECT_TRUE(run.cursor_visible);
  bool done = false;
  bool door_below = false;
  for (int row = 1; row <= run.rows; ++row) {
    if (run.Row(row).find("Status: Done!") != std::string::npos) done = true;
    if (done && run.Row(row) == "door-end") door_below = true;
  }
  EXPECT_TRUE(door_below) << run.output;
}

TEST_F(DoorPosixTest, OnPipesTheDoorGetsTheHostsSignalMaskAndOnlyTheStandardDescriptors) {
  const test::ProcessResult run =
      RunRedirected({Home(), "--", test::TestDoor()}, Node(), {}, {.host = {.signals_blocked = true}});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string report = "\n" + DoorReport(run.output);
  // Under qemu-user the process is the emulator's, which keeps SIGSEGV and
  // SIGBUS for itself: the door, run natively, inherits those two unheld.
  const char* runner = std::getenv("PAXLOR_TEST_RUNNER");
  const bool emulated = runner != nullptr && std::string(runner).find("qemu") != std::string::npos;
  std::string all;
  for (int number = 1; number < 32; ++number)
    if (number != SIGKILL && number != SIGSTOP && !(emulated && (number == SIGSEGV || number == SIGBUS)))
      all += (all.empty() ? "" : " ") + std::to_string(number);
  EXPECT_EQ(Value(report, "blocked"), all) << run.output;
  EXPECT_EQ(Value(report, "ignored"), IgnoredHere());
  EXPECT_EQ(Value(report, "fds"), "0 1 2");
  EXPECT_EQ(Value(report, "mode"), "none");
}

class DoorSocketTest : public SocketTest {};

TEST_F(DoorSocketTest, TheCallersSocketReachesTheDoorAsTheHostPassedIt) {
  const SocketRun run = Run({"--socket", std::to_string(kSocket), Home(), "--", test::TestDoor()});
  EXPECT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(Value("\n" + DoorReport(run.standard_output), "fds"), "0 1 2 3") << run.standard_output;
}

// Doors that are there but cannot be started, found as a shell finds them.
TEST_F(DoorPosixTest, ADoorThatCannotBeRunIsRefusedBeforeAnythingIsWritten) {
  std::filesystem::create_directory(Node() + "/bin");
  WriteFile(Node() + "/unrunnable", "#!/bin/sh\nexit 0\n");
  WriteFile(Node() + "/no-interpreter", "#!/no/such/interpreter\nexit 0\n");
  WriteFile(Node() + "/plain", "echo door-begin; echo \"arg: $1\"; echo door-end; exit 4\n");
  WriteFile(Node() + "/bin/on-path", "#!/bin/sh\nexit 3\n");
  chmod((Node() + "/unrunnable").c_str(), 0644);
  chmod((Node() + "/no-interpreter").c_str(), 0755);
  chmod((Node() + "/plain").c_str(), 0755);
  chmod((Node() + "/bin/on-path").c_str(), 0755);
  struct Case {
    const char* door;
    std::vector<std::string> environment;
    int status;
  };
  const std::vector<Case> cases = {
      {"./unrunnable", {}, 75},
      {"unrunnable", {"PATH=" + Node()}, 75},
      {"./no-interpreter", {}, 53},
      {"./bin", {}, 75},
      // Found in PATH, and run.
      {"on-path", {"PATH=/usr/bin:/bin:" + Node() + "/bin"}, 3},
      // Without a "#!" line a shell runs it, as a shell would.
      {"./plain", {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door);
    const test::ProcessResult run = RunRedirected({Home(), "--", c.door, "x"}, Node(), c.environment);
    EXPECT_EQ(run.status, c.status) << run.output;
    const bool started = c.status < 50;
    EXPECT_EQ(Exists(Node() + "/DOORFILE.SR"), started);
    EXPECT_EQ(Exists(Node() + "/PAXLOR.ERR"), !started);
    std::remove((Node() + "/DOORFILE.SR").c_str());
    std::remove((Node() + "/PAXLOR.ERR").c_str());
  }
  EXPECT_EQ(Value("\n" + DoorReport(RunRedirected({Home(), "--", "./plain", "x"}, Node()).output), "arg"),
            "x");
}

}  // namespace
}  // namespace paxlor
