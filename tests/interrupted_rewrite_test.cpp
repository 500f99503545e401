// Failures forced into the system calls of a real run with strace: a
// signal that arrives between the rewrite of a file and its truncate.
// These tests need a POSIX system with strace, and run the binary natively.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::WriteFile;

struct Traced {
  bool ended_by_signal = false;
  int signal = 0;
  int status = -1;
};

// Runs paxlor on `arguments` in `directory` under strace with `injection`,
// standard output to /dev/null.
Traced RunTraced(const std::string& injection, const std::vector<std::string>& arguments,
                 const std::string& directory) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<std::string> args = {
        "strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=" + injection, test::PaxlorBinary()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TZ=UTC", "LANG=C.UTF-8", "TERM=dumb"};
    test::AddEnvironment(env, {});
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execvpe("strace", argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Traced traced;
  traced.ended_by_signal = WIFSIGNALED(status);
  traced.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  traced.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return traced;
}

class InterruptedRewriteTest : public test::BbsFixture {
 protected:
  void SetUp() override {
    const char* runner = std::getenv("PAXLOR_TEST_RUNNER");
    if (runner != nullptr && *runner != '\0') GTEST_SKIP() << "strace would trace the emulator";
    if (system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    WriteCaller();
  }
};

// SIGTERM comes as the truncate is interrupted (EINTR): the truncate is
// tried again, and the signal acts once the file holds the new caller
// alone.  Without that, the older caller's tail stayed behind the new
// lines.
TEST_F(InterruptedRewriteTest, ASignalAtTheTruncateLeavesNoOldTail) {
  const std::string older = "AN OLDER CALLER WITH A LONG NAME\r\n0\r\n1\r\n24\r\n115200\r\n4\r\n1000\r\n" +
                            std::string(200, 'x') + "\r\n";
  WriteFile(Node() + "/DOORFILE.SR", older);
  const Traced run = RunTraced("ftruncate:error=EINTR:signal=SIGTERM:when=1", {Home()}, Node());
  EXPECT_TRUE(run.ended_by_signal && run.signal == SIGTERM) << "status " << run.status;
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n");
}

}  // namespace
}  // namespace paxlor
