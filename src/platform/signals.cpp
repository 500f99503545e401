#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace paxlor {

namespace {

// Filled before the handlers are installed and never changed after, so the
// handlers read them without a race.
termios g_saved{};
termios g_claimed{};
bool g_have_mode = false;
char g_restore[128];
std::size_t g_restore_length = 0;

volatile std::sig_atomic_t g_keyboard_claimed = 0;
volatile std::sig_atomic_t g_continued = 0;

// The signals whose default ends the process, but for those a run ignores
// on purpose (SIGINT and SIGQUIT: Ctrl-C is a key; SIGPIPE and SIGXFSZ:
// they become numbered errors) and those nothing can catch.
constexpr int kEnding[] = {
    SIGHUP,
    SIGTERM,
    SIGALRM,
    SIGUSR1,
    SIGUSR2,
    SIGVTALRM,
    SIGPROF,
    SIGXCPU,
    SIGIO,
    SIGPWR,
    SIGSTKFLT,
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_UNDEFINED__)
    // The faults of the program itself; a sanitizer reports these itself.
    SIGSEGV,
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGABRT,
    SIGTRAP,
    SIGSYS,
#endif
};

bool IgnoredAtStart(int signal_number) {
  struct sigaction before {};
  return sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
}

// The handlers make only async-signal-safe calls: tcsetattr, tcgetpgrp,
// getpgrp, write, signal, sigaction, sigprocmask, raise, kill.  Nothing
// changes a terminal whose foreground is another job.
void GiveBack() {
  if (g_have_mode && g_keyboard_claimed && InForeground(STDIN_FILENO))
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_keyboard_claimed = 0;
  if (g_restore_length > 0 && InForeground(STDOUT_FILENO)) {
    ssize_t ignored = ::write(STDOUT_FILENO, g_restore, g_restore_length);
    (void)ignored;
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
  if (had_claim && InForeground(STDIN_FILENO) && tcsetattr(STDIN_FILENO, TCSANOW, &g_claimed) == 0)
    g_keyboard_claimed = 1;
  if (InForeground(STDOUT_FILENO) || (had_claim && g_keyboard_claimed)) g_continued = 1;
  errno = saved_errno;
}

}  // namespace

bool InForeground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground >= 0 && foreground == getpgrp();
}

void InstallRunSignals(const termios* saved, const termios* claimed, std::string_view restore) {
  g_have_mode = saved != nullptr && claimed != nullptr;
  if (g_have_mode) {
    g_saved = *saved;
    g_claimed = *claimed;
  }
  g_restore_length = std::min(restore.size(), sizeof g_restore);
  std::memcpy(g_restore, restore.data(), g_restore_length);

  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  // A reader that went away, or a file-size limit, becomes an error of its
  // own instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  // Started in the background, a run writes and converts; it never stops
  // because its terminal belongs to another job.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);

  // What the parent ignored stays ignored: a door started under nohup, or
  // with a trap '' HUP, runs to its end.  A shell without job control
  // starts its jobs with stops ignored; they stay ignored too.
  struct sigaction action {};
  action.sa_handler = GiveBackAndEnd;
  sigemptyset(&action.sa_mask);
  auto take = [&action](int signal_number) {
    if (!IgnoredAtStart(signal_number)) sigaction(signal_number, &action, nullptr);
  };
  for (int signal_number : kEnding) take(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) take(signal_number);
  if (!IgnoredAtStart(SIGTSTP)) CatchStops();
}

void NoteKeyboardClaimed(bool claimed) { g_keyboard_claimed = claimed ? 1 : 0; }

bool KeyboardClaimed() { return g_keyboard_claimed != 0; }

bool TakeContinued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

}  // namespace paxlor
