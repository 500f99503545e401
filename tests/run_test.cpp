// Whole runs of the real binary with standard output redirected, as a door
// script runs it.
#include <gtest/gtest.h>

#include <cstdio>

#include "run_fixture.h"

namespace paxlor {
namespace {

// Puts an SFDOORS.DAT in a home directory, runs the program with its output captured, and compares
// exit status, output bytes, DOORFILE.SR and PAXLOR.ERR with what is expected. A good conversion
// exits 0 and leaves no log, while missing or short input exits with an error number, logs one
// line and keeps the old DOORFILE.SR. Text that holds the time is matched against run.clock, the
// readings the run may have taken. Input files have to be in place before the run, and tests that
// run again in the same directories first clear what would disturb the next result.
TEST_F(RunTest, ConvertsByteForByte) {
  struct Case {
    std::vector<std::string> fields;
    std::string end;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {test::TypicalCaller(), "\r\n", "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n"},
      {{"1", "Jane Q", "", "", "0", "2", "120", "", "", "FALSE", "99"},
       "\n",
       "Jane Q\r\n0\r\n1\r\n24\r\n0\r\n0\r\n120\r\n"},
      {{"1", "\x8e\x84 x ", "", "", "38400", "COM3", "5", "", "", "TRUE", "1"},
       "\r",
       "\x8e\x84 x \r\n1\r\n1\r\n24\r\n38400\r\nCOM3\r\n5\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo(c.fields, 32, c.end));
    const test::ProcessResult run = Run();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), c.expected);
    EXPECT_FALSE(test::Exists(Node() + "/PAXLOR.ERR"));
  }
}

TEST_F(RunTest, StreamModeWritesTheTextsAsLines) {
  WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
  const test::ProcessResult run = Run();
  ASSERT_EQ(run.status, 0);
  const std::string& out = run.output;
  EXPECT_EQ(out.find("\x1b"), std::string::npos) << "nothing is drawn";
  // The time and date of the run, as it may have read the clock.
  std::string clock_line = "\xFE at ? on ?.\r\n";
  // The clock may tick during the run, so there can be several candidate readings. If none is in
  // the output, clock_line keeps its question marks and the ordered search below fails on that
  // piece.
  for (const test::ClockReading& reading : run.clock) {
    const std::string line = "\xFE at" + reading.summary + ".\r\n";
    if (out.find(line) != std::string::npos) clock_line = line;
  }
  const std::vector<std::string> in_order = {
      "\r\n\r\n       \xDA",
      "PAXLOR  v1.0\xE1",
      "    \xFE User Information:\r\n",
      "\xFE JOHN DOE Into Door With 45 Minutes Remaining,\r\n",
      clock_line,
      "\xFE Security level: 10    \xFE Baud Rate: 2400    \xFE Comm port: 1\r\n",
      "\xFE Status: Working\r\n",
      "    \xFE File Information:\r\n\r\n         \xFE Reading Sfdoors.Dat\r\n",
      "\r\n         \xFE Writing Doorfile.Sr\r\n",
      "\xFE Status: Done!                   \r\n",
  };
  // Each search starts where the last match ended, so a piece that is present but out of order
  // fails too. Other text may stand between pieces, but not after the last one.
  std::size_t at = 0;
  for (const std::string& piece : in_order) {
    const std::size_t found = out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece;
    at = found + piece.size();
  }
  EXPECT_EQ(at, out.size());
  // The pattern on the next line needs a byte before the LF, so it would miss an LF at the very
  // start; this check covers that case.
  EXPECT_EQ(out.find('\n'), 1u);
  EXPECT_EQ(std::regex_search(out, std::regex("[^\r]\n")), false) << "every line ends in CR LF";
}

// A BBS that pipes a door's output to a UTF-8 caller asks for UTF-8; what
// it asks for reaches it, with nothing of the name a control.
TEST_F(RunTest, StreamModeInTheCharsetAskedFor) {
  std::vector<std::string> fields = test::TypicalCaller();
  // In code page 437 byte 1B is drawn as ← and 84 is ä, so the name should come out as J←[2Jä.
  fields[1] = "J\x1b[2J\x84";
  WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo(fields));
  const test::ProcessResult run = Run({"PAXLOR_CHARSET=UTF-8"});
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("       ┌───"), std::string::npos);
  EXPECT_NE(run.output.find("PAXLOR  v1.0ß"), std::string::npos);
  EXPECT_NE(run.output.find("■ J←[2Jä Into Door With"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

// A BBS's event loop may hand a door its socket in non-blocking mode; a
// reader that is late still gets every byte.
TEST_F(RunTest, ANonBlockingOutputLosesNothing) {
  std::vector<std::string> fields = test::TypicalCaller();
  fields[1] = std::string(30000, 'N');
  WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo(fields));
  test::ProcessLimits limits;
  limits.nonblocking_output = true;
  // The name alone is over seven times the pipe's 4096 bytes, and the reader starts 0.3 seconds
  // late, so the writer meets a full pipe and has to wait and go on from the right byte.
  limits.pipe_size = 4096;
  limits.read_delay_seconds = 0.3;
  const test::ProcessResult run = RunRedirected({Home()}, Node(), {}, limits);
  EXPECT_EQ(run.status, 0);
  EXPECT_GT(run.output.size(), 30000u);
  // An exact count catches bytes sent twice after a partial write as well as bytes lost.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), 'N'), 30000 + 1)
      << "the name's and the N of \"Now\"";
  EXPECT_NE(run.output.find(" Into Door With 45 Minutes"), std::string::npos);
  EXPECT_NE(run.output.find("\xFE Status: Done!"), std::string::npos);
}

TEST_F(RunTest, MissingOrShortDoorInformationIsLoggedShownAndTold) {
  struct Case {
    std::string door_info;  // empty: no file
    int error;
  };
  for (const Case& c : {Case{"", 53}, Case{test::DoorInfo(test::TypicalCaller(), 31), 62}}) {
    SCOPED_TRACE(c.error);
    unlink((Home() + "/SFDOORS.DAT").c_str());
    if (!c.door_info.empty()) WriteFile(Home() + "/SFDOORS.DAT", c.door_info);
    // Stands for an earlier result, to show that a failed run neither empties nor replaces it.
    WriteFile(Node() + "/DOORFILE.SR", "previous caller\r\n");
    // The log is appended to, so a line left by the first case would break the size check in the
    // second.
    unlink((Node() + "/PAXLOR.ERR").c_str());
    const test::ProcessResult run = Run();
    EXPECT_EQ(run.status, c.error);
    const std::string number = std::to_string(c.error);
    EXPECT_EQ(run.output, " PAXLOR: Error Number: " + number + " Has Occured!\r\n\a");
    const std::string log = ReadFile(Node() + "/PAXLOR.ERR");
    EXPECT_EQ(log.rfind("Error Number " + number + "  Occurred At ", 0), 0u) << log;
    EXPECT_TRUE(test::HoldsLogged(log, run.clock)) << log;
    // One line is 29 bytes up to the time, 8 of time, 4 for " on ", 10 of date and 2 of CR LF: 53,
    // which only happens to equal the first error number.
    EXPECT_EQ(log.size(), 53u) << log;
    EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), "previous caller\r\n");
    // 36 ticks are 1.92 to 1.98 seconds; the machine may be slow, never fast.
    EXPECT_GE(run.seconds, 1.9);
    EXPECT_LT(run.seconds, 10.0);
  }
}

TEST_F(RunTest, UsageWithoutATail) {
  const test::ProcessResult run = RunRedirected({}, Node());
  EXPECT_EQ(run.status, 201);
  EXPECT_EQ(run.output, "Usage: PAXLOR (Path to SF home directory).\r\nError 201.\r\n");
  // An argument of nothing but blanks counts as no path.
  EXPECT_EQ(RunRedirected({"   "}, Node()).status, 201);
}

TEST_F(RunTest, HelpAndVersion) {
  const test::ProcessResult version = RunRedirected({"--version"}, Node());
  EXPECT_EQ(version.status, 0);
  if (test::TestsWindowsBinary()) {
    // A pipe on Windows gets code page 437, whatever the locale.
    EXPECT_EQ(version.output, "PAXLOR v1.0\xE1\n");
    // The variable overrides the code page chosen for a pipe: ß is E1 in code page 437 and C3 9F
    // in UTF-8.
    EXPECT_EQ(RunRedirected({"--version"}, Node(), {"PAXLOR_CHARSET=UTF-8"}).output, "PAXLOR v1.0\xC3\x9F\n");
  } else {
    EXPECT_EQ(version.output, "PAXLOR v1.0\xC3\x9F\n");
    EXPECT_EQ(RunRedirected({"--version"}, Node(), {"LANG=C"}).output, "PAXLOR v1.0B\n")
        << "one column for ß";
  }
  const test::ProcessResult help = RunRedirected({"--help"}, Node());
  EXPECT_EQ(help.status, 0);
  // Help ends its lines in a bare LF, unlike the usage error, which ends them in CR LF.
  EXPECT_EQ(help.output.rfind("Usage: PAXLOR (Path to SF home directory).\n", 0), 0u);
  EXPECT_LT(help.seconds, 1.0) << "no pause";
}

TEST_F(RunTest, ManyNodesFailingAtOnceKeepEveryLogLineWhole) {
  constexpr int kNodes = 40;
  std::vector<pid_t> children;
  for (int i = 0; i < kNodes; ++i) {
    const pid_t child = fork();
    // The child has to leave through _exit, or it would carry on as a second copy of the test
    // program. Its checks would not reach the parent, so it prints a wrong status and passes it on
    // as its exit code.
    if (child == 0) {
      const test::ProcessResult run = RunRedirected({Home()}, Node());
      if (run.status != 53) std::fprintf(stderr, "a node ended %d:\n%s\n", run.status, run.output.c_str());
      _exit(run.status);
    }
    children.push_back(child);
  }
  // All children are waited for before the log is read, so no line is still to come.
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 53);
  }
  const std::string log = ReadFile(Node() + "/PAXLOR.ERR");
  const std::regex line("Error Number 53  Occurred At \\d\\d:\\d\\d:\\d\\d on \\d\\d-\\d\\d-\\d{4}\r\n");
  EXPECT_EQ(log.size(), 53u * kNodes);
  // Lines have a fixed length, so the log is cut every 53 bytes, 2120 in all for 40 nodes. Two
  // mixed or torn lines would fail the pattern even if the total were right.
  for (std::size_t at = 0; at + 53 <= log.size(); at += 53)
    EXPECT_TRUE(std::regex_match(log.substr(at, 53), line)) << at;
}

// A small tmpfs fills up; only root may mount one.
TEST_F(RunTest, DiskFull) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string disk = root / "disk";
  mkdir(disk.c_str(), 0755);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k,nr_inodes=64") != 0) GTEST_SKIP() << "cannot mount";
  // The destructor unmounts on every way out of the test body, including a failed assertion.
  // MNT_DETACH lets it succeed even while something still uses the mount.
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};

  // The drop file does not fit; the log line still fits in the page its
  // older line already holds: 61 is logged.
  std::vector<std::string> fields = test::TypicalCaller();
  // 20000 bytes of name exceed the 16384 that the disk holds.
  fields[1] = std::string(20000, 'N');
  WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo(fields));
  WriteFile(disk + "/PAXLOR.ERR", "older\r\n");
  test::ProcessResult run = RunRedirected({Home()}, disk);
  EXPECT_EQ(run.status, 61) << run.output;
  const std::string log = ReadFile(disk + "/PAXLOR.ERR");
  EXPECT_EQ(log.rfind("older\r\nError Number 61  Occurred At ", 0), 0u) << log;
  EXPECT_TRUE(test::HoldsLogged(log, run.clock)) << log;

  // Without the older log, not even the log fits: the fatal report says so.
  unlink((disk + "/PAXLOR.ERR").c_str());
  run = RunRedirected({Home()}, disk);
  // With the log unwritable too, the status is 255 instead of 61.
  EXPECT_EQ(run.status, 255);
  // The match stops before the address itself, whose value is left open.
  EXPECT_NE(run.output.find("\r\nDisk full in line No line number in module PAXLOR   at address "),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace paxlor
