// --bridge on POSIX: the tests' socket door on a loopback socket of its
// own, relayed to a caller on a pseudo-terminal, on pipes and on a socket;
// the endings, the bytes and the door's descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/door_report.h"
#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"
#include "support/report_values.h"

namespace paxlor {
namespace {

using Clock = std::chrono::steady_clock;

// paxlor run as a host runs a door on pipes (or, with `socket`, on the
// caller's socket as descriptor 3), this test being the caller.
class Caller {
 public:
  // `error`: the file standard error goes to; "" the null device, "-"
  // the same pipe as standard output.
  Caller(const std::vector<std::string>& arguments, const std::string& directory,
         const std::vector<std::string>& environment, bool socket = false, const std::string& error = "")
      : socket_(socket) {
    int in[2];
    int out[2];
    if (socket) {
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, in), 0);
      out[0] = dup(in[0]);
      out[1] = dup(in[1]);
    } else {
      EXPECT_EQ(pipe(in), 0);
      EXPECT_EQ(pipe(out), 0);
    }
    child_ = fork();
    if (child_ == 0) {
      const int run_in = fcntl(in[socket ? 1 : 0], F_DUPFD, 10);
      const int run_out = fcntl(out[1], F_DUPFD, 10);
      const int null = open("/dev/null", O_RDWR);
      if (socket) {
        dup2(run_in, 3);
        dup2(null, 0);
        dup2(null, 1);
      } else {
        dup2(run_in, 0);
        dup2(run_out, 1);
      }
      if (error == "-") {
        dup2(1, 2);
      } else {
        dup2(error.empty() ? null : open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      }
      closefrom(socket ? 4 : 3);
      test::ExecPaxlor(arguments, directory, environment);
    }
    if (socket) {
      close(in[1]);
      close(out[1]);
      close(out[0]);
      to_ = in[0];
      from_ = dup(in[0]);
    } else {
      close(in[0]);
      close(out[1]);
      to_ = in[1];
      from_ = out[0];
    }
    fcntl(to_, F_SETFL, O_NONBLOCK);
    fcntl(from_, F_SETFL, O_NONBLOCK);
  }
  ~Caller() {
    if (status_ < 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (to_ >= 0) close(to_);
    close(from_);
  }

  pid_t pid() const { return child_; }
  const std::string& received() const { return received_; }

  // Reads what arrives until `text` stands in it; false after `seconds`.
  bool Awaits(const std::string& text, double seconds = 15) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::string none;
    while (received_.find(text) == std::string::npos) {
      if (Clock::now() > until || !Pump(none, 20)) return received_.find(text) != std::string::npos;
    }
    return true;
  }
  void Send(const std::string& bytes) {
    std::string left = bytes;
    while (!left.empty()) Pump(left, 20);
  }
  // Sends what it can of `left` and reads what arrives, for at most
  // `milliseconds`; false once the run's output ended.
  bool Pump(std::string& left, int milliseconds) {
    pollfd watched[2] = {{from_, POLLIN, 0}, {to_, static_cast<short>(left.empty() ? 0 : POLLOUT), 0}};
    poll(watched, left.empty() ? 1 : 2, milliseconds);
    bool open = true;
    if (watched[0].revents & (POLLIN | POLLHUP)) {
      char buffer[65536];
      const ssize_t n = read(from_, buffer, sizeof buffer);
      if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
      if (n == 0) open = false;
    }
    if (!left.empty() && (watched[1].revents & POLLOUT)) {
      const ssize_t n = write(to_, left.data(), left.size());
      if (n > 0) left.erase(0, static_cast<std::size_t>(n));
    }
    return open;
  }
  // Writes what goes of `left` at once, reading nothing.
  void Offer(std::string& left) {
    const ssize_t n = write(to_, left.data(), left.size());
    if (n > 0) left.erase(0, static_cast<std::size_t>(n));
  }
  // Whether `bytes`, sent alone, come back as they are within 5 seconds.
  bool Echoes(const std::string& bytes) {
    const std::size_t before = received_.size();
    Send(bytes);
    const auto until = Clock::now() + std::chrono::seconds(5);
    std::string none;
    while (received_.size() < before + bytes.size() && Clock::now() < until) Pump(none, 20);
    return received_.substr(before) == bytes;
  }
  void HangUp() {
    if (socket_) {
      shutdown(to_, SHUT_RDWR);
    } else {
      close(to_);
      to_ = -1;
    }
  }
  // The run's status once it ends within `seconds` (-1 otherwise), all it
  // sent read.
  int Ended(double seconds = 20) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    int wait_status = 0;
    std::string none;
    while (waitpid(child_, &wait_status, WNOHANG) != child_) {
      if (Clock::now() > until) return -1;
      Pump(none, 20);
    }
    while (Pump(none, 50)) {
    }
    status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return status_;
  }

 private:
  bool socket_;
  pid_t child_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string received_;
  int status_ = -1;
};

// What the door told of itself ("d"): "key=value" words.
std::string Told(const std::string& received, const std::string& key) {
  std::smatch found;
  if (!std::regex_search(received, found, std::regex(" " + key + "=([^ \r]*)"))) return "";
  return found[1];
}

bool Running(pid_t pid) { return kill(pid, 0) == 0; }

// The inodes of the TCP sockets on the loopback address in /proc/net/tcp,
// by local port, and those that listen.
struct TcpTable {
  std::vector<std::pair<int, std::string>> by_port;  // port, inode
  std::set<std::string> listening;
};
TcpTable ReadTcp() {
  TcpTable table;
  std::ifstream file("/proc/net/tcp");
  std::string line;
  std::getline(file, line);
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    words >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    const int port = static_cast<int>(std::strtol(local.substr(local.find(':') + 1).c_str(), nullptr, 16));
    table.by_port.emplace_back(port, inode);
    if (state == "0A") table.listening.insert(inode);
  }
  return table;
}
std::set<std::string> SocketInodes(pid_t pid) {
  std::set<std::string> inodes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

class BridgeTest : public test::BbsFixture {
 protected:
  void SetUp() override { WriteCaller(); }
  std::vector<std::string> Bridged(const std::vector<std::string>& before = {}) const {
    std::vector<std::string> arguments = {"--write", "DOOR32.SYS", "--bridge"};
    arguments.insert(arguments.end(), before.begin(), before.end());
    arguments.insert(arguments.end(), {Home(), "--", test::SocketDoor()});
    return arguments;
  }
};

// A pseudo-terminal: the greeting on the screen, keys echoed, ^C a key for
// the door, the terminal as it was once the run ends.
TEST_F(BridgeTest, OnATerminalTheKeysAreTheDoorsAndTheTerminalIsGivenBack) {
  test::PtyOptions options;
  options.arguments = Bridged();
  options.directory = Node();
  options.key_after = "Hello, JOHN DOE!";
  options.key = "a\x03z\nq";
  const test::PtyResult run = test::RunInPty(options);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::size_t greeting = run.output.find("Hello, JOHN DOE!\r\n");
  ASSERT_NE(greeting, std::string::npos) << run.output;
  // Raw: ^C is a byte, no LF became CR LF, nothing was echoed twice.
  EXPECT_EQ(run.output.substr(greeting + 18), "a\x03z\nq");
  EXPECT_EQ(run.mode_after.c_lflag, run.mode_before.c_lflag);
  EXPECT_EQ(run.mode_after.c_iflag, run.mode_before.c_iflag);
  EXPECT_EQ(run.mode_after.c_oflag, run.mode_before.c_oflag);
  EXPECT_TRUE(run.cursor_visible);
}

// Pipes and a socket, a caller the file calls remote and one it calls
// local: each file names the door's socket, and the door's status is the
// run's.
TEST_F(BridgeTest, EveryHostsCallerReachesTheDoorAndTheFilesNameItsSocket) {
  struct Case {
    const char* what;
    bool socket;
    std::string drop_file;  // under tests/dropfiles, "" for the home
    std::string rate;       // DOOR32.SYS line 3
  };
  const std::vector<Case> cases = {
      {"pipes, remote", false, "", "2400"},
      {"pipes, local", false, "mystic-door32-sys-local/door32.sys", "38400"},
      {"a socket, remote", true, "", "2400"},
      {"a socket, local", true, "mystic-door32-sys-local/door32.sys", "38400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"--write", "DOOR32.SYS", "--write", "BBSDEV.DRP", "--bridge"};
    if (c.socket) arguments.insert(arguments.end(), {"--socket", "3"});
    std::string input = Home();
    if (!c.drop_file.empty()) {
      input = root / ("in/" + std::filesystem::path(c.drop_file).filename().string());
      std::filesystem::create_directories(root / "in");
      std::filesystem::copy_file(std::string(PAXLOR_DROPFILES) + "/" + c.drop_file, input,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    arguments.insert(arguments.end(), {input, "--", test::SocketDoor(), "-H@SOCKET@"});
    Caller caller(arguments, Node(), {"SOCKET_DOOR_STATUS=42"}, c.socket);
    ASSERT_TRUE(caller.Awaits("!\r\n")) << caller.received();
    caller.Send("hi q");
    EXPECT_EQ(caller.Ended(), 42) << caller.received();
    EXPECT_NE(caller.received().find("!\r\nhi q"), std::string::npos) << caller.received();
    const std::string door32 = test::ReadFile(Node() + "/DOOR32.SYS");
    EXPECT_EQ(door32.substr(0, door32.find("\r\n", door32.find("\r\n", 3) + 2)), "2\r\n3\r\n" + c.rate);
    const std::string bbsdev = test::ReadFile(Node() + "/BBSDEV.DRP");
    EXPECT_EQ(bbsdev.substr(0, 16), "1.0\r\nsocket\r\n3\r\n");
  }
}

// Each ending, with its status, and nothing of the door left running.
TEST_F(BridgeTest, EachEndingEndsTheDoorWithItsStatus) {
  struct Case {
    const char* what;
    std::string mode;  // SOCKET_DOOR_MODE
    int end;           // 0: "q"; 1: the caller hangs up; 2: SIGTERM to paxlor
    int status;
    double seconds;  // at least this long after the ending
  };
  const std::vector<Case> cases = {
      {"the door ends", "", 0, 0, 0},
      {"the caller hangs up", "", 1, 3, 0},
      {"SIGTERM to paxlor", "", 2, 3, 0},
      {"a door that ignores the hang-up", "ignore-hangup", 1, 128 + SIGTERM, 9.5},
      {"a door that ignores SIGTERM too", "ignore-term", 2, 128 + SIGKILL, 11.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> environment;
    if (!c.mode.empty()) environment.push_back("SOCKET_DOOR_MODE=" + c.mode);
    Caller caller(Bridged(), Node(), environment);
    ASSERT_TRUE(caller.Awaits("Hello, JOHN DOE!\r\n")) << caller.received();
    caller.Send("d");
    ASSERT_TRUE(caller.Awaits("blocking=")) << caller.received();
    const pid_t door = std::atoi(Told(caller.received(), "pid").c_str());
    ASSERT_GT(door, 0) << caller.received();
    const auto ended = Clock::now();
    if (c.end == 0) caller.Send("q");
    if (c.end == 1) caller.HangUp();
    if (c.end == 2) kill(caller.pid(), SIGTERM);
    EXPECT_EQ(caller.Ended(30), c.status) << caller.received();
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - ended).count(), c.seconds);
    EXPECT_FALSE(Running(door));
    if (c.end == 0) {
      EXPECT_TRUE(caller.received().ends_with("q")) << "the door's last bytes";
    }
  }
}

// A caller that takes nothing: the run counts it as gone once the output
// budget passes with no byte taken, and the door reads the hang-up.
TEST_F(BridgeTest, ACallerWhoTakesNothingIsGoneAfterTheBudget) {
  Caller caller(Bridged(), Node(), {"PAXLOR_TEST_OUTPUT_BUDGET=500", "SOCKET_DOOR_MODE=echo-only"});
  ASSERT_TRUE(caller.Awaits("Done!"));
  // 1 MiB for the door to echo, which nobody reads back.
  std::string left(1 << 20, 'x');
  const auto until = Clock::now() + std::chrono::seconds(20);
  int wait_status = 0;
  while (waitpid(caller.pid(), &wait_status, WNOHANG) != caller.pid() && Clock::now() < until) {
    // Only what goes: the run stops reading once it holds all it may.
    caller.Offer(left);
    usleep(10'000);
  }
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 3);
}

// Every byte value, 8 MiB each way at once, arrives unchanged; IAC and NUL
// alone pass at once.
TEST_F(BridgeTest, EveryByteValuePassesUnchanged) {
  Caller caller(Bridged(), Node(), {"SOCKET_DOOR_MODE=echo-only"});
  ASSERT_TRUE(caller.Awaits("Done!"));
  for (const std::string& alone : {std::string("\xFF"), std::string(1, '\0'), std::string("\r\n\x1A")})
    EXPECT_TRUE(caller.Echoes(alone)) << static_cast<int>(static_cast<unsigned char>(alone[0]));
  const std::size_t before = caller.received().size();
  std::string all;
  all.reserve(8 << 20);
  for (std::size_t i = 0; i < (8u << 20); ++i) all += static_cast<char>((i * 7 + i / 256) & 0xFF);
  std::string left = all;
  const auto until = Clock::now() + std::chrono::seconds(60);
  while ((!left.empty() || caller.received().size() < before + all.size()) && Clock::now() < until)
    caller.Pump(left, 20);
  EXPECT_TRUE(caller.received().substr(before) == all) << "8 MiB came back changed";
  caller.HangUp();
  EXPECT_EQ(caller.Ended(), 3) << "the door read the hang-up";
}

// The door has its socket (TCP over 127.0.0.1, blocking, its peer the
// run's own end), the null device, and standard error but where that is
// the caller's own channel; the listener is gone.
TEST_F(BridgeTest, TheDoorHasOnlyItsSocketTheNullDeviceAndStandardError) {
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "standard error is the caller's channel" : "standard error apart");
    const std::string error = root / "stderr";
    Caller caller(Bridged(), Node(), {}, false, merged ? "-" : error);
    ASSERT_TRUE(caller.Awaits("Hello, JOHN DOE!\r\n"));
    caller.Send("d");
    ASSERT_TRUE(caller.Awaits("blocking="));
    const std::string& told = caller.received();
    EXPECT_EQ(Told(told, "0"), "/dev/null");
    EXPECT_EQ(Told(told, "1"), "/dev/null");
    EXPECT_EQ(Told(told, "2"), merged ? "/dev/null" : error);
    EXPECT_EQ(Told(told, "3"), "socket");
    EXPECT_EQ(Told(told, "4"), "");
    EXPECT_EQ(Told(told, "stream"), "yes");
    EXPECT_EQ(Told(told, "blocking"), "yes");
    const std::string peer = Told(told, "peer");
    ASSERT_TRUE(peer.starts_with("inet:127.0.0.1:")) << peer;
    const int port = std::atoi(peer.substr(15).c_str());
    const TcpTable tcp = ReadTcp();
    const std::set<std::string> own = SocketInodes(caller.pid());
    bool peer_is_own = false;
    for (const auto& [local_port, inode] : tcp.by_port)
      if (local_port == port && own.count(inode) > 0) peer_is_own = true;
    EXPECT_TRUE(peer_is_own) << "the door's peer is the run's end";
    for (const std::string& inode : own) EXPECT_EQ(tcp.listening.count(inode), 0u) << "a listener left";
    caller.Send("q");
    EXPECT_EQ(caller.Ended(), 0);
  }
}

// The door behind the bridge starts with the signal mask and dispositions
// the run was started with, and @SOCKET@ is its socket's handle.
TEST_F(BridgeTest, TheDoorStartsWithTheHostsSignalsAndItsHandleInItsArguments) {
  const std::string report_file = root / "door-report";
  const test::ProcessResult run =
      test::RunRedirected({"--bridge", Home(), "--", test::TestDoor(), "-H@SOCKET@", "@SOCKET@"}, Node(),
                          {"DOOR_REPORT_FILE=" + report_file}, {.host = {.signals_blocked = true}});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string report = test::DoorReport(test::ReadFile(report_file));
  EXPECT_NE(report.find("\narg: -H3\narg: 3\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nfds: 0 1 2 3\n"), std::string::npos) << report;
  // Held as the host held them (under qemu-user, but the emulator's own
  // SIGSEGV and SIGBUS).
  for (const char* held : {" 1 ", " 2 ", " 3 ", " 10 ", " 12 ", " 15 "})
    EXPECT_NE((" " + test::Value(report, "blocked") + " ").find(held), std::string::npos) << report;
  EXPECT_EQ(run.output.find("door-begin"), std::string::npos)
      << "the door's standard output is the null device";
}

}  // namespace
}  // namespace paxlor
