// Whole runs of the real binary with standard output redirected, as a door
// script runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::WriteFile;

class RunTest : public test::BbsFixture {
 protected:
  test::ProcessResult Run(const std::vector<std::string>& environment = {}) {
    return RunRedirected({Home()}, Node(), environment);
  }
};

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
  std::size_t at = 0;
  for (const std::string& piece : in_order) {
    const std::size_t found = out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece;
    at = found + piece.size();
  }
  EXPECT_EQ(at, out.size());
  EXPECT_EQ(out.find('\n'), 1u);
  EXPECT_EQ(std::regex_search(out, std::regex("[^\r]\n")), false) << "every line ends in CR LF";
}

// A BBS that pipes a door's output to a UTF-8 caller asks for UTF-8; what
// it asks for reaches it, with nothing of the name a control.
TEST_F(RunTest, StreamModeInTheCharsetAskedFor) {
  std::vector<std::string> fields = test::TypicalCaller();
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
  limits.pipe_size = 4096;
  limits.read_delay_seconds = 0.3;
  const test::ProcessResult run = RunRedirected({Home()}, Node(), {}, limits);
  EXPECT_EQ(run.status, 0);
  EXPECT_GT(run.output.size(), 30000u);
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), 'N'), 30000 + 1)
      << "the name's and the N of \"Now\"";
  EXPECT_NE(run.output.find(" Into Door With 45 Minutes"), std::string::npos);
  EXPECT_NE(run.output.find("\xFE Status: Done!"), std::string::npos);
}

// Standard output a socket is the caller's connection: no byte of the name
// reaches it as a control, nor as the telnet IAC byte.
TEST_F(RunTest, ASocketGetsWhatAPcTerminalGets) {
  std::vector<std::string> fields = test::TypicalCaller();
  fields[1] = "J\x1b]0;x\x07\x1b[2J\xff\x01\x7f\x84";
  WriteFile(Home() + "/SFDOORS.DAT", test::DoorInfo(fields));
  test::ProcessLimits limits;
  limits.socket_output = true;
  const test::ProcessResult run = RunRedirected({Home()}, Node(), {}, limits);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.output.find('\xff'), std::string::npos);
  EXPECT_EQ(run.output.find('\x01'), std::string::npos);
  EXPECT_EQ(run.output.find('\x7f'), std::string::npos);
  EXPECT_NE(run.output.find("\xFE J<]0;x<[2J o^\x84 Into Door With"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\xDA\xC4\xC4"), std::string::npos) << "code page 437 glyphs";
  EXPECT_EQ(std::regex_search(run.output, std::regex("[^\r]\n")), false)
      << "only the program's own line ends";
  // A pipe still gets the bytes as they are.
  EXPECT_NE(Run().output.find("\xFE " + fields[1] + " Into Door With"), std::string::npos);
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
    WriteFile(Node() + "/DOORFILE.SR", "previous caller\r\n");
    unlink((Node() + "/PAXLOR.ERR").c_str());
    const test::ProcessResult run = Run();
    EXPECT_EQ(run.status, c.error);
    const std::string number = std::to_string(c.error);
    EXPECT_EQ(run.output, " PAXLOR: Error Number: " + number + " Has Occured!\r\n\a");
    const std::string log = ReadFile(Node() + "/PAXLOR.ERR");
    EXPECT_EQ(log.rfind("Error Number " + number + "  Occurred At ", 0), 0u) << log;
    EXPECT_TRUE(test::HoldsLogged(log, run.clock)) << log;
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
  EXPECT_EQ(RunRedirected({"   "}, Node()).status, 201);
}

TEST_F(RunTest, HelpAndVersion) {
  const test::ProcessResult version = RunRedirected({"--version"}, Node());
  EXPECT_EQ(version.status, 0);
  if (test::TestsWindowsBinary()) {
    // A pipe on Windows gets code page 437, whatever the locale.
    EXPECT_EQ(version.output, "PAXLOR v1.0\xE1\n");
    EXPECT_EQ(RunRedirected({"--version"}, Node(), {"PAXLOR_CHARSET=UTF-8"}).output, "PAXLOR v1.0\xC3\x9F\n");
  } else {
    EXPECT_EQ(version.output, "PAXLOR v1.0\xC3\x9F\n");
    EXPECT_EQ(RunRedirected({"--version"}, Node(), {"LANG=C"}).output, "PAXLOR v1.0B\n")
        << "one column for ß";
  }
  const test::ProcessResult help = RunRedirected({"--help"}, Node());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: PAXLOR (Path to SF home directory).\n", 0), 0u);
  EXPECT_LT(help.seconds, 1.0) << "no pause";
}

TEST_F(RunTest, AReadOnlyLogEndsInTheFatalReport) {
  WriteFile(Node() + "/PAXLOR.ERR", "older line\r\n");
  chmod((Node() + "/PAXLOR.ERR").c_str(), 0444);
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.status, 255);
  // The location names the failing step: the open of the log.
  EXPECT_EQ(run.output,
            "\r\nPath/File access error in line No line number in module PAXLOR   at address 1500:0001\r\n");
  EXPECT_EQ(ReadFile(Node() + "/PAXLOR.ERR"), "older line\r\n");
  EXPECT_LT(run.seconds, 1.5) << "no pause, no key";
}

TEST_F(RunTest, ManyNodesFailingAtOnceKeepEveryLogLineWhole) {
  constexpr int kNodes = 40;
  std::vector<pid_t> children;
  for (int i = 0; i < kNodes; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      const test::ProcessResult run = RunRedirected({Home()}, Node());
      _exit(run.status == 53 ? 0 : 1);
    }
    children.push_back(child);
  }
  int failed = 0;
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(failed, 0);
  const std::string log = ReadFile(Node() + "/PAXLOR.ERR");
  const std::regex line("Error Number 53  Occurred At \\d\\d:\\d\\d:\\d\\d on \\d\\d-\\d\\d-\\d{4}\r\n");
  EXPECT_EQ(log.size(), 53u * kNodes);
  for (std::size_t at = 0; at + 53 <= log.size(); at += 53)
    EXPECT_TRUE(std::regex_match(log.substr(at, 53), line)) << at;
}

// A log line that the file-size limit (or a full disk) cuts short is cut
// back to where it began: the next node's line starts on a line of its
// own.  A trailing ^Z that the line was to be written over goes with it.
TEST_F(RunTest, ALogLineCutShortIsCutBack) {
  for (const std::string& older : {std::string("older line\r\n"), std::string("older line\r\n\x1a")}) {
    SCOPED_TRACE(older.size());
    WriteFile(Node() + "/PAXLOR.ERR", older);
    test::ProcessLimits limits;
    limits.file_size = 30;
    const test::ProcessResult cut = RunRedirected({Home()}, Node(), {}, limits);
    EXPECT_EQ(cut.status, 255) << cut.output;
    EXPECT_NE(cut.output.find("\r\nDisk full in line No line number"), std::string::npos) << cut.output;
    EXPECT_EQ(ReadFile(Node() + "/PAXLOR.ERR"), "older line\r\n");
    const test::ProcessResult next = Run();
    EXPECT_EQ(next.status, 53);
    const std::string log = ReadFile(Node() + "/PAXLOR.ERR");
    EXPECT_EQ(log.size(), 12u + 53u) << log;
    EXPECT_EQ(log.rfind("older line\r\nError Number 53  Occurred At ", 0), 0u) << log;
  }
}

// A log with the append-only attribute (chattr +a) takes its line at its
// end; a ^Z in it stays where it is.
TEST_F(RunTest, AnAppendOnlyLogGetsItsLine) {
  if (geteuid() != 0) GTEST_SKIP() << "chattr +a needs root";
  const std::string log_path = Node() + "/PAXLOR.ERR";
  WriteFile(log_path, "older line\r\n\x1a");
  struct AppendOnly {
    std::string path;
    bool Set(bool on) const {
      const int fd = open(path.c_str(), O_RDONLY);
      int flags = 0;
      const bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL,
                         ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
      if (fd >= 0) close(fd);
      return done;
    }
    ~AppendOnly() { Set(false); }
  } append_only{log_path};
  if (!append_only.Set(true)) GTEST_SKIP() << "no append-only attribute on this file system";
  const test::ProcessResult run = Run();
  EXPECT_EQ(run.status, 53) << run.output;
  const std::string log = ReadFile(log_path);
  EXPECT_EQ(log.size(), 13u + 53u) << log;
  EXPECT_EQ(log.rfind("older line\r\n\x1a"
                      "Error Number 53  Occurred At ",
                      0),
            0u)
      << log;
}

// A small tmpfs fills up; only root may mount one.
TEST_F(RunTest, DiskFull) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string disk = root / "disk";
  mkdir(disk.c_str(), 0755);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k,nr_inodes=64") != 0) GTEST_SKIP() << "cannot mount";
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};

  // The drop file does not fit; the log line still fits in the page its
  // older line already holds: 61 is logged.
  std::vector<std::string> fields = test::TypicalCaller();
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
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.output.find("\r\nDisk full in line No line number in module PAXLOR   at address "),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace paxlor
