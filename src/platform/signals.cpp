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

// The handlers make only async-signal-safe calls: tcsetattr, tcgetpgrp,
// getpgrp, write, signal, sigaction, sigprocmask, raise, kill.
void GiveBack() {
  if (g_have_mode && g_keyboard_claimed) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  if (g_restore_length > 0) {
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

// Stops as the default action would, with the terminal given back; after
// the continue the keyboard is taken again, if this run is still in the
// foreground, and the run is told to draw its screen anew.
void StopAndContinue(int) {
  const int saved_errno = errno;
  GiveBack();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop{};
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  kill(getpid(), SIGTSTP);
  // Continued.
  CatchStops();
  if (g_have_mode && g_keyboard_claimed && tcgetpgrp(STDIN_FILENO) == getpgrp())
    tcsetattr(STDIN_FILENO, TCSANOW, &g_claimed);
  g_continued = 1;
  errno = saved_errno;
}

}  // namespace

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

  struct sigaction action {};
  action.sa_handler = GiveBackAndEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);

  // A shell without job control starts its jobs with stops ignored; they
  // stay ignored.
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  if (before.sa_handler != SIG_IGN) CatchStops();
}

void NoteKeyboardClaimed(bool claimed) { g_keyboard_claimed = claimed ? 1 : 0; }

bool TakeContinued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

}  // namespace paxlor
