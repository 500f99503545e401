// Failures forced into the system calls of a real run with strace: a
// signal that arrives between the rewrite of a file and its truncate, a
// directory whose listing fails.  These tests need a POSIX system with
// strace, and run the binary natively.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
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
  std::string report;  // standard error
};

// Runs paxlor on `arguments` in `directory` under strace with `injection`
// into the calls on `path` (every call when empty), standard output to
// /dev/null, standard error to `report` when given.
// With `trace` set, no failure is forced: the calls named are traced into
// that file instead.
Traced RunTraced(const std::string& injection, const std::vector<std::string>& arguments,
                 const std::string& directory, const std::string& path = "", const std::string& report = "",
                 const std::string& trace = "") {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<std::string> args = {"strace",
                                     "-f",
                                     "-qq",
                                     "-o",
                                     trace.empty() ? "/dev/null" : trace,
                                     "-e",
                                     (trace.empty() ? "inject=" : "trace=") + injection};
    if (!path.empty()) args.insert(args.end(), {"-P", path});
    args.push_back(test::PaxlorBinary());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TZ=UTC", "LANG=C.UTF-8", "TERM=dumb"};
    test::AddEnvironment(env, {});
    // A sanitizer's leak check cannot run under ptrace.
    auto asan = std::find_if(env.begin(), env.end(),
                             [](const std::string& e) { return e.rfind("ASAN_OPTIONS=", 0) == 0; });
    if (asan == env.end()) {
      env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    } else {
      *asan += ":detect_leaks=0";
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    if (!report.empty() && !freopen(report.c_str(), "w", stderr)) _exit(126);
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

class ForcedFailureTest : public test::BbsFixture {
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
TEST_F(ForcedFailureTest, ASignalAtTheTruncateLeavesNoOldTail) {
  const std::string older = "AN OLDER CALLER WITH A LONG NAME\r\n0\r\n1\r\n24\r\n115200\r\n4\r\n1000\r\n" +
                            std::string(200, 'x') + "\r\n";
  WriteFile(Node() + "/DOORFILE.SR", older);
  const Traced run = RunTraced("ftruncate:error=EINTR:signal=SIGTERM:when=1", {Home()}, Node());
  EXPECT_TRUE(run.ended_by_signal && run.signal == SIGTERM) << "status " << run.status;
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n");
}

// A signal from outside comes at the first write of DOORFILE.SR, before
// the older, longer file is cut: it waits until the file is written, cut
// and closed, then ends the run as it would have.  The first real-time
// signal and SIGABRT, which the old build did not hold, among them.
TEST_F(ForcedFailureTest, ASignalDuringTheRewriteWaitsForTheWholeFile) {
  const std::string older = "AN OLDER CALLER WITH A LONG NAME\r\n0\r\n1\r\n24\r\n115200\r\n4\r\n1000\r\n" +
                            std::string(200, 'x') + "\r\n";
  for (const int signal_number : {SIGRTMIN, SIGABRT, SIGTERM, SIGALRM, SIGUSR1}) {
    SCOPED_TRACE(signal_number);
    WriteFile(Node() + "/DOORFILE.SR", older);
    const Traced run = RunTraced("write:signal=" + std::to_string(signal_number) + ":when=1", {Home()},
                                 Node(), Node() + "/DOORFILE.SR");
    EXPECT_TRUE(run.ended_by_signal && run.signal == signal_number) << "status " << run.status;
    EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n");
  }
}

// The door is there, but its start fails: the run's own error, logged
// with its number, shown with the error screen, the drop file written.
TEST_F(ForcedFailureTest, ADoorWhoseStartFailsIsTheRunsLoggedError) {
  const Traced run =
      RunTraced("execve:error=ETXTBSY", {Home(), "--", test::TestDoor()}, Node(), test::TestDoor());
  EXPECT_EQ(run.status, 75);
  EXPECT_TRUE(ReadFile(Node() + "/PAXLOR.ERR").starts_with("Error Number 75 "))
      << ReadFile(Node() + "/PAXLOR.ERR");
  EXPECT_EQ(ReadFile(Node() + "/DOORFILE.SR"), "JOHN DOE\r\n1\r\n1\r\n24\r\n2400\r\n1\r\n45\r\n");
}

// Each listing of the home directory fails in turn (EIO): --check always
// gives its whole report, and ends as the run does under the same failure.
// A listing that only the check makes is told in the report.
TEST_F(ForcedFailureTest, AFailedListingNeverEscapesTheReport) {
  const std::string report = root / "report";
  for (const std::string call : {"openat", "getdents64"}) {
    for (int when = 1; when <= 3; ++when) {
      const std::string injection = call + ":error=EIO:when=" + std::to_string(when);
      SCOPED_TRACE(injection);
      const Traced check = RunTraced(injection, {"--check", Home()}, Node(), Home(), report);
      const Traced run = RunTraced(injection, {Home()}, Node(), Home());
      const std::string text = ReadFile(report);
      EXPECT_EQ(check.status, run.status) << text;
      EXPECT_NE(text.find("\n[result]\n"), std::string::npos) << text;
      EXPECT_NE(text.find("\nstatus: " + std::to_string(run.status) + "\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("cannot start"), std::string::npos) << text;
    }
  }
}

// A BBSDEV.DRP is opened once a run: the glyphs of its line 12 and the
// caller come from one reading, so a BBS that rewrites it meanwhile cannot
// give the screen of one caller and the fields of another.  The old build
// opened it twice.
TEST_F(ForcedFailureTest, ADropFileIsOpenedOnce) {
  const std::string drop = Node() + "/BBSDEV.DRP";
  WriteFile(drop, ReadFile(std::string(PAXLOR_DROPFILES) + "/enigma-bbsdev-drp/BBSDEV.DRP"));
  const std::string trace = root / "trace";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{drop}, std::vector<std::string>{"--check", drop}}) {
    SCOPED_TRACE(arguments.front());
    const Traced run = RunTraced("openat", arguments, Node(), drop, root / "report", trace);
    EXPECT_EQ(run.status, 0);
    int opens = 0;
    std::istringstream calls(ReadFile(trace));
    for (std::string call; std::getline(calls, call);)
      if (call.find("openat(") != std::string::npos && call.find("O_PATH") == std::string::npos &&
          call.find(" = -1 ") == std::string::npos)
        ++opens;
    EXPECT_EQ(opens, 1) << ReadFile(trace);
  }
}

}  // namespace
}  // namespace paxlor
