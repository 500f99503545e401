#include "platform/door_bridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "errors/numbered_error.h"
#include "platform/posix/door_exec.h"
#include "platform/posix/signal_state.h"
#include "platform/posix/system_errors.h"
#include "platform/posix/unique_fd.h"
#include "platform/terminal.h"

namespace paxlor {

namespace {

using Clock = std::chrono::steady_clock;

// The door sees its socket as descriptor 3, the first after the standard
// ones, whatever number it has here.
constexpr int kDoorDescriptor = 3;
// Where the child reports a failed exec, out of the door's way.
constexpr int kReportDescriptor = 4;
// How long one write to a descriptor that may block (a terminal, a pipe)
// may take before it hands back what it wrote.
constexpr std::chrono::milliseconds kWriteSlice{50};

[[noreturn]] void RaiseSocketError(int error, const std::string& what) {
  const int number = error == EMFILE || error == ENFILE ? 67 : error == ENOMEM || error == ENOBUFS ? 7 : 57;
  Raise(number, Step::kDoorSocket, "the door's socket: " + what + ": " + SystemText(error));
}

bool SameEnd(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// Whether two descriptors are one terminal, pipe, socket or file.
bool SameChannel(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A ring of kRelayHold bytes: one direction of the relay.
class Held {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == bytes_.size(); }
  void clear() { size_ = 0; }
  // The free bytes that follow one another, to read into.
  std::pair<char*, std::size_t> Room() {
    const std::size_t end = (start_ + size_) % bytes_.size();
    const std::size_t room = bytes_.size() - size_;
    return {bytes_.data() + end, std::min(room, bytes_.size() - end)};
  }
  void Added(std::size_t count) { size_ += count; }
  // The held bytes that follow one another, to write out.
  std::pair<const char*, std::size_t> Front() const {
    return {bytes_.data() + start_, std::min(size_, bytes_.size() - start_)};
  }
  void Taken(std::size_t count) {
    start_ = (start_ + count) % bytes_.size();
    size_ -= count;
  }

 private:
  std::array<char, kRelayHold> bytes_{};
  std::size_t start_ = 0;
  std::size_t size_ = 0;
};

// The relay's wake-up: each signal it takes writes a byte here.
int g_wake_write = -1;
volatile std::sig_atomic_t g_child_changed = 0;
volatile std::sig_atomic_t g_ending = 0;

void OnRelaySignal(int signal_number) {
  const int saved = errno;
  if (signal_number == SIGCHLD)
    g_child_changed = 1;
  else
    g_ending = 1;
  const char byte = 0;
  ssize_t ignored = ::write(g_wake_write, &byte, 1);
  (void)ignored;
  errno = saved;
}

// In the child: the door's descriptors and signals, then the door.  A
// process of one thread, so the door's environment and arguments may be
// made after the fork.
[[noreturn]] void BecomeTheDoor(const DoorCommand& door, int door_here, int report, bool error_to_null) {
  setpgid(0, 0);
  if (door_here == kDoorDescriptor) {
    fcntl(kDoorDescriptor, F_SETFD, 0);
  } else {
    dup2(door_here, kDoorDescriptor);
  }
  dup3(report, kReportDescriptor, O_CLOEXEC);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  if (error_to_null) dup2(null, STDERR_FILENO);
  closefrom(kReportDescriptor + 1);
  GiveBackAllSignals();
  const int error = ExecDoor(door);
  ssize_t ignored = ::write(kReportDescriptor, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

int StatusOf(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// A write to the caller that never waits long: a socket's is told not to
// wait at all, any other one gets kWriteSlice.
ssize_t WriteToCaller(int fd, bool socket, const char* bytes, std::size_t count) {
  if (socket) {
    const ssize_t sent = ::send(fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0 || errno != ENOTSOCK) return sent;
  }
  const bool armed = ArmDeadline(kWriteSlice);
  const ssize_t written = ::write(fd, bytes, count);
  const int error = errno;
  if (armed) DisarmDeadline();
  errno = error;
  return written;
}

bool Transient(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

DoorSocket MakeDoorSocket() {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) RaiseSocketError(errno, "no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), 4) != 0 ||
      getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    RaiseSocketError(errno, "no listener on 127.0.0.1");
  // This end connects without waiting, so that a stranger's connection in
  // the queue cannot hold it up: it is taken and closed.
  UniqueFd own(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!own) RaiseSocketError(errno, "no socket");
  if (connect(own.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
    RaiseSocketError(errno, "no connection");
  sockaddr_in own_name{};
  length = sizeof own_name;
  if (getsockname(own.get(), reinterpret_cast<sockaddr*>(&own_name), &length) != 0)
    RaiseSocketError(errno, "no connection");
  UniqueFd door;
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (!door) {
    pollfd waiting{listener.get(), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) Raise(57, Step::kDoorSocket, "the door's socket: its own connection never came");
    if (poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
    sockaddr_in peer{};
    length = sizeof peer;
    UniqueFd accepted(accept4(listener.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
    if (!accepted) {
      if (Transient(errno) || errno == ECONNABORTED) continue;
      RaiseSocketError(errno, "no connection");
    }
    if (SameEnd(peer, own_name)) door = std::move(accepted);
  }
  DoorSocket socket;
  socket.door = kDoorDescriptor;
  socket.door_here = door.Release();
  socket.own = own.Release();
  return socket;
}

int BridgeDoor(const DoorCommand& door, const DoorSocket& socket, const BridgeCaller& caller) {
  const bool on_socket = caller.socket >= 0;
  const int in = on_socket ? static_cast<int>(caller.socket) : STDIN_FILENO;
  const int out = on_socket ? static_cast<int>(caller.socket) : STDOUT_FILENO;
  const int own = static_cast<int>(socket.own);
  // Nothing of the door may reach the caller past the relay.
  const bool error_to_null = SameChannel(STDERR_FILENO, out) || SameChannel(STDERR_FILENO, in);

  int wake[2];
  int report[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(report, O_CLOEXEC) != 0)
    RaiseSocketError(errno, "no pipe");
  const UniqueFd wake_read(wake[0]);
  const UniqueFd wake_write(wake[1]);
  UniqueFd report_read(report[0]);
  // Above the door's descriptors, which the child sets first.
  UniqueFd report_write(fcntl(report[1], F_DUPFD_CLOEXEC, 10));
  ::close(report[1]);
  if (!report_write) RaiseSocketError(errno, "no pipe");
  g_wake_write = wake[1];

  // The child starts with every signal held and none of the run's
  // handlers, which it sets back before the exec.
  sigset_t all{};
  sigset_t before{};
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  CatchRelaySignals(OnRelaySignal);
  const pid_t child = fork();
  if (child == 0) BecomeTheDoor(door, static_cast<int>(socket.door_here), report_write.get(), error_to_null);
  const int fork_error = errno;
  if (child > 0) setpgid(child, child);
  ::close(static_cast<int>(socket.door_here));
  report_write.Reset();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (child < 0) RaiseStartError(door, fork_error);
  int exec_error = 0;
  ssize_t got = 0;
  while ((got = ::read(report_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  if (got == sizeof exec_error) {
    int ignored = 0;
    while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }
    RaiseStartError(door, exec_error);
  }

  // A terminal on the caller's side is raw for the relay: every key is
  // the door's, and no byte is changed on the way out.
  termios saved{};
  const bool raw = !on_socket && tcgetattr(STDIN_FILENO, &saved) == 0 && OwnsTerminal(STDIN_FILENO);
  if (raw) {
    termios mode = saved;
    cfmakeraw(&mode);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    NoteTerminalModes(saved, mode);
    NoteKeyboardClaimed(tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0);
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  const std::chrono::milliseconds budget = OutputWaitBudget();
  Held to_door;
  Held to_caller;
  bool caller_reading = true;
  bool caller_writing = true;
  bool door_reading = true;
  bool door_writing = true;
  bool shut = false;
  std::optional<Clock::time_point> gone_at;
  std::optional<Clock::time_point> asked_at;  // SIGTERM sent
  bool made_to = false;                       // SIGKILL sent
  std::optional<int> status;
  Clock::time_point exited_at{};
  Clock::time_point last_taken = Clock::now();
  const auto go = [&](Clock::time_point now) {
    if (!gone_at) gone_at = now;
  };

  for (;;) {
    const Clock::time_point now = Clock::now();
    const bool draining = status && now < exited_at + kDrainAfterExit;
    if (status && (!door_reading || !draining) && (!caller_writing || to_caller.empty())) break;
    if (gone_at && !shut && (to_door.empty() || !door_writing)) {
      shutdown(own, SHUT_WR);
      shut = true;
    }
    if (gone_at && !status) {
      if (!asked_at && now >= *gone_at + kHangUpWait) {
        kill(-child, SIGTERM);
        asked_at = now;
      } else if (asked_at && !made_to && now >= *asked_at + kKillWait) {
        kill(-child, SIGKILL);
        made_to = true;
      }
    }
    if (caller_writing && !to_caller.empty() && now - last_taken > budget) {
      // A caller who takes nothing for the whole budget is gone.
      caller_writing = false;
      to_caller.clear();
      go(now);
    }

    std::array<pollfd, 4> watched{};
    std::size_t count = 0;
    watched[count++] = {wake_read.get(), POLLIN, 0};
    const std::size_t caller_at = count;
    short caller_events = 0;
    if (caller_reading && !gone_at && !status && !to_door.full()) caller_events |= POLLIN;
    if (caller_writing && !to_caller.empty()) caller_events |= POLLOUT;
    if (on_socket) {
      watched[count++] = {in, caller_events, 0};
    } else {
      watched[count++] = {in, static_cast<short>(caller_events & POLLIN), 0};
      watched[count++] = {out, static_cast<short>(caller_events & POLLOUT), 0};
    }
    const std::size_t door_at = count;
    short door_events = 0;
    if (door_reading && !to_caller.full() && (!status || draining)) door_events |= POLLIN;
    if (door_writing && !to_door.empty()) door_events |= POLLOUT;
    watched[count++] = {own, door_events, 0};

    std::optional<Clock::time_point> next;
    const auto soonest = [&next](Clock::time_point at) {
      if (!next || at < *next) next = at;
    };
    if (status) soonest(exited_at + kDrainAfterExit);
    if (gone_at && !status) soonest(asked_at ? *asked_at + kKillWait : *gone_at + kHangUpWait);
    if (caller_writing && !to_caller.empty()) soonest(last_taken + budget + std::chrono::milliseconds(1));
    int timeout = -1;
    if (next)
      timeout = static_cast<int>(std::max<std::int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count() + 1));
    for (std::size_t i = 0; i < count; ++i)
      if (watched[i].events == 0 && i != 0) watched[i].fd = -1;
    if (poll(watched.data(), count, timeout) < 0 && errno != EINTR) break;
    const Clock::time_point woke = Clock::now();

    if (watched[0].revents & POLLIN) {
      char drained[64];
      while (::read(wake_read.get(), drained, sizeof drained) > 0) {
      }
    }
    if (g_ending) {
      g_ending = 0;
      go(woke);
    }
    if (g_child_changed) {
      g_child_changed = 0;
      int wait_status = 0;
      if (!status && waitpid(child, &wait_status, WNOHANG) == child) {
        status = StatusOf(wait_status);
        exited_at = woke;
      }
    }

    const short from_caller = watched[caller_at].revents;
    const short to_caller_events = on_socket ? from_caller : watched[caller_at + 1].revents;
    if ((caller_events & POLLIN) && (from_caller & (POLLIN | POLLHUP | POLLERR))) {
      const auto [room, size] = to_door.Room();
      const ssize_t n = ::read(in, room, size);
      if (n > 0) {
        to_door.Added(static_cast<std::size_t>(n));
      } else if (n == 0 || !Transient(errno)) {
        // The end of the caller's input, or its socket reset: a hang-up.
        caller_reading = false;
        go(woke);
      }
    }
    if ((caller_events & POLLOUT) && (to_caller_events & (POLLOUT | POLLHUP | POLLERR))) {
      const auto [bytes, size] = to_caller.Front();
      const ssize_t n = WriteToCaller(out, on_socket, bytes, size);
      if (n > 0) {
        to_caller.Taken(static_cast<std::size_t>(n));
        last_taken = Clock::now();
      } else if (n < 0 && !Transient(errno)) {
        caller_writing = false;
        to_caller.clear();
        go(woke);
      }
    }
    const short door_revents = watched[door_at].revents;
    if ((door_events & POLLIN) && (door_revents & (POLLIN | POLLHUP | POLLERR))) {
      const bool was_empty = to_caller.empty();
      const auto [room, size] = to_caller.Room();
      const ssize_t n = ::recv(own, room, size, 0);
      if (n > 0) {
        // What nobody takes any more is read all the same, so that the
        // door never waits to write it.
        if (caller_writing) to_caller.Added(static_cast<std::size_t>(n));
        if (was_empty) last_taken = Clock::now();
      } else if (n == 0 || !Transient(errno)) {
        door_reading = false;
      }
    }
    if ((door_events & POLLOUT) && (door_revents & (POLLOUT | POLLHUP | POLLERR))) {
      const auto [bytes, size] = to_door.Front();
      const ssize_t n = ::send(own, bytes, size, MSG_NOSIGNAL);
      if (n > 0) {
        to_door.Taken(static_cast<std::size_t>(n));
      } else if (n < 0 && !Transient(errno)) {
        door_writing = false;
        to_door.clear();
      }
    }
  }
  if (!status) {
    // The relay could not go on: the door is ended as for a hang-up.
    kill(-child, SIGKILL);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    status = StatusOf(wait_status);
  }
  if (raw) {
    sigprocmask(SIG_BLOCK, &all, nullptr);
    if (KeyboardClaimed() && OwnsTerminal(STDIN_FILENO)) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    NoteKeyboardClaimed(false);
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  ::close(own);
  return *status;
}

}  // namespace paxlor
