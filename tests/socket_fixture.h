// The helpers and fixtures of the socket door tests,
// shared by the portable runs and the POSIX-only ones.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_screen.h"
#include "support/wall_clock.h"
#include "support/worked_example.h"

namespace paxlor {
namespace {

// The descriptor the socket is passed as.
constexpr int kSocket = 3;

struct SocketRun {
  int status = -1;
  std::string received;     // what the caller's end got
  std::string left_unread;  // what the caller sent and the run never read
  std::string standard_output;
  std::string standard_error;
  double seconds = 0;
  std::vector<test::ClockReading> clock;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Whether the screen that `bytes` draw shows `text` on any row.
inline bool ShowsAnywhere(const std::string& bytes, const std::string& text) {
  const test::PtyResult screen = test::ScreenOfBytes(bytes, true);
  for (int row = 1; row <= 25; ++row)
    if (screen.Row(row).find(text) != std::string::npos) return true;
  return false;
}

class SocketTest : public test::BbsFixture {
 protected:
  SocketTest() { WriteCaller(); }

  // Added to the environment of every run.
  std::vector<std::string> run_environment;

  // Runs paxlor with `arguments`, one end of a socket pair as descriptor 3,
  // the other end this test's, read until the run ends.  `before` is sent
  // before the run starts, `during` `delay_ms` into it.  This process
  // holds the run's end too, so what the run never read can be read back.
  // `this_build`: the binary this build made, whatever PAXLOR_TEST_BINARY
  // names.
  SocketRun Run(const std::vector<std::string>& arguments, const std::string& before = "",
                const std::string& during = "", int delay_ms = 0, bool this_build = false) const {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    if (!before.empty()) {
      EXPECT_EQ(write(ends[0], before.data(), before.size()), ssize_t(before.size()));
    }
    const std::string out = root / "stdout";
    const std::string err = root / "stderr";
    SocketRun run;
    const std::int64_t started = test::WallNanoseconds();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      // Out of the way first: either end may be descriptor 3 itself.
      const int run_end = fcntl(ends[1], F_DUPFD, 10);
      close(ends[0]);
      close(ends[1]);
      dup2(run_end, kSocket);
      close(run_end);
      const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out_fd, 1);
      dup2(err_fd, 2);
      closefrom(kSocket + 1);  // the host passes nothing else
      if (this_build) {
        unsetenv("PAXLOR_TEST_BINARY");
        unsetenv("PAXLOR_TEST_RUNNER");
      }
      test::ExecPaxlor(arguments, Node(), run_environment);
    }
    bool sent = during.empty();
    int wait_status = 0;
    for (bool exited = false; !exited;) {
      pollfd p{ends[0], POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n > 0) run.received.append(buffer, static_cast<std::size_t>(n));
      }
      const auto elapsed = std::chrono::steady_clock::now() - start;
      if (!sent && elapsed >= std::chrono::milliseconds(delay_ms)) {
        EXPECT_EQ(write(ends[0], during.data(), during.size()), ssize_t(during.size()));
        sent = true;
      }
      exited = waitpid(child, &wait_status, WNOHANG) == child;
      if (elapsed > std::chrono::seconds(15)) {
        kill(child, SIGKILL);
        waitpid(child, &wait_status, 0);
        exited = true;
      }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.clock = test::ReadingsBetween(started, test::WallNanoseconds());
    for (int end : ends) fcntl(end, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      run.received.append(buffer, static_cast<std::size_t>(n));
    for (ssize_t n; (n = read(ends[1], buffer, sizeof buffer)) > 0;)
      run.left_unread.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    close(ends[1]);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    run.standard_output = ReadAll(out);
    run.standard_error = ReadAll(err);
    return run;
  }
};

// The socket door on Windows.  paxlor.exe (PAXLOR_TEST_BINARY, through
// PAXLOR_TEST_RUNNER) is started by the test BBS for Windows
// (PAXLOR_TEST_WINDOWS_BBS) on the socket of a caller that this test is,
// over 127.0.0.1; the screen it sends is held against what this build
// sends to a socket pair for the same drop file.
class WindowsSocketDoorTest : public SocketTest {
 protected:
  void SetUp() override {
    const char* bbs = std::getenv("PAXLOR_TEST_WINDOWS_BBS");
    if (bbs == nullptr || *bbs == '\0') GTEST_SKIP() << "no Windows build: PAXLOR_TEST_WINDOWS_BBS is unset";
    bbs_ = bbs;
    std::filesystem::create_directories(WindowsNode());
  }

  std::string WindowsNode() const { return root / "windows-node"; }
  static std::string Windows(const std::string& path) { return "Z:" + path; }

  // A DOOR32.SYS of comm type 2 whose line 2 is `handle` ("%H": the BBS
  // writes its socket's handle there), in both nodes.
  void WriteDoor32(const std::string& handle) const {
    const std::string lines = "2\r\n" + handle +
                              "\r\n38400\r\nTest BBS 1.0\r\n7\r\nJohn Doe\r\n"
                              "\x1b]0;owned\x07\x1b[2J\xff"
                              "EVIL\r\n30\r\n45\r\n1\r\n1\r\n";
    test::WriteFile(WindowsNode() + "/door32.sys", lines);
    test::WriteFile(Node() + "/door32.sys", lines);
  }

  // Runs the BBS with the door command `door` (after paxlor.exe), as the
  // caller: `during` is sent 300 ms after the caller has received `cue`.
  SocketRun Door(const std::vector<std::string>& door, const std::string& during = "",
                 const std::string& cue = "") const {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const char* runner = std::getenv("PAXLOR_TEST_RUNNER");
    std::vector<std::string> args;
    if (runner != nullptr && *runner != '\0') args.emplace_back(runner);
    args.insert(args.end(), {bbs_, Windows(WindowsNode()), Windows(test::PaxlorBinary())});
    args.insert(args.end(), door.begin(), door.end());
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      setenv("TZ", "UTC0", 1);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    SocketRun run;
    std::string told;  // what the BBS printed
    const auto read_told = [&](int timeout_ms) {
      pollfd p{out[0], POLLIN, 0};
      char buffer[512];
      if (poll(&p, 1, timeout_ms) <= 0) return false;
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) told.append(buffer, static_cast<std::size_t>(n));
      return n > 0;
    };
    while (told.find('\n') == std::string::npos && read_told(30'000)) {
    }
    int port = 0;
    std::sscanf(told.c_str(), "port %d", &port);
    const int caller = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << told;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point sent_at{};
    std::optional<std::chrono::steady_clock::time_point> cued;
    bool sent = during.empty();
    for (;;) {
      pollfd p{caller, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buffer[4096];
        const ssize_t n = read(caller, buffer, sizeof buffer);
        if (n <= 0) break;
        run.received.append(buffer, static_cast<std::size_t>(n));
      }
      if (!cued && run.received.find(cue) != std::string::npos) cued = std::chrono::steady_clock::now();
      if (!sent && cued && std::chrono::steady_clock::now() - *cued > std::chrono::milliseconds(300)) {
        EXPECT_EQ(write(caller, during.data(), during.size()), ssize_t(during.size()));
        sent_at = std::chrono::steady_clock::now();
        sent = true;
      }
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) break;
    }
    const auto end = std::chrono::steady_clock::now();
    run.seconds = std::chrono::duration<double>(end - (during.empty() ? start : sent_at)).count();
    close(caller);
    while (read_told(30'000)) {
    }
    close(out[0]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << told;
    char unread[512] = "";
    if (const std::size_t at = told.find("status "); at != std::string::npos)
      std::sscanf(told.c_str() + at, "status %d\nunread %511s", &run.status, unread);
    for (std::size_t i = 0; unread[i] != '\0' && unread[i + 1] != '\0'; i += 2)
      run.left_unread += static_cast<char>(std::stoi(std::string(unread + i, 2), nullptr, 16));
    run.standard_output = ReadAll(WindowsNode() + "/door.out");
    run.standard_error = ReadAll(WindowsNode() + "/door.err");
    return run;
  }

  // The rows of the screen each side sent; the two runs are made again
  // when a minute turned between them.
  void ExpectTheLinuxScreen(const std::vector<std::string>& door, const std::string& door32_handle) const {
    for (int attempt = 1;; ++attempt) {
      WriteDoor32(door32_handle);
      const SocketRun windows = Door(door);
      const SocketRun linux = Run({"--socket", "3", Node() + "/door32.sys"}, "", "", 0, true);
      ASSERT_EQ(windows.status, 0) << windows.standard_error;
      ASSERT_EQ(linux.status, 0);
      EXPECT_EQ(windows.standard_output, "") << "the screen went to the socket alone";
      const test::PtyResult got = test::ScreenOfBytes(windows.received, true);
      const test::PtyResult expected = test::ScreenOfBytes(linux.received, true);
      int differing = 0;
      for (int row = 1; row <= 25; ++row) differing += got.Row(row) != expected.Row(row) ? 1 : 0;
      if (differing > 0 && attempt == 1) continue;
      for (int row = 1; row <= 25; ++row) EXPECT_EQ(got.Row(row), expected.Row(row)) << "row " << row;
      EXPECT_NE(got.Row(11).find("<]0;owned<[2J"), std::string::npos) << "the name's escapes as stand-ins";
      EXPECT_EQ(test::ReadFile(WindowsNode() + "/DOORFILE.SR"), test::ReadFile(Node() + "/DOORFILE.SR"));
      return;
    }
  }

  std::string bbs_;
};

}  // namespace
}  // namespace paxlor
