#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "platform/posix/signal_state.h"

namespace paxlor {

namespace {

// Filled before the handlers are installed and never changed after, so the
// handlers read them without a race.
termios g_saved{};
termios g_claimed{};
bool g_have_mode = false;
char g_restore[128];
std::size_t g_restore_length = 0;
int g_socket = -1;

volatile std::sig_atomic_t g_keyboard_claimed = 0;
volatile std::sig_atomic_t g_continued = 0;

// The standing of descriptors 0 and 1 where it cannot change: without a
// controlling terminal there is no job control.  kNone where it was not
// found so.
TerminalStanding g_fixed_standing[2] = {TerminalStanding::kNone, TerminalStanding::kNone};

// The deadline's handler, set before any other handler may arm it.
volatile std::sig_atomic_t g_deadline_ready = 0;
volatile std::sig_atomic_t g_deadline_armed = 0;
volatile std::sig_atomic_t g_deadline_passed = 0;
bool g_alarm_ignored = false;  // SIGALRM was ignored at start
int g_holds = 0;
sigset_t g_held_before{};

// The signals a run sets to something of its own that a program started
// in its place would keep (an ignored signal stays ignored across exec),
// and SIGCHLD, which a relay takes:
// what each was at start, and what the run had set while a start is tried.
constexpr int kSetAside[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTTIN, SIGTTOU, SIGALRM, SIGCHLD};
constexpr std::size_t kSetAsideCount = std::size(kSetAside);
struct sigaction g_start_actions[kSetAsideCount] {};
struct sigaction g_run_actions[kSetAsideCount] {};
bool g_start_known[kSetAsideCount]{};
sigset_t g_start_mask{};
sigset_t g_run_mask{};

std::size_t SetAsideIndex(int signal_number) {
  return static_cast<std::size_t>(std::find(std::begin(kSetAside), std::end(kSetAside), signal_number) -
                                  std::begin(kSetAside));
}

// Sets `signal_number` to `action`, noting what it was the first time.
void SetAside(int signal_number, const struct sigaction& action) {
  const std::size_t index = SetAsideIndex(signal_number);
  struct sigaction previous {};
  if (sigaction(signal_number, &action, &previous) != 0 || g_start_known[index]) return;
  g_start_actions[index] = previous;
  g_start_known[index] = true;
}

void Ignore(int signal_number) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  SetAside(signal_number, ignore);
}

// How long a signal handler waits for the terminal to take the bytes that
// give it back.
constexpr std::chrono::milliseconds kGiveBackWait{1000};

// The signals whose default ends the process, but for those a run ignores
// on purpose (SIGINT and SIGQUIT: Ctrl-C is a key; SIGPIPE and SIGXFSZ:
// they become numbered errors), the deadline's SIGALRM, which has a handler
// of its own, and those nothing can catch.
constexpr int kEnding[] = {
    SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT,
};
// The faults of the program itself, which the kernel delivers whatever the
// mask: never held, and a sanitizer reports them itself.
constexpr int kOwnFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Those and the ones an abort or a trap raises, which get the give-back.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_UNDEFINED__)
constexpr std::array kFaults{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
#else
constexpr std::array<int, 0> kFaults{};
#endif

// The run's process group, which no one can change once it runs; asked
// once.  Lock-free, so a handler may read it.
std::atomic<pid_t> g_own_group{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

pid_t OwnGroup() {
  pid_t group = g_own_group.load(std::memory_order_relaxed);
  if (group == 0) {
    group = getpgrp();
    g_own_group.store(group, std::memory_order_relaxed);
  }
  return group;
}

bool InForeground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground >= 0 && foreground == OwnGroup();
}

void GiveBackAndEnd(int signal_number);

// The deadline is the process's interval timer of real time (setitimer),
// whose SIGALRM the kernel sends with SI_KERNEL.  Not a POSIX timer: that
// one holds a queued signal, which RLIMIT_SIGPENDING can refuse
// (timer_create fails with EAGAIN), where the kernel's own SIGALRM comes at
// any limit.  Not a watchdog thread, which RLIMIT_NPROC can refuse and which
// would have to hold every signal.  Not writes bounded by poll, which cannot
// bound a terminal: it may take one byte and block on the next.  SIGALRM
// from anyone else, or the host's alarm left running while no deadline is
// armed, ends the run as every ending signal does, unless the host ignored
// it.
void OnDeadline(int signal_number, siginfo_t* info, void*) {
  if (info->si_code == SI_KERNEL && g_deadline_armed) {
    g_deadline_passed = 1;
    return;
  }
  if (g_alarm_ignored) return;
  // The give-back's own deadline must reach it.
  sigset_t alarm{};
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
  GiveBackAndEnd(signal_number);
}

bool PrepareDeadline() {
  if (g_deadline_ready) return true;
  struct sigaction action {};
  action.sa_sigaction = OnDeadline;
  action.sa_flags = SA_SIGINFO;  // and no SA_RESTART: the blocked call must fail
  sigemptyset(&action.sa_mask);
  const std::size_t index = SetAsideIndex(SIGALRM);
  struct sigaction previous {};
  if (sigaction(SIGALRM, &action, &previous) != 0) return false;
  g_alarm_ignored = previous.sa_handler == SIG_IGN;
  if (!g_start_known[index]) {
    g_start_actions[index] = previous;
    g_start_known[index] = true;
  }
  g_deadline_ready = 1;
  return true;
}

// The handlers make only async-signal-safe calls: tcsetattr, tcgetpgrp,
// getpgrp, write, signal, sigaction, sigprocmask, raise, kill, getitimer,
// setitimer.  Nothing changes a terminal whose foreground is another
// job; what the run changed on another session's terminal is given back.
void GiveBack() {
  if (g_have_mode && g_keyboard_claimed && OwnsTerminal(STDIN_FILENO))
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_keyboard_claimed = 0;
  // The caller's socket is the run's alone to draw on.
  if (g_restore_length > 0 && (g_socket >= 0 || OwnsTerminal(STDOUT_FILENO) ||
                               g_fixed_standing[STDOUT_FILENO] == TerminalStanding::kOtherSession)) {
    // A terminal stopped by XOFF, or a caller who reads nothing, must not
    // keep the process from ending.
    // A write that a stop cut short keeps its own deadline afterwards.
    itimerval outer{};
    const bool outer_armed = g_deadline_armed != 0 && getitimer(ITIMER_REAL, &outer) == 0;
    const std::sig_atomic_t outer_passed = g_deadline_passed;
    const bool armed = g_deadline_ready && ArmDeadline(kGiveBackWait);
    ssize_t ignored = ::write(g_socket >= 0 ? g_socket : STDOUT_FILENO, g_restore, g_restore_length);
    (void)ignored;
    if (armed) DisarmDeadline();
    if (outer_armed) {
      g_deadline_passed = outer_passed;
      g_deadline_armed = 1;
      setitimer(ITIMER_REAL, &outer, nullptr);
    }
  }
}

void GiveBackAndEnd(int signal_number) {
  GiveBack();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void StopAndContinue(int signal_number);

void CatchStops() {
  struct sigaction action {};
  action.sa_handler = StopAndContinue;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

// Stops as the default action would, with the terminal given back and the
// claim dropped.  Continued in the foreground, the keyboard is taken again
// and the run is told to draw its screen anew; continued in the background
// (another program holds the terminal now), it touches nothing.
void StopAndContinue(int) {
  const int saved_errno = errno;
  const bool had_claim = g_keyboard_claimed != 0;
  GiveBack();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop{};
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  kill(getpid(), SIGTSTP);
  // Continued.
  CatchStops();
  if (had_claim && OwnsTerminal(STDIN_FILENO) && tcsetattr(STDIN_FILENO, TCSANOW, &g_claimed) == 0)
    g_keyboard_claimed = 1;
  if (OwnsTerminal(STDOUT_FILENO) || (had_claim && g_keyboard_claimed)) g_continued = 1;
  errno = saved_errno;
}

// Whether the process has a controlling terminal.  Where /dev/tty cannot
// tell (a chroot without it), the process is taken to have one, and the
// foreground rules hold.
bool HasControllingTerminal() {
  const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (tty >= 0) {
    ::close(tty);
    return true;
  }
  return errno != ENXIO;
}

// What a rewrite holds: every signal that can be held and whose default
// ends the process (the deadline's too), but the program's own faults.
sigset_t HeldSignals() {
  sigset_t set{};
  sigfillset(&set);
  for (int signal_number : kOwnFaults) sigdelset(&set, signal_number);
  return set;
}

}  // namespace

TerminalStanding StandingOf(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  if (foreground >= 0)
    return foreground == OwnGroup() ? TerminalStanding::kForeground : TerminalStanding::kBackground;
  if (errno != ENOTTY) return errno == EBADF ? TerminalStanding::kNone : TerminalStanding::kBackground;
  if (!isatty(fd)) return TerminalStanding::kNone;
  // A terminal, but not the controlling terminal of this process.
  TerminalStanding standing = TerminalStanding::kBackground;
  if (!HasControllingTerminal())
    standing = tcgetsid(fd) < 0 ? TerminalStanding::kUnowned : TerminalStanding::kOtherSession;
  if (fd == STDIN_FILENO || fd == STDOUT_FILENO) g_fixed_standing[fd] = standing;
  return standing;
}

bool OwnsTerminal(int fd) {
  if ((fd == STDIN_FILENO || fd == STDOUT_FILENO) && g_fixed_standing[fd] != TerminalStanding::kNone)
    return g_fixed_standing[fd] == TerminalStanding::kUnowned;
  return InForeground(fd);
}

void NoteTerminalModes(const termios& saved, const termios& claimed) {
  g_saved = saved;
  g_claimed = claimed;
  g_have_mode = true;
}

void InstallRunSignals(const GiveBackPlan& plan) {
  g_restore_length = std::min(plan.restore.size(), sizeof g_restore);
  std::memcpy(g_restore, plan.restore.data(), g_restore_length);
  g_socket = static_cast<int>(plan.socket);                             // a descriptor: an open socket is one
  if (g_restore_length > 0 && g_socket < 0) StandingOf(STDOUT_FILENO);  // what a handler may give back

  Ignore(SIGINT);
  Ignore(SIGQUIT);
  // A file-size limit becomes an error of its own instead of ending the
  // process.
  Ignore(SIGXFSZ);
  // Started in the background, a run writes and converts; it never stops
  // because its terminal belongs to another job.
  Ignore(SIGTTOU);
  Ignore(SIGTTIN);

  // With no terminal to give back, a handler would only end the run as the
  // default action ends it.
  if (!g_have_mode && g_restore_length == 0 && !plan.output_is_terminal) return;
  OwnGroup();         // asked here, so that no handler has to
  PrepareDeadline();  // before a handler may want it; else the first write makes it

  // What the parent ignored stays ignored: a door started under nohup, or
  // with a trap '' HUP, runs to its end.  A shell without job control
  // starts its jobs with stops ignored; they stay ignored too.  Each
  // handler is set while every signal is held, and one that was ignored is
  // ignored again before any is let through: a signal sent in between
  // waits, and is then dropped as ignored.  One call a signal, not two.
  sigset_t all{};
  sigset_t before{};
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  struct sigaction action {};
  action.sa_handler = GiveBackAndEnd;
  sigemptyset(&action.sa_mask);
  const auto take = [](int signal_number, const struct sigaction& handler) {
    struct sigaction previous {};
    if (sigaction(signal_number, &handler, &previous) == 0 && previous.sa_handler == SIG_IGN)
      sigaction(signal_number, &previous, nullptr);
  };
  for (int signal_number : kEnding) take(signal_number, action);
  for (int signal_number : kFaults) take(signal_number, action);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) take(signal_number, action);
  struct sigaction stops {};
  stops.sa_handler = StopAndContinue;
  sigemptyset(&stops.sa_mask);
  take(SIGTSTP, stops);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void NoteKeyboardClaimed(bool claimed) { g_keyboard_claimed = claimed ? 1 : 0; }

bool KeyboardClaimed() { return g_keyboard_claimed != 0; }

bool TakeContinued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

void TakeStartSignals() {
  // A threaded host starts its doors with its own mask: every signal is
  // let through, so that neither the deadline nor an ending signal waits
  // for ever.  What the host ignored stays ignored.
  sigset_t none{};
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, &g_start_mask);
  // A reader that went away is a byte lost, not the end of the process.
  Ignore(SIGPIPE);
}

void GiveBackStartSignals() {
  sigset_t all{};
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &g_run_mask);
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  g_deadline_armed = 0;
  for (std::size_t i = 0; i < kSetAsideCount; ++i)
    if (g_start_known[i]) sigaction(kSetAside[i], &g_start_actions[i], &g_run_actions[i]);
  sigprocmask(SIG_SETMASK, &g_start_mask, nullptr);
}

void CatchRelaySignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  SetAside(SIGCHLD, action);
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
    const std::size_t index = SetAsideIndex(signal_number);
    struct sigaction now {};
    sigaction(signal_number, nullptr, &now);
    // A signal the run set aside is ignored now; what it was at start
    // tells.  Any other one the host ignored is ignored still.
    const bool set_aside = index < kSetAsideCount && g_start_known[index];
    const bool ignored = set_aside ? g_start_actions[index].sa_handler == SIG_IGN : now.sa_handler == SIG_IGN;
    if (!ignored) sigaction(signal_number, &action, nullptr);
  }
}

void GiveBackAllSignals() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction now {};
    if (sigaction(signal_number, nullptr, &now) != 0) continue;
    if (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN) signal(signal_number, SIG_DFL);
  }
  GiveBackStartSignals();
}

void TakeRunSignalsAgain() {
  sigset_t all{};
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  for (std::size_t i = 0; i < kSetAsideCount; ++i)
    if (g_start_known[i]) sigaction(kSetAside[i], &g_run_actions[i], nullptr);
  sigprocmask(SIG_SETMASK, &g_run_mask, nullptr);
}

void HoldEndingSignals() {
  if (g_holds++ > 0) return;
  const sigset_t held = HeldSignals();
  sigprocmask(SIG_BLOCK, &held, &g_held_before);
}

void ReleaseEndingSignals() {
  if (g_holds == 0 || --g_holds > 0) return;
  sigprocmask(SIG_SETMASK, &g_held_before, nullptr);
}

bool ArmDeadline(std::chrono::milliseconds limit) {
  if (!PrepareDeadline()) return false;
  g_deadline_passed = 0;
  const auto ms = std::max<std::int64_t>(limit.count(), 1);
  itimerval when{};
  when.it_value = {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000) * 1000};
  // Again and again after it passes: a call that began just after the
  // signal came is cut short by the next.
  when.it_interval = {0, 20'000};
  g_deadline_armed = 1;
  if (setitimer(ITIMER_REAL, &when, nullptr) == 0) return true;
  g_deadline_armed = 0;
  return false;
}

void DisarmDeadline() {
  if (!g_deadline_ready) return;
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  // A signal of the timer that came before the call is taken by now.
  g_deadline_armed = 0;
}

bool DeadlinePassed() { return g_deadline_passed != 0; }

}  // namespace paxlor
