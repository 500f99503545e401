/*
 * Writes the run's output to a descriptor under a shrinking time budget, and answers what standard
 * output, a socket or a stream is. Writing borrows the process's one real-time deadline from the
 * signal code, so a blocked call ends with EINTR. The queries ask the system afresh at each call
 * and keep nothing.
 */
#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/signal_state.h"
#include "platform/signals.h"

namespace paxlor {

void DescriptorOutput::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  const int fd = static_cast<int>(native_);
  // The budget spans calls: once it is spent, later bytes are dropped at once and lost_ tells of
  // it.
  if (wait_left_.count() <= 0) {
    lost_ = true;
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  // Without a timer only a non-blocking descriptor's waits are bounded.
  const bool armed = !never_waits_ && ArmDeadline(wait_left_);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // EINTR without a passed deadline came from some other signal, such as a stop and continue, so
    // the rest is tried again.
    if (n < 0 && errno == EINTR && !DeadlinePassed()) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto spent = std::chrono::steady_clock::now() - start;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait_left_ - spent);
      if (left.count() <= 0) break;
      pollfd out{fd, POLLOUT, 0};
      // With the timer armed, its SIGALRM cuts an endless poll short; without it, poll gets the
      // time left: of 2000 ms with 500 spent, 1500.
      if (poll(&out, 1, armed ? -1 : static_cast<int>(left.count())) < 0 && errno != EINTR) break;
      if (DeadlinePassed()) break;
      continue;
    }
    break;  // the deadline, or a descriptor that takes nothing more
  }
  if (armed) DisarmDeadline();
  wait_left_ -=
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // Rounding to whole milliseconds could leave a remainder, and the next write would wait again.
  if (DeadlinePassed()) wait_left_ = std::chrono::milliseconds(0);
  if (!bytes.empty()) lost_ = true;
}

namespace {

// The null, zero and full devices, which take every write at once.
bool IsMemoryDevice(const struct stat& st) {
  constexpr unsigned kMemoryMajor = 1;
  const unsigned minor_number = minor(st.st_rdev);
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == kMemoryMajor &&
         (minor_number == 3 || minor_number == 5 || minor_number == 7);
}

}  // namespace

StandardOutputFacts DescribeStandardOutput() {
  StandardOutputFacts facts;
  if (isatty(STDOUT_FILENO) != 0) {
    facts.kind = OutputKind::kTerminal;
    return facts;
  }
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) != 0) return facts;
  // These take bytes without blocking, so a writer told so can skip the timer.
  facts.never_waits = S_ISREG(st.st_mode) || IsMemoryDevice(st);
  if (S_ISREG(st.st_mode))
    facts.kind = OutputKind::kFile;
  else if (S_ISFIFO(st.st_mode))
    facts.kind = OutputKind::kPipe;
  else if (S_ISSOCK(st.st_mode))
    facts.kind = OutputKind::kSocket;
  return facts;
}

std::optional<std::string> TerminalType() {
  const char* term = std::getenv("TERM");
  // An unset TERM gives nullopt, an empty one an empty string.
  if (term == nullptr) return std::nullopt;
  return std::string(term);
}

bool IsOpenSocket(SocketHandle socket) {
  struct stat st {};
  // The range is checked before the cast, which could otherwise narrow a large handle to some
  // unrelated descriptor.
  return socket >= 0 && socket <= INT_MAX && fstat(static_cast<int>(socket), &st) == 0 &&
         S_ISSOCK(st.st_mode);
}

bool InheritsHostSockets() { return false; }

bool TakesUnicodeText(StandardStream) { return false; }

bool IsFileOrPipe(StandardStream stream) {
  struct stat st {};
  return fstat(static_cast<int>(stream), &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

std::optional<std::pair<int, int>> WindowSize() {
  winsize size{};
  // A terminal may report 0 for a size it does not know, which counts as none.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return std::pair<int, int>(size.ws_row, size.ws_col);
}

std::unique_ptr<ConsoleSink> NativeConsoleSink() { return nullptr; }

}  // namespace paxlor
