// paxlor --check against what a real run does in the same directories: the
// same status, the same seven lines, and nothing changed on the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::WriteFile;

// Every file under `root`, with what a change to it would change.
using Snapshot = std::map<std::string, std::tuple<std::string, ino_t, off_t, std::int64_t, std::int64_t>>;

Snapshot Take(const std::string& root) {
  Snapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    const std::string contents = S_ISREG(st.st_mode) ? ReadFile(entry.path()) : "";
    snapshot[entry.path()] = {contents, st.st_ino, st.st_size,
                              st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                              st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
  }
  return snapshot;
}

// The value of `key` in a report, or "" when it has none.
std::string Value(const std::string& report, const std::string& key) {
  const std::size_t at = report.find("\n" + key + ": ");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 3;
  return report.substr(from, report.find('\n', from) - from);
}

// The seven lines a report says DOORFILE.SR gets, as the file holds them.
std::string DoorFileOf(const std::string& report) {
  std::string file;
  for (int n = 1; n <= 7; ++n) {
    const std::string value = Value(report, "line-" + std::to_string(n));
    if (value.size() < 8) return "";
    file += value.substr(1, value.size() - 8) + "\r\n";  // "text" CR LF
  }
  return file;
}

// A Linux path as Wine shows it to paxlor.exe: on drive Z:, with backslashes.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

struct Setup {
  std::string name;
  std::function<std::string(const std::string& root)> make;  // returns the tail
};

void PrintTo(const Setup& setup, std::ostream* out) { *out << setup.name; }

std::string Home(const std::string& root, const std::vector<std::string>& fields, int count = 32) {
  mkdir((root + "/bbs").c_str(), 0755);
  WriteFile(root + "/bbs/SFDOORS.DAT", test::DoorInfo(fields, count));
  return root + "/bbs";
}

std::string Writer(const std::string& root, const std::string& fixture, const std::string& file) {
  mkdir((root + "/drop").c_str(), 0755);
  std::filesystem::copy_file(std::string(PAXLOR_DROPFILES) + "/" + fixture + "/" + file,
                             root + "/drop/" + file);
  return root + "/drop/" + file;
}

const std::vector<Setup> kSetups = {
    {"good_home", [](const std::string& root) { return Home(root, test::TypicalCaller()); }},
    {"missing_file",
     [](const std::string& root) {
       mkdir((root + "/bbs").c_str(), 0755);
       return root + "/bbs";
     }},
    {"missing_directory", [](const std::string& root) { return root + "/nowhere"; }},
    {"short_file", [](const std::string& root) { return Home(root, test::TypicalCaller(), 31); }},
    {"two_spellings",
     [](const std::string& root) {
       const std::string home = Home(root, test::TypicalCaller());
       std::vector<std::string> newer = test::TypicalCaller();
       newer[1] = "NEWER CALLER";
       WriteFile(home + "/sfdoors.dat", test::DoorInfo(newer));
       const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
       utimensat(AT_FDCWD, (home + "/SFDOORS.DAT").c_str(), past, 0);
       return home;
     }},
    {"read_only_door_file",
     [](const std::string& root) {
       WriteFile(root + "/node/DOORFILE.SR", "old\r\n");
       chmod((root + "/node/DOORFILE.SR").c_str(), 0444);
       return Home(root, test::TypicalCaller());
     }},
    {"read_only_stale_spelling",
     [](const std::string& root) {
       WriteFile(root + "/node/doorfile.sr", "old\r\n");
       chmod((root + "/node/doorfile.sr").c_str(), 0444);
       return Home(root, test::TypicalCaller());
     }},
    {"read_only_log",
     [](const std::string& root) {
       WriteFile(root + "/node/PAXLOR.ERR", "");
       chmod((root + "/node/PAXLOR.ERR").c_str(), 0444);
       return root + "/nowhere";
     }},
    {"door_sys", [](const std::string& root) { return Writer(root, "enigma-door-sys", "DOOR.SYS"); }},
    {"door32_sys", [](const std::string& root) { return Writer(root, "mystic-door32-sys", "door32.sys"); }},
    {"dorinfo_def",
     [](const std::string& root) { return Writer(root, "synchronet-dorinfo-def", "DORINFO3.DEF"); }},
    {"chain_txt", [](const std::string& root) { return Writer(root, "wwiv-chain-txt", "chain.txt"); }},
    {"callinfo_bbs",
     [](const std::string& root) { return Writer(root, "synchronet-callinfo-bbs", "CALLINFO.BBS"); }},
    {"other_name",
     [](const std::string& root) {
       WriteFile(root + "/notes.txt", "x\r\n");
       return root + "/notes.txt";
     }},
    {"file_as_directory",
     [](const std::string& root) { return Writer(root, "mystic-door32-sys", "door32.sys") + "/"; }},
    {"hard_link_in_shared_node",
     [](const std::string& root) {
       const std::string home = Home(root, test::TypicalCaller());
       WriteFile(root + "/victim", "victim\n");
       link((root + "/victim").c_str(), (root + "/node/DOORFILE.SR").c_str());
       chmod((root + "/node").c_str(), 0777);
       return home;
     }},
};

class CheckTest : public ::testing::TestWithParam<Setup> {};

TEST_P(CheckTest, TellsWhatTheRunDoesAndChangesNothing) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  const std::string tail = GetParam().make(root.path());
  const Snapshot before = Take(root.path());
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  const test::ProcessResult check = RunRedirected({"--check", tail}, root / "node", {}, limits);
  EXPECT_EQ(Take(root.path()), before) << "the check changed the disk\n" << check.output;
  EXPECT_LT(check.seconds, 1.5) << "no pause";

  const test::ProcessResult run = RunRedirected({tail}, root / "node");
  EXPECT_EQ(check.status, run.status) << check.output;
  EXPECT_EQ(Value(check.output, "status"), std::to_string(run.status));
  if (run.status == 0) {
    EXPECT_EQ(Value(check.output, "result"), "would convert");
    EXPECT_EQ(DoorFileOf(check.output), ReadFile(root / "node/DOORFILE.SR")) << check.output;
  } else if (run.status == 255) {
    EXPECT_EQ(Value(check.output, "result").rfind("error ", 0), 0u) << check.output;
    EXPECT_EQ(run.output.find(Value(check.output, "fatal-report")), 2u) << "the report the run prints";
  } else {
    EXPECT_EQ(Value(check.output, "result"), "error " + std::to_string(run.status)) << check.output;
    const std::string screen = Value(check.output, "error-screen") + "\r\n\a";
    ASSERT_GE(run.output.size(), screen.size());
    EXPECT_EQ(run.output.substr(run.output.size() - screen.size()), screen)
        << "the error screen the run shows";
  }
}

INSTANTIATE_TEST_SUITE_P(Setups, CheckTest, ::testing::ValuesIn(kSetups),
                         [](const auto& info) { return info.param.name; });

TEST(CheckReportTest, AHostileNameNeverReachesTheTerminalAsAControl) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  std::vector<std::string> fields = test::TypicalCaller();
  fields[1] =
      "J\x1b]0;x\a\x1b[2J\x9b"
      "31m\xff";
  const std::string tail = Home(root.path(), fields);
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  const test::ProcessResult check = RunRedirected({"--check", tail}, root / "node", {}, limits);
  EXPECT_EQ(check.status, 0);
  for (char c : check.output) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte < 127)) << "byte " << int(byte);
  }
  EXPECT_EQ(Value(check.output, "name"), "\"J\\x1B]0;x\\x07\\x1B[2J\\x9B31m\\xFF\" (line 2)");
}

TEST(CheckReportTest, WithoutAPathTheUsage) {
  test::TempDir root;
  test::ProcessLimits limits;
  limits.merge_stderr = true;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"--check", "--nosuch"}}) {
    // No pause: no longer than a start-up (which an emulator makes slow)
    // and well under the usage screen's 2 seconds.
    const double start_up = RunRedirected({"--version"}, root.path()).seconds;
    const test::ProcessResult check = RunRedirected(arguments, root.path(), {}, limits);
    EXPECT_EQ(check.status, 201);
    EXPECT_EQ(check.output.rfind("Usage: PAXLOR (Path to SF home directory).\n", 0), 0u) << check.output;
    EXPECT_LT(check.seconds, start_up + 1.0);
  }
}

// What the report says about why a run fails, for each error a door
// script meets: enough for a sysop to act on.
TEST(CheckReportTest, ExplainsWhyARunFails) {
  struct Case {
    std::string name;
    std::function<std::string(const std::string& root)> make;  // returns the tail
    int status;
    std::vector<std::pair<std::string, std::string>> facts;  // key, the start of its value ("$" the root)
  };
  const std::vector<Case> cases = {
      {"short DOOR32.SYS",
       [](const std::string& root) {
         mkdir((root + "/drop").c_str(), 0755);
         WriteFile(root + "/drop/door32.sys", "2\r\n-1\r\n38400\r\n");
         return root + "/drop/door32.sys";
       },
       62,
       {{"file", "\"$/drop/door32.sys\""}, {"lines-in-file", "3"}, {"needs-line", "10 (DOOR32.SYS)"}}},
      {"short SFDOORS.DAT",
       [](const std::string& root) { return Home(root, test::TypicalCaller(), 20); },
       62,
       {{"lines-read", "20: the file ends there"},
        {"lines-in-file", "20"},
        {"needs-line", "32 (SFDOORS.DAT)"}}},
      {"home without SFDOORS.DAT, with a drop file",
       [](const std::string& root) {
         mkdir((root + "/bbs").c_str(), 0755);
         WriteFile(root + "/bbs/Door32.Sys", "2\r\n");
         WriteFile(root + "/bbs/notes.txt", "x\r\n");
         return root + "/bbs";
       },
       53,
       {{"missing", "SFDOORS.DAT in any letter case"},
        {"drop-files-here", "\"Door32.Sys\""},
        {"try", "paxlor \"$/bbs/Door32.Sys\""}}},
      {"missing DOOR.SYS beside a DOOR32.SYS",
       [](const std::string& root) {
         mkdir((root + "/drop").c_str(), 0755);
         WriteFile(root + "/drop/DOOR32.SYS", "2\r\n");
         return root + "/drop/door.sys";
       },
       53,
       {{"spellings-seen", "none of \"door.sys\" in any letter case, in \"$/drop\""},
        {"drop-files-here", "\"DOOR32.SYS\""}}},
      {"missing directories",
       [](const std::string& root) { return root + "/bbs/NoSuch/deeper"; },
       76,
       {{"exists-up-to", "\"$\""}, {"missing", "\"bbs/NoSuch/deeper\""}}},
      {"missing near miss",
       [](const std::string& root) {
         mkdir((root + "/drop").c_str(), 0755);
         return root + "/drop/DORINFO.DEF";
       },
       76,
       {{"missing", "\"DORINFO.DEF\""}, {"nearest", "DORINFOn.DEF"}}},
      {"file as directory",
       [](const std::string& root) {
         WriteFile(root + "/door.sys", "x\r\n");
         return root + "/door.sys/";
       },
       76,
       {{"why", "the path ends in a separator, but names a file"}}},
      {"unknown name, near miss",
       [](const std::string& root) {
         WriteFile(root + "/DOOR32.TXT", "x\r\n");
         return root + "/DOOR32.TXT";
       },
       64,
       {{"known-names", "SFDOORS.DAT, DOOR.SYS, DOOR32.SYS, DORINFOn.DEF (n = 0-9 or A-Z)"},
        {"nearest", "DOOR32.SYS"}}},
      {"unknown name",
       [](const std::string& root) {
         WriteFile(root + "/notes.txt", "x\r\n");
         return root + "/notes.txt";
       },
       64,
       {{"known-names", "SFDOORS.DAT"}, {"nearest", ""}}},
      test::TestsWindowsBinary() ? Case{"drive letter",
                                        [](const std::string&) { return std::string("Q:\\BBS"); },
                                        68,
                                        {{"why", "there is no drive Q:"}}}
                                 : Case{"drive letter",
                                        [](const std::string&) { return std::string("C:\\BBS"); },
                                        68,
                                        {{"why", "drive letters do not exist on Linux"}}},
      {"wildcard",
       [](const std::string& root) { return root + "/b?s"; },
       64,
       {{"why", "a wildcard '?' at byte "}}},
      {"control byte",
       [](const std::string& root) { return root + "/b\x01s"; },
       64,
       {{"why", "a control byte (1) at byte "}}},
      // Windows counts in UTF-16 units, and takes a path this long only
      // with the \\?\ prefix.
      test::TestsWindowsBinary()
          ? Case{"long part",
                 [](const std::string& root) {
                   return "\\\\?\\" + WindowsPath(root) + "\\" + std::string(300, 'x');
                 },
                 64,
                 {{"why", "a part of 300 UTF-16 units, more than 255"}}}
          : Case{"long part",
                 [](const std::string& root) { return root + "/" + std::string(300, 'x'); },
                 64,
                 {{"why", "a part of 300 bytes, more than 255"}}},
      {"a directory as the drop file",
       [](const std::string& root) {
         mkdir((root + "/CHAIN.TXT").c_str(), 0755);
         return root + "/chain.txt";
       },
       75,
       // Windows opens the name as typed: its file system ignores case.
       {{"file", test::TestsWindowsBinary() ? "\"$/chain.txt\"" : "\"$/CHAIN.TXT\""},
        {"why", "a directory, not a regular file"}}},
      {"unreadable drop file",
       [](const std::string& root) {
         WriteFile(root + "/CHAIN.TXT", "x\r\n");
         chmod((root + "/CHAIN.TXT").c_str(), 0);
         return root + "/chain.txt";
       },
       geteuid() == 0 ? 62 : 75,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir root;
    mkdir((root / "node").c_str(), 0755);
    const std::string tail = c.make(root.path());
    test::ProcessLimits limits;
    limits.merge_stderr = true;
    const test::ProcessResult check = RunRedirected({"--check", tail}, root / "node", {}, limits);
    EXPECT_EQ(check.status, c.status) << check.output;
    EXPECT_EQ(RunRedirected({tail}, root / "node").status, c.status) << "the run's own status";
    for (const auto& [key, start] : c.facts) {
      std::string expected = start;
      // "$" and the rest of its path, as the system writes a path.
      if (const std::size_t at = expected.find('$'); at != std::string::npos) {
        const std::size_t end = std::min(expected.find('"', at), expected.size());
        const std::string path = root.path() + expected.substr(at + 1, end - at - 1);
        expected.replace(at, end - at, test::TestsWindowsBinary() ? WindowsPath(path) : path);
      }
      const std::string value = Value(check.output, key);
      if (expected.empty()) {
        EXPECT_EQ(value, "") << key << "\n" << check.output;
      } else {
        EXPECT_EQ(value.substr(0, expected.size()), expected) << key << "\n" << check.output;
      }
    }
  }
}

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

// A report that does not reach its reader in full ends in 255: a closed
// or full standard error, a pipe whose reader went away (which the old
// build died of, by SIGPIPE).  So do the help and the version.
TEST(CheckReportTest, AReportThatIsLostEndsIn255) {
  test::TempDir root;
  mkdir((root / "node").c_str(), 0755);
  const std::string home = Home(root.path(), test::TypicalCaller());
  for (const std::string stderr_file : {"-", "/dev/full"}) {
    SCOPED_TRACE(stderr_file);
    test::ProcessLimits limits;
    limits.stderr_file = stderr_file;
    const test::ProcessResult check = RunRedirected({"--check", home}, root / "node", {}, limits);
    EXPECT_EQ(check.status, 255);
    EXPECT_EQ(check.output, "") << "nothing on standard output";
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--check", home}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(arguments.front());
    test::ProcessLimits limits;
    limits.reader_gone = true;
    EXPECT_EQ(RunRedirected(arguments, root / "node", {}, limits).status, 255);
  }
}

// Another process holds a lock on `path` for `milliseconds` from the
// return.
pid_t HoldLock(const std::string& path, int milliseconds) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "!", 1) != 1) _exit(1);
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  if (read(ready[0], &byte, 1) != 1) ADD_FAILURE() << "no lock on " << path;
  close(ready[0]);
  return holder;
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
  };
  const std::vector<Case> cases = {
      {"DOORFILE.SR locked", "DOORFILE.SR", true, 32, 0, 0, "write \"DOORFILE.SR\""},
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
      const pid_t holder = c.locked.empty() ? -1 : HoldLock(root / ("node/" + c.locked), 300);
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
          EXPECT_GE(std::stod(wait), 0.1) << wait;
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

}  // namespace
}  // namespace paxlor
