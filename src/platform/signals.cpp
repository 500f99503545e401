#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace paxlor {

namespace {

// Filled before the handlers are installed and never changed after, so the
// handler reads them without a race.
termios g_mode{};
bool g_have_mode = false;
char g_restore[128];
std::size_t g_restore_length = 0;

// Only async-signal-safe calls: tcsetattr, write, signal, raise.
void GiveBackAndEnd(int signal_number) {
  if (g_have_mode) tcsetattr(STDIN_FILENO, TCSANOW, &g_mode);
  if (g_restore_length > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, g_restore, g_restore_length);
    (void)ignored;
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

void InstallRunSignals(const termios* mode, std::string_view restore) {
  g_have_mode = mode != nullptr;
  if (mode != nullptr) g_mode = *mode;
  g_restore_length = std::min(restore.size(), sizeof g_restore);
  std::memcpy(g_restore, restore.data(), g_restore_length);

  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  // A reader that went away, or a file-size limit, becomes an error of its
  // own instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);

  struct sigaction action {};
  action.sa_handler = GiveBackAndEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace paxlor
