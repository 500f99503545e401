// Whole runs with standard output redirected that need POSIX: a socket as
// standard output, file-size limits, the append-only attribute, and
// permission bits that bind.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace paxlor {
namespace {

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

}  // namespace
}  // namespace paxlor
