// Whole runs that start the door once the files are written (`-- DOOR`):
// what the door is started with, its status, and the runs that start none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/door_report.h"
#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"
#include "support/report_values.h"

namespace paxlor {
namespace {

using test::DoorReport;
using test::Exists;
using test::ReadFile;
using test::RunRedirected;
using test::Value;

// Every value of `key`, in order.
std::vector<std::string> Values(const std::string& report, const std::string& key) {
  std::vector<std::string> values;
  for (std::size_t at = report.find("\n" + key + ": "); at != std::string::npos;
       at = report.find("\n" + key + ": ", at + 1)) {
    const std::size_t from = at + key.size() + 3;
    values.push_back(report.substr(from, report.find('\n', from) - from));
  }
  return values;
}

// A path as the run shows it to the door.
std::string Shown(const std::string& path) {
  return test::TestsWindowsBinary() ? test::WindowsPath(path) : path;
}

class DoorRunTest : public test::BbsFixture {
 protected:
  void SetUp() override { WriteCaller(); }
  test::ProcessResult Run(std::vector<std::string> arguments,
                          const std::vector<std::string>& environment = {}) {
    return RunRedirected(arguments, Node(), environment);
  }
};

TEST_F(DoorRunTest, TheDoorStartsAfterTheFinalScreenWithItsArgumentsAndEndsTheRunWithItsStatus) {
  const test::ProcessResult run = Run({Home(), "--", test::TestDoor(), "@DROPFILE@",
                                       "file=@DROPFILE@;@DROPFILE@", "--help", "/?", "--", "a b"},
                                      {"DOOR_STATUS=42", "BBSDEV_DRP=/somewhere/BBSDEV.DRP"});
  EXPECT_EQ(run.status, 42) << run.output;
  const std::string report = DoorReport(run.output);
  ASSERT_NE(report, "") << run.output;
  // The screen came first, whole.
  EXPECT_NE(run.output.substr(0, run.output.find("door-begin")).find("Status: Done!"), std::string::npos);
  const std::string file = Shown(Node() + "/DOORFILE.SR");
  EXPECT_EQ(Values(report, "arg"),
            (std::vector<std::string>{file, "file=" + file + ";" + file, "--help", "/?", "--", "a b"}));
  // No BBSDEV.DRP was written: the one the run inherited is not the door's.
  EXPECT_EQ(Value(report, "bbsdev"), "unset");
  EXPECT_TRUE(Exists(Node() + "/DOORFILE.SR"));
  // At least two seconds of the final screen, less than three.
  EXPECT_GE(run.seconds, 1.9);
}

TEST_F(DoorRunTest, TheDoorSeesTheFirstFileWrittenAndTheBbsdevDrpWritten) {
  const test::ProcessResult run =
      Run({"--write", "DOOR.SYS", "--write", "BBSDEV.DRP", Home(), "--", test::TestDoor(), "@DROPFILE@"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string report = DoorReport(run.output);
  EXPECT_EQ(Value(report, "arg"), Shown(Node() + "/DOOR.SYS")) << run.output;
  EXPECT_EQ(Value(report, "bbsdev"), Shown(Node() + "/BBSDEV.DRP"));
}

// A run that cannot start its door, or fails before it, starts nothing and
// writes nothing; its --check ends the same, and says why.
TEST_F(DoorRunTest, ARunThatCannotStartTheDoorWritesNothingAndEndsWithItsOwnError) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // "$" is the scratch root
    int status;
    const char* refused;  // what --check's [door] says, "" for no door section
  };
  const std::vector<Case> cases = {
      {"a door in no folder of PATH", {"$/bbs", "--", "no-such-door-here"}, 53, "refused: 53 File not found"},
      {"a door not there", {"$/bbs", "--", "$/node/missing/door"}, 53, "refused: 53 File not found"},
      {"a lone --", {"$/bbs", "--"}, 201, ""},
      // The home "a -- b", typed with blanks, was one path; now the home is
      // "a", which is not there, and "b" the door.
      {"a -- inside a path", {"$/a", "--", "b"}, 76, ""},
  };
  std::filesystem::create_directory(root / "a -- b");
  std::filesystem::copy_file(Home() + "/SFDOORS.DAT", root / "a -- b/SFDOORS.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments;
    for (std::string argument : c.arguments) {
      if (argument.starts_with("$")) argument = root.path() + argument.substr(1);
      arguments.push_back(argument);
    }
    std::vector<std::string> checked = arguments;
    checked.insert(checked.begin(), "--check");
    const test::ProcessResult check = RunRedirected(checked, Node(), {}, {.merge_stderr = true});
    const test::ProcessResult run = Run(arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(check.status, c.status) << check.output;
    EXPECT_EQ(DoorReport(run.output), "");
    EXPECT_FALSE(Exists(Node() + "/DOORFILE.SR"));
    if (c.status == 201) {
      EXPECT_FALSE(Exists(Node() + "/PAXLOR.ERR"));
      continue;
    }
    if (*c.refused != '\0') {
      EXPECT_TRUE(Value(check.output, "started").starts_with(c.refused)) << check.output;
      EXPECT_TRUE(Value(check.output, "started").ends_with("(the door, not a drop file)")) << check.output;
      EXPECT_EQ(Value(check.output, "location"), "1700:0001");
    }
    const std::string log = ReadFile(Node() + "/PAXLOR.ERR");
    EXPECT_TRUE(log.starts_with("Error Number " + std::to_string(c.status) + " ")) << log;
    std::remove((Node() + "/PAXLOR.ERR").c_str());
  }
  // Typed as one argument, the same home converts.
  EXPECT_EQ(Run({root / "a -- b"}).status, 0);
  // A run that fails before its door does not start it.
  const test::ProcessResult failed = Run({root / "nowhere", "--", test::TestDoor()}, {"DOOR_STATUS=9"});
  EXPECT_EQ(failed.status, 76);
  EXPECT_EQ(DoorReport(failed.output), "");
}

TEST_F(DoorRunTest, TheCheckTellsTheDoorCommandWithItsPlaceholdersReplaced) {
  const test::ProcessResult check =
      RunRedirected({"--check", "--write", "BBSDEV.DRP", Home(), "--", test::TestDoor(), "-D@DROPFILE@"},
                    Node(), {}, {.merge_stderr = true});
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string file = Shown(Node() + "/BBSDEV.DRP");
  EXPECT_EQ(Value(check.output, "command"), "\"" + test::TestDoor() + "\" \"-D" + file + "\"")
      << check.output;
  EXPECT_EQ(Value(check.output, "program"), "\"" + Shown(test::TestDoor()) + "\" (as given)");
  EXPECT_EQ(Value(check.output, "BBSDEV_DRP"), "\"" + file + "\"");
  EXPECT_EQ(DoorReport(check.output), "");
  EXPECT_FALSE(Exists(Node() + "/BBSDEV.DRP"));
}

// cmd.exe reads a batch file's command line again: an argument that it
// would take for more than text is refused before anything is written.
TEST_F(DoorRunTest, ABatchDoorIsRefusedAnArgumentThatCmdWouldReadAgain) {
  if (!test::TestsWindowsBinary()) GTEST_SKIP() << "batch files are Windows'";
  test::WriteFile(Node() + "/door.cmd",
                  "@echo door-begin\r\n@echo arg: %1\r\n@echo door-end\r\n@exit /b 6\r\n");
  const test::ProcessResult run = Run({Home(), "--", "door.cmd", "plain"});
  EXPECT_EQ(run.status, 6) << run.output;
  EXPECT_EQ(Value(DoorReport(run.output), "arg"), "plain");
  std::remove((Node() + "/DOORFILE.SR").c_str());
  for (const char* argument : {"a&b", "50%", "x^y", "a|b", "say \"hi\""}) {
    SCOPED_TRACE(argument);
    const test::ProcessResult refused = Run({Home(), "--", "door.cmd", argument});
    EXPECT_EQ(refused.status, 5) << refused.output;
    EXPECT_EQ(DoorReport(refused.output), "");
    EXPECT_FALSE(Exists(Node() + "/DOORFILE.SR"));
  }
}

// --bridge wants a door, and a caller on pipes or a socket: a DOS door's
// COM port is no socket.
TEST_F(DoorRunTest, ABridgeWithoutASocketDoorIsTheUsage) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--bridge", Home()},
        {"--bridge", Home(), "--"},
        {"--bridge", "--dos", Home(), "--", test::TestDoor()},
        {"--bridge", "--com", "1", Home(), "--", test::TestDoor()}}) {
    SCOPED_TRACE(arguments[1]);
    const test::ProcessResult run = Run(arguments);
    EXPECT_EQ(run.status, 201) << run.output;
    EXPECT_EQ(DoorReport(run.output), "");
    EXPECT_FALSE(Exists(Node() + "/DOORFILE.SR"));
    EXPECT_FALSE(Exists(Node() + "/PAXLOR.ERR"));
  }
}

// The check makes no socket: the lines that will name it say so, and so
// does the door's command.
TEST_F(DoorRunTest, TheCheckOfABridgeTellsTheLinesThatNameTheDoorsSocket) {
  const test::ProcessResult check =
      RunRedirected({"--check", "--write", "DOOR32.SYS", "--write", "BBSDEV.DRP", "--bridge", Home(), "--",
                     test::TestDoor(), "-H@SOCKET@"},
                    Node(), {}, {.merge_stderr = true});
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string door32 = check.output.substr(0, check.output.find("BBSDEV.DRP\""));
  const std::string bbsdev = check.output.substr(check.output.find("BBSDEV.DRP\""));
  EXPECT_TRUE(Value(door32, "line-1").starts_with("\"2\" CR LF, from --bridge")) << check.output;
  EXPECT_TRUE(Value(door32, "line-2").starts_with("(the door's socket) CR LF")) << check.output;
  EXPECT_TRUE(Value(bbsdev, "line-2").starts_with("\"socket\" CR LF")) << check.output;
  EXPECT_TRUE(Value(bbsdev, "line-3").starts_with("(the door's socket) CR LF")) << check.output;
  EXPECT_EQ(Value(check.output, "caller"), "remote on a socket (--bridge)");
  EXPECT_TRUE(Value(check.output, "command").ends_with("\"-H(the door's socket)\"")) << check.output;
  EXPECT_FALSE(Exists(Node() + "/DOOR32.SYS"));
}

// A socket door behind --bridge on a host's pipes: the caller that reads
// nothing more (standard input at its end) has hung up; the door reads
// that on its own socket, which every file names, and its status is the
// run's.
TEST_F(DoorRunTest, TheBridgeTellsTheSocketDoorOfTheHangUp) {
  const std::vector<std::string> arguments = {"--write",  "DOOR32.SYS", "--write", "DOORFILE.SR",
                                              "--bridge", Home(),       "--",      test::SocketDoor()};
  const test::ProcessResult run = Run(arguments);
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("Hello, JOHN DOE!\r\n"), std::string::npos) << run.output;
  EXPECT_EQ(test::ReadFile(Node() + "/DOOR32.SYS").substr(0, 3), "2\r\n");
  // A door that takes no notice is ended 10 seconds on: 143, SIGTERM's on
  // Linux, the exit code the job is ended with on Windows.
  const test::ProcessResult ignored = Run(arguments, {"SOCKET_DOOR_MODE=ignore-hangup"});
  EXPECT_EQ(ignored.status, 143) << ignored.output;
  EXPECT_GE(ignored.seconds, 10);
}

}  // namespace
}  // namespace paxlor
