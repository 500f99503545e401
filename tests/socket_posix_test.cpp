// The socket door with the socket as a descriptor, as POSIX hosts pass it.
#include <gtest/gtest.h>

#include "socket_fixture.h"

namespace paxlor {
namespace {

// The socket gets what a caller's ansi-bbs terminal gets, cell for cell,
// and standard output nothing.
TEST_F(SocketTest, TheScreenGoesToTheSocket) {
  const SocketRun run = Run({"--socket", "3", Home()});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.received.find('\xE2'), std::string::npos) << "code page 437, no UTF-8";
  EXPECT_NE(run.received.find("\xDA\xC4\xC4\xC4"), std::string::npos);
  test::PtyResult screen = test::ScreenOfBytes(run.received, true);
  screen.clock = run.clock;
  test::ExpectWorkedExample(screen, true);

  test::PtyOptions pty;
  pty.arguments = {Home()};
  pty.directory = Node();
  pty.environment = {"TERM=ansi-bbs"};
  pty.cp437 = true;
  const test::PtyResult terminal = test::RunInPty(pty);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.Row(row), terminal.Row(row)) << "row " << row;
  EXPECT_TRUE(std::filesystem::exists(Node() + "/DOORFILE.SR"));
}

// A name made to drive the caller's terminal reaches the socket as
// stand-ins, as it reaches a PC terminal.
TEST_F(SocketTest, AHostileNameNeverDrivesTheCallersTerminal) {
  std::vector<std::string> fields = test::TypicalCaller();
  fields[1] =
      "\x1b]0;owned\x07\x1b[2J\x0e\xff"
      "EVIL";
  WriteCaller(fields);
  const SocketRun run = Run({"--socket", "3", Home()});
  ASSERT_EQ(run.status, 0);
  for (const char* control : {"\x1b]", "\x1b[2J", "\x0e", "\xff"})
    EXPECT_EQ(run.received.find(control), std::string::npos) << static_cast<int>(control[0] & 0xFF);
  const test::PtyResult screen = test::ScreenOfBytes(run.received, true);
  EXPECT_NE(screen.Row(11).find("<]0;owned<[2J"), std::string::npos) << screen.Row(11);
}

// The error pause ends on bytes that were not waiting at its start, and
// reads none of them: what the caller typed stays for the BBS.
TEST_F(SocketTest, TheErrorPauseWatchesTheSocketWithoutReadingIt) {
  const std::vector<std::string> missing = {"--socket", "3", root / "nowhere"};
  SocketRun run = Run(missing);
  ASSERT_EQ(run.status, 76);
  EXPECT_TRUE(ShowsAnywhere(run.received, "Error Number: 76")) << "the error screen on the socket";
  EXPECT_GT(run.seconds, 1.5) << "the pause";

  run = Run(missing, "typed before");
  EXPECT_GT(run.seconds, 1.5) << "bytes waiting at the start do not end it";
  EXPECT_EQ(run.left_unread, "typed before");

  run = Run(missing, "", "k", 400);
  EXPECT_LT(run.seconds, 1.5) << "a byte sent during the pause ends it";
  EXPECT_EQ(run.left_unread, "k");
}

TEST_F(SocketTest, TheCheckTellsTheSocket) {
  const SocketRun run = Run({"--check", "--socket", "3", Home()});
  EXPECT_EQ(run.status, 0) << run.standard_error;
  EXPECT_NE(run.standard_error.find("\nsocket: handle 3 (from --socket)\n"), std::string::npos)
      << run.standard_error;
  EXPECT_NE(run.standard_error.find("\ncharset: \"CP437\"\n"), std::string::npos);
  EXPECT_EQ(run.received, "") << "nothing drawn";

  // Linux hosts write 0 or -1 on line 2 of a DOOR32.SYS of comm type 2:
  // never a socket to draw on, and the check says so.
  test::WriteFile(Node() + "/door32.sys",
                  "2\r\n3\r\n38400\r\nBBS\r\n1\r\nJohn Doe\r\nJOHN\r\n30\r\n45\r\n1\r\n");
  const SocketRun door32 = Run({"--check", Node() + "/door32.sys"});
  EXPECT_EQ(door32.status, 0) << door32.standard_error;
  EXPECT_NE(door32.standard_error.find("\nsocket: none: DOOR32.SYS line 2 (\"3\") is not used on Linux"),
            std::string::npos)
      << door32.standard_error;
  EXPECT_EQ(door32.received, "");
}

}  // namespace
}  // namespace paxlor
