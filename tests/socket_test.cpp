// --socket N: the screen on the caller's socket that a host passes, as an
// ansi-bbs terminal gets it; the error pause watching the socket without
// reading it; N that is no number, or no open socket.  And the socket door
// on Windows: paxlor.exe under Wine, started by a test BBS on a loopback
// caller, against this build on a socket pair.
#include <gtest/gtest.h>

#include "socket_fixture.h"

namespace paxlor {
namespace {

// N that is no number gives the usage (201); N that is no open socket,
// error 52 in the log, before any file is opened.
TEST_F(SocketTest, ANumberThatIsNoSocketIsAnError) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const std::vector<Case> cases = {
      {{"--socket", "x", Home()}, 201},
      {{"--socket", "-3", Home()}, 201},
      {{"--socket", "3x", Home()}, 201},
      {{"--socket", "99999999999", Home()}, 201},
      {{"--socket"}, 201},
      {{"--socket", "9", Home()}, 52},  // not open
      {{"--socket", "1", Home()}, 52},  // a file
      {{"--socket", "9", "--check", Home()}, 52},
      {{"--check", "--socket", "x", Home()}, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
    std::filesystem::remove(Node() + "/PAXLOR.ERR");
    const SocketRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.received, "") << "nothing on the socket that was given";
    const std::string log = ReadAll(Node() + "/PAXLOR.ERR");
    const bool check = std::find(c.arguments.begin(), c.arguments.end(), "--check") != c.arguments.end();
    if (c.status == 52 && !check) {
      EXPECT_NE(log.find("Error Number 52 "), std::string::npos) << log;
      EXPECT_NE(run.standard_output.find("Error Number: 52 "), std::string::npos) << "the error screen";
    } else {
      EXPECT_EQ(log, "");
    }
    if (c.status == 201 && !check) {
      EXPECT_NE(run.standard_output.find("Error 201."), std::string::npos);
    }
  }
}

// The host's handle on line 2 of DOOR32.SYS, or --socket %H (which wins
// over any line 2): the socket gets what this build sends to a socket,
// cell for cell, the name's escape sequences as stand-ins.
TEST_F(WindowsSocketDoorTest, TheSocketGetsTheScreenThatLinuxSends) {
  {
    SCOPED_TRACE("DOOR32.SYS line 2");
    ExpectTheLinuxScreen({Windows(WindowsNode() + "/door32.sys")}, "%H");
  }
  {
    SCOPED_TRACE("--socket %H");
    ExpectTheLinuxScreen({"--socket", "%H", Windows(WindowsNode() + "/door32.sys")}, "-1");
  }
}

// A line 2 that is no open socket: the screen goes to standard output, and
// --check says why; one that is tells where it came from.
TEST_F(WindowsSocketDoorTest, TheCheckTellsWhereTheSocketCameFrom) {
  WriteDoor32("%H");
  SocketRun run = Door({"--check", Windows(WindowsNode() + "/door32.sys")});
  EXPECT_EQ(run.status, 0) << run.standard_error;
  EXPECT_NE(run.standard_error.find("\nsocket: handle "), std::string::npos) << run.standard_error;
  EXPECT_NE(run.standard_error.find(" (from DOOR32.SYS line 2)\n"), std::string::npos) << run.standard_error;
  EXPECT_EQ(run.received, "") << "nothing drawn";

  for (const char* handle : {"-1", "0", "12345", "x"}) {
    SCOPED_TRACE(handle);
    WriteDoor32(handle);
    run = Door({"--check", Windows(WindowsNode() + "/door32.sys")});
    EXPECT_NE(run.standard_error.find("\nsocket: none: DOOR32.SYS line 2 (\"" + std::string(handle) +
                                      "\") is no open socket\nstdout: file\n"),
              std::string::npos)
        << run.standard_error;
    run = Door({Windows(WindowsNode() + "/door32.sys")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.received, "");
    EXPECT_NE(run.standard_output.find("PAXLOR  v1.0\xE1"), std::string::npos)
        << "the stream on standard output";
  }
}

// A BBSDEV.DRP of comm type socket: the handle on its line 3 is drawn on
// as DOOR32.SYS line 2 is.
TEST_F(WindowsSocketDoorTest, TheSocketOfABbsdevDrp) {
  std::string bytes = test::ReadFile(std::string(PAXLOR_DROPFILES) + "/enigma-bbsdev-drp/BBSDEV.DRP");
  bytes.replace(bytes.find("stdio\r\n\r\n"), 9, "socket\r\n%H\r\n");
  test::WriteFile(WindowsNode() + "/bbsdev.drp", bytes);
  SocketRun run = Door({Windows(WindowsNode() + "/bbsdev.drp")});
  EXPECT_EQ(run.status, 0) << run.standard_output;
  EXPECT_TRUE(ShowsAnywhere(run.received, "Reading Bbsdev.Drp")) << "the screen on the socket";
  test::WriteFile(WindowsNode() + "/bbsdev.drp", bytes);
  run = Door({"--check", Windows(WindowsNode() + "/bbsdev.drp")});
  EXPECT_NE(run.standard_error.find(" (from BBSDEV.DRP line 3)\n"), std::string::npos) << run.standard_error;
}

// The error pause ends on a byte the caller sends during it, and leaves it
// in the socket for the BBS.
TEST_F(WindowsSocketDoorTest, TheErrorPauseWatchesTheSocketWithoutReadingIt) {
  const std::vector<std::string> missing = {"--socket", "%H", Windows(root / "nowhere")};
  SocketRun run = Door(missing, "", "");
  EXPECT_EQ(run.status, 76);
  EXPECT_TRUE(ShowsAnywhere(run.received, "Error Number: 76")) << "the error screen on the socket";

  run = Door(missing, "k", "76");
  EXPECT_EQ(run.status, 76);
  EXPECT_LT(run.seconds, 1.0) << "the byte ended the pause";
  EXPECT_EQ(run.left_unread, "k");
}

// --bridge on Windows: the caller's socket, inherited from the BBS, relayed
// to the socket door's own; the door reads its handle from DOOR32.SYS.
TEST_F(WindowsSocketDoorTest, TheBridgeRelaysTheCallersSocketToTheDoorsOwn) {
  std::string bytes = test::ReadFile(std::string(PAXLOR_DROPFILES) + "/enigma-bbsdev-drp/BBSDEV.DRP");
  bytes.replace(bytes.find("stdio\r\n\r\n"), 9, "socket\r\n%H\r\n");
  test::WriteFile(WindowsNode() + "/bbsdev.drp", bytes);
  const SocketRun run = Door({"--socket", "%H", "--write", "DOOR32.SYS", "--bridge",
                              Windows(WindowsNode() + "/bbsdev.drp"), "--", Windows(test::SocketDoor())},
                             "hi q", "Hello, jcaller!\r\n");
  EXPECT_EQ(run.status, 0) << run.standard_output << run.standard_error;
  EXPECT_NE(run.received.find("Hello, jcaller!\r\nhi q"), std::string::npos) << run.received;
  EXPECT_EQ(test::ReadFile(WindowsNode() + "/DOOR32.SYS").substr(0, 3), "2\r\n");
}

}  // namespace
}  // namespace paxlor
