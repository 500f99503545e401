// Runs the real paxlor binary in a pseudo-terminal and reads back what a
// terminal shows, through libvterm: every cell's glyph and colours, the
// cursor, and the bells.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/wall_clock.h"

namespace paxlor::test {

struct ScreenCell {
  char32_t glyph = ' ';
  int foreground = -1;  // palette index; -1 is the terminal's default
  int background = -1;
  bool blink = false;
  bool bold = false;
};

// What a host may pass on to the program besides its descriptors: every
// signal blocked (a threaded host's mask), no room for queued signals
// (RLIMIT_SIGPENDING 0).
struct HostStart {
  bool signals_blocked = false;
  bool no_queued_signals = false;
};

// In a child process, just before the exec: takes on `host`.
void StartAsHost(const HostStart& host);

struct PtyOptions {
  std::vector<std::string> arguments;    // after the program name
  std::vector<std::string> environment;  // added to TERM, LANG and PATH
  std::string directory;
  int rows = 25;
  int columns = 80;
  std::string type_ahead;  // typed before the program starts
  std::string key;         // typed once `key_after` has been shown
  std::string key_after;
  int key_delay_ms = 300;
  int signal = 0;  // sent in place of the key when set
  // The terminal shows code page 437, as a PC-ANSI caller's does: bytes 128
  // to 255 are glyphs, not parts of UTF-8.
  bool cp437 = false;
  // How the program is started: as the terminal's session leader, or as a
  // job of a shell on it, in the foreground or in the background ("&").
  // Or with no controlling terminal: on a terminal that no session
  // controls (a host's pty opened without TIOCSCTTY), or on a shell's
  // terminal from a session of its own ("setsid paxlor" typed there).
  enum class Job { kSessionLeader, kForeground, kBackground, kUncontrolled, kOtherSession };
  Job job = Job::kSessionLeader;
  std::string stdout_file;  // standard output goes to this file when set
  bool tostop = false;      // the terminal stops background jobs that write
  // Once `key_after` has shown: the job is stopped (SIGTSTP), another
  // program draws over the screen, and the job is continued (SIGCONT).
  // `key`, when set, is typed `key_delay_ms` after the continue.
  bool stop_and_continue = false;
  // At the stop the shell takes the terminal back, puts it in a mode of its
  // own (no echo, no line editing) and continues the job in the background,
  // as "bg" does while another program runs.
  bool continue_in_background = false;
  std::vector<int> ignored_signals;  // ignored when the program starts
  HostStart host{};
  // Shown to the program as an empty directory: an empty tmpfs is mounted
  // over it in a mount namespace of the program's own (needs root, see
  // CanHideDirectories).
  std::string hidden_directory;
  // Once this has been shown, the program's /proc/PID/maps is read.
  std::string maps_after;
  int timeout_ms = 15000;
};

struct PtyResult {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
  std::vector<ClockReading> clock;  // what the run may have read off the wall clock
  double seconds = 0;               // from start to exit
  double seconds_after_key = -1;    // from the key to exit
  int rows = 0;
  int columns = 0;
  std::vector<ScreenCell> cells;
  int cursor_row = 0;  // 1-based
  int cursor_column = 0;
  bool cursor_visible = true;
  int bells = 0;
  std::string left_in_input;  // what the program left in the input queue
  termios mode_before{};
  termios mode_after{};
  bool stopped = false;           // the stop took effect
  std::string output_after_stop;  // what the program wrote after the stop
  std::string maps;               // its memory map, once `maps_after` showed
  termios mode_at_stop{};
  bool cursor_visible_at_stop = false;

  const ScreenCell& At(int row, int column) const { return cells[(row - 1) * columns + (column - 1)]; }
  // Row `row` as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
};

PtyResult RunInPty(const PtyOptions& options);

// What a terminal of `rows` by `columns` shows after `bytes` (code page 437
// when `cp437`, else UTF-8): the cells, the cursor and the bells.
PtyResult ScreenOfBytes(std::string_view bytes, bool cp437, int rows = 25, int columns = 80);

// Whether this process may hide a directory (PtyOptions::hidden_directory).
bool CanHideDirectories();

// Adds `extra` ("NAME=value") to `environment`, replacing any earlier
// entry of the same name.
void AddEnvironment(std::vector<std::string>& environment, const std::vector<std::string>& extra);

// The paxlor binary under test: PAXLOR_TEST_BINARY when set, else the one
// this build made.  PAXLOR_TEST_RUNNER, when set, is the command that runs
// it (an emulator such as qemu-aarch64-static).
std::string PaxlorBinary();

// Whether that binary is paxlor.exe, run under Wine.
bool TestsWindowsBinary();

// The tests' own door (tests/door): PAXLOR_TEST_DOOR when set (its Windows
// build, for paxlor.exe), else the one this build made.
std::string TestDoor();

// The tests' socket door (tests/door/socket_door.cpp): PAXLOR_TEST_SOCKET_DOOR
// when set, else the one this build made.
std::string SocketDoor();

// In a child process: runs paxlor on `arguments` in `directory`, with a
// fixed environment (TERM, LANG, PATH, TZ) and `environment` added.
[[noreturn]] void ExecPaxlor(const std::vector<std::string>& arguments, const std::string& directory,
                             const std::vector<std::string>& environment);

}  // namespace paxlor::test
