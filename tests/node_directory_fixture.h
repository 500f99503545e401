// The helpers and fixtures of the node directory runs,
// shared by the portable runs and the POSIX-only ones.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::WriteFile;

const std::string kDropFile = "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n";

class NodeDirectoryTest : public test::BbsFixture {
 protected:
  test::ProcessResult Run(const test::ProcessLimits& limits = {}) {
    return RunRedirected({Home()}, Node(), {}, limits);
  }
};

// A socket bound to `path`; the descriptor is left open for the test's life.
inline void MakeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
}

inline void MakeSpecial(const std::string& kind, const std::string& path) {
  if (kind == "socket") return MakeSocket(path);
  int made = -1;
  if (kind == "fifo") made = mkfifo(path.c_str(), 0644);
  if (kind == "/dev/zero" || kind == "/dev/urandom") made = symlink(kind.c_str(), path.c_str());
  if (kind == "directory") made = mkdir(path.c_str(), 0755);
  ASSERT_EQ(made, 0) << kind;
}

class SpecialFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SpecialFileTest, IsRefusedAtOnceUnderEachName) {
  const std::string kind = GetParam();
  struct Case {
    std::string file;  // where the special file stands
    int status;
  };
  const std::vector<Case> cases = {
      {"bbs/SFDOORS.DAT", 75},
      {"node/DOORFILE.SR", 75},
      {"node/PAXLOR.ERR", 255},  // the log cannot be written: the fatal report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kind + " as " + c.file);
    test::TempDir dir;
    mkdir((dir / "bbs").c_str(), 0755);
    mkdir((dir / "node").c_str(), 0755);
    // Only the drop file's case has a caller; the others fail on the door
    // information file, which gives the log something to log.
    if (c.file == "node/DOORFILE.SR")
      WriteFile(dir / "bbs/SFDOORS.DAT", test::DoorInfo(test::TypicalCaller()));
    MakeSpecial(kind, dir / c.file);
    const test::ProcessResult run =
        RunRedirected({dir / "bbs"}, dir / "node", {}, {.descriptors = 0, .timeout_seconds = 10});
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_LT(run.seconds, 5.0) << "nothing waits on the special file";
    if (c.status != 255) {
      EXPECT_NE(ReadFile(dir / "node/PAXLOR.ERR").find("Error Number 75 "), std::string::npos);
    } else {
      EXPECT_NE(run.output.find("Path/File access error in line"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace paxlor
