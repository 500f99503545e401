// --check against what only POSIX has: a terminal and its character set,
// leases and flock(2), few descriptors, a directory removed under the
// run, another spelling of DOORFILE.SR.
#include <gtest/gtest.h>

#include "check_fixture.h"

namespace paxlor {
namespace {

// Where only a write would tell, the check still ends as the run does: a
// node directory deleted under the door script, a lease another program
// holds on DOORFILE.SR.
TEST(CheckReportTest, TheStatusIsTheRunsWhereOnlyAWriteWouldTell) {
  test::TempDir root;
  const std::string home = Home(root.path(), test::TypicalCaller());
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  limits.remove_directory = true;
  for (const bool check : {true, false}) {
    mkdir((root / "node").c_str(), 0755);
    const test::ProcessResult run =
        RunRedirected(check ? std::vector<std::string>{"--check", home} : std::vector<std::string>{home},
                      root / "node", {}, limits);
    EXPECT_EQ(run.status, 255) << run.output;
  }

  // A read lease, as a program that watches the file takes it; its holder
  // is told when the lease is broken, and lets it go at the test's end.
  mkdir((root / "node").c_str(), 0755);
  const std::string door_file = root / "node/DOORFILE.SR";
  WriteFile(door_file, "older\r\n");
  signal(SIGIO, SIG_IGN);
  const int held = open(door_file.c_str(), O_RDONLY);
  ASSERT_EQ(fcntl(held, F_SETLEASE, F_RDLCK), 0);
  limits = {};
  limits.merge_stderr = true;
  const test::ProcessResult checked = RunRedirected({"--check", home}, root / "node", {}, limits);
  const test::ProcessResult run = RunRedirected({home}, root / "node");
  EXPECT_EQ(checked.status, 70) << checked.output;
  EXPECT_EQ(run.status, 70);
  EXPECT_EQ(Value(checked.output, "write \"DOORFILE.SR\"").rfind("refused: 70 Permission denied", 0), 0u)
      << checked.output;
  EXPECT_EQ(ReadFile(door_file), "older\r\n");
  close(held);
}

// Where the run gets through, the check does too: a lock held briefly by
// another node is waited for as the run waits, and the report tells how
// long; with two free descriptors, a short SFDOORS.DAT that stays open
// still leaves the log its descriptor.  The old build said 70, 255 and 62
// here while the run ended 0, 76 and 255.
TEST(CheckReportTest, TheCheckWaitsAndOpensAsTheRunDoes) {
  struct Case {
    std::string name;
    std::string locked;  // held for 0.3 s, in the node directory
    bool home_exists;
    int lines;
    int descriptors;
    int status;
    std::string waited;  // the key whose lock-wait is shown next
    int held_for = 300;  // milliseconds
  };
  const std::vector<Case> cases = {
      {"DOORFILE.SR locked", "DOORFILE.SR", true, 32, 0, 0, "write \"DOORFILE.SR\""},
      {"DOORFILE.SR locked past the wait", "DOORFILE.SR", true, 32, 0, 70, "write \"DOORFILE.SR\"", 1500},
      {"PAXLOR.ERR locked", "PAXLOR.ERR", false, 32, 0, 76, "log \""},
      {"two free descriptors", "", true, 31, 5, 62, ""},
  };
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kFewDescriptorsWork = false;  // the sanitizers' runtime needs descriptors of its own
#else
  constexpr bool kFewDescriptorsWork = true;
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.descriptors > 0 && !kFewDescriptorsWork) continue;
    for (const bool check : {true, false}) {
      test::TempDir root;
      mkdir((root / "node").c_str(), 0755);
      const std::string home =
          c.home_exists ? Home(root.path(), test::TypicalCaller(), c.lines) : root / "nowhere";
      WriteFile(root / "node/PAXLOR.ERR", "");
      const pid_t holder = c.locked.empty() ? -1 : HoldLock(root / ("node/" + c.locked), c.held_for);
      test::ProcessLimits limits;
      limits.merge_stderr = true;
      limits.descriptors = c.descriptors;
      const test::ProcessResult run =
          RunRedirected(check ? std::vector<std::string>{"--check", home} : std::vector<std::string>{home},
                        root / "node", {"TERM=dumb"}, limits);
      if (holder > 0) waitpid(holder, nullptr, 0);
      EXPECT_EQ(run.status, c.status) << (check ? "check" : "run") << "\n" << run.output;
      if (!check && c.status != 0) {
        EXPECT_EQ(ReadFile(root / "node/PAXLOR.ERR").rfind("Error Number " + std::to_string(c.status), 0),
                  0u);
      }
      if (check && !c.waited.empty()) {
        const std::size_t at = run.output.find("\n" + c.waited);
        const std::string wait = Value(run.output.substr(std::min(at, run.output.size())), "lock-wait");
        // "0.31 s"
        EXPECT_EQ(wait.size(), 6u) << run.output;
        EXPECT_EQ(wait.substr(std::min<std::size_t>(wait.size(), 4)), " s") << wait;
        if (wait.size() == 6) {
          EXPECT_GE(std::stod(wait), c.status == 70 ? 0.99 : 0.1) << wait;
        }
      }
    }
  }
}

// In a terminal: which rule chose the character set, and why; no pause and
// no key.
TEST(CheckReportTest, TheCharsetRuleInATerminal) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  const std::string tail = Home(root.path(), test::TypicalCaller());
  struct Case {
    std::vector<std::string> environment;
    std::string mode, rule, charset, pc_terminal, passed_over, terminfo;
  };
  const std::string built_in = "built in (\"ansi-bbs\"): no entry in the terminfo database";
  const std::vector<Case> cases = {
      {{"TERM=pc3"}, "screen", "PC terminal", "\"CP437\"", "yes", "", "found: \"/usr/share/terminfo/p/pc3\""},
      {{"TERM=ansi-bbs"}, "screen", "PC terminal", "\"CP437\"", "yes", "", built_in},
      {{"TERM=xterm-256color", "PAXLOR_CHARSET=CP437"},
       "screen",
       "PAXLOR_CHARSET",
       "\"CP437\"",
       "no",
       "",
       "found: \"/lib/terminfo/x/xterm-256color\""},
      {{"TERM=vt100"}, "screen", "locale", "\"UTF-8\"", "no", "", "found: \"/lib/terminfo/v/vt100\""},
      {{"TERM=dumb"}, "stream", "locale", "\"UTF-8\"", "no", "", "found: \"/lib/terminfo/d/dumb\""},
      {{"TERM=no-such-terminal"},
       "screen",
       "locale",
       "\"UTF-8\"",
       "no",
       "",
       "none: the built-in ANSI profile"},
      {{"TERM=xterm-256color", "PAXLOR_CHARSET=NOSUCH"},
       "screen",
       "locale",
       "\"UTF-8\"",
       "no",
       "\"NOSUCH\" passed over: no character set of that name",
       "found: \"/lib/terminfo/x/xterm-256color\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.back());
    test::PtyOptions options;
    options.arguments = {"--check", tail};
    options.directory = root / "node";
    options.environment = c.environment;
    const test::PtyResult run = test::RunInPty(options);
    // The terminal turns each LF into CR LF.
    std::string report = run.output;
    for (std::size_t at; (at = report.find("\r\n")) != std::string::npos;) report.erase(at, 1);
    EXPECT_EQ(run.status, 0) << report;
    EXPECT_LT(run.seconds, 1.0) << "no pause, no key";
    EXPECT_EQ(Value(report, "stdout"), "terminal");
    EXPECT_EQ(Value(report, "mode"), c.mode);
    EXPECT_EQ(Value(report, "charset-rule"), c.rule) << report;
    EXPECT_EQ(Value(report, "charset"), c.charset);
    EXPECT_EQ(Value(report, "pc-terminal").substr(0, c.pc_terminal.size()), c.pc_terminal);
    EXPECT_EQ(Value(report, "PAXLOR_CHARSET"), c.passed_over);
    EXPECT_EQ(Value(report, "terminfo"), c.terminfo);
    EXPECT_EQ(Value(report, "window"), "80x25");
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "nothing drawn";
    EXPECT_EQ(run.mode_after.c_lflag, run.mode_before.c_lflag) << "no keyboard claimed";
  }
}

// NO_COLOR: the same screen, every cell in the terminal's own colours.
TEST(NoColorTest, TheScreenWithoutColour) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  test::PtyOptions options;
  options.arguments = {Home(root.path(), test::TypicalCaller())};
  options.directory = root / "node";
  options.environment = {"NO_COLOR=1"};
  const test::PtyResult run = test::RunInPty(options);
  ASSERT_EQ(run.status, 0);
  for (int row = 1; row <= run.rows; ++row) {
    for (int column = 1; column <= run.columns; ++column) {
      const test::ScreenCell& cell = run.At(row, column);
      EXPECT_EQ(cell.foreground, -1) << row << "," << column;
      EXPECT_EQ(cell.background, -1) << row << "," << column;
      EXPECT_FALSE(cell.bold || cell.blink) << row << "," << column;
    }
  }
  options.environment = {};
  const test::PtyResult coloured = test::RunInPty(options);
  for (int row = 1; row <= 25; ++row) {
    if (row == 12 || row == 22) continue;  // the clock's rows may differ
    EXPECT_EQ(run.Row(row), coloured.Row(row)) << row;
  }
  EXPECT_EQ(run.cursor_row, coloured.cursor_row);
}

// A spelling that cannot be rewritten: Windows' file system has one
// spelling of a name.
const std::vector<Setup> kPosixSetups = {
    {"read_only_stale_spelling",
     [](const std::string& root) {
       WriteFile(root + "/node/doorfile.sr", "old\r\n");
       chmod((root + "/node/doorfile.sr").c_str(), 0444);
       return Home(root, test::TypicalCaller());
     }},
};

INSTANTIATE_TEST_SUITE_P(PosixSetups, CheckTest, ::testing::ValuesIn(kPosixSetups),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace paxlor
