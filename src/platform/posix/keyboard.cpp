#include "platform/keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/posix/signal_state.h"
#include "platform/signals.h"

namespace paxlor {

namespace {

class TerminalKeyboard final : public Keyboard {
 public:
  TerminalKeyboard();
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;
  TerminalKeyboard(TerminalKeyboard&&) = delete;
  TerminalKeyboard& operator=(TerminalKeyboard&&) = delete;

  void Claim() override;
  bool IsTerminal() const override { return is_terminal_; }
  int Pending() override;
  void Wait(std::int64_t nanoseconds) override;
  void Discard() override;
  bool TakeKey() override;
  void Restore() override;
  bool Continued() override;

 private:
  struct OwnTerminal {
    bool is_terminal = false;
    termios mode{};
  };
  static OwnTerminal ReadOwnTerminal();
  explicit TerminalKeyboard(const OwnTerminal& found);

  termios saved_{};  // the mode found at start
  bool is_terminal_ = false;
  termios claimed_mode_{};
};

// While type-ahead waits, poll() reports input at once; then the queue is
// looked at on this period instead.
constexpr std::int64_t kQueuePeriod = 5'000'000;
}  // namespace

// The mode of standard input, when it is a terminal of this run's: its
// controlling terminal with the run in the foreground, or, for a run with
// no controlling terminal, a terminal that no session controls (a host's
// pty opened without making it one).  A terminal whose foreground is
// another job (a run started with "&") is not: its keys are that job's.
// Nor is another session's terminal (setsid typed in a shell).
TerminalKeyboard::OwnTerminal TerminalKeyboard::ReadOwnTerminal() {
  OwnTerminal found;
  if (tcgetattr(STDIN_FILENO, &found.mode) != 0) return found;
  const TerminalStanding standing = StandingOf(STDIN_FILENO);
  found.is_terminal = standing == TerminalStanding::kForeground || standing == TerminalStanding::kUnowned;
  return found;
}

namespace {

// Ctrl-S and Ctrl-Q are keys too: with IXON on, a caller's Ctrl-S would
// stop every write of the run.
termios ClaimedMode(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard() : TerminalKeyboard(ReadOwnTerminal()) {}

TerminalKeyboard::TerminalKeyboard(const OwnTerminal& found)
    : saved_(found.mode), is_terminal_(found.is_terminal), claimed_mode_(ClaimedMode(found.mode)) {
  if (is_terminal_) NoteTerminalModes(saved_, claimed_mode_);
}

TerminalKeyboard::~TerminalKeyboard() { Restore(); }

void TerminalKeyboard::Claim() {
  if (!is_terminal_ || KeyboardClaimed()) return;
  NoteKeyboardClaimed(tcsetattr(STDIN_FILENO, TCSANOW, &claimed_mode_) == 0);
}

// The claim may have been dropped at a stop; a terminal whose foreground is
// another job keeps that job's mode.
void TerminalKeyboard::Restore() {
  if (!KeyboardClaimed()) return;
  NoteKeyboardClaimed(false);
  if (OwnsTerminal(STDIN_FILENO)) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

bool TerminalKeyboard::Continued() { return TakeContinued(); }

namespace {

// Sleeps at most `nanoseconds` on `fd`: woken by input when none waits
// yet, else (and when there is nothing to watch) in naps of the queue
// period.  A descriptor that hung up makes no wake-up of its own.
void WaitForInput(int fd, bool watch, int pending, std::int64_t nanoseconds) {
  if (nanoseconds <= 0) return;
  if (watch && pending == 0) {
    pollfd input{fd, POLLIN, 0};
    const auto ms = static_cast<int>((nanoseconds + 999'999) / 1'000'000);
    if (poll(&input, 1, ms) >= 0 && !(input.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
  }
  const std::int64_t nap = watch && nanoseconds > kQueuePeriod ? kQueuePeriod : nanoseconds;
  timespec pause{static_cast<time_t>(nap / 1'000'000'000), static_cast<long>(nap % 1'000'000'000)};
  nanosleep(&pause, nullptr);
}

int Waiting(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0) return 0;
  return count;
}

}  // namespace

int TerminalKeyboard::Pending() { return is_terminal_ ? Waiting(STDIN_FILENO) : 0; }

void TerminalKeyboard::Wait(std::int64_t nanoseconds) {
  WaitForInput(STDIN_FILENO, is_terminal_, is_terminal_ ? Pending() : 0, nanoseconds);
}

int SocketKeyboard::Pending() { return Waiting(static_cast<int>(socket_)); }

void SocketKeyboard::Wait(std::int64_t nanoseconds) {
  WaitForInput(static_cast<int>(socket_), true, Pending(), nanoseconds);
}

void TerminalKeyboard::Discard() {
  if (is_terminal_) tcflush(STDIN_FILENO, TCIFLUSH);
}

bool TerminalKeyboard::TakeKey() {
  if (!is_terminal_) return true;
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    // A stop and continue interrupts the wait: the caller shows its prompt
    // again.
    if (Continued()) return false;
  }
  return true;
}

std::unique_ptr<Keyboard> StandardInputKeyboard() { return std::make_unique<TerminalKeyboard>(); }

}  // namespace paxlor
