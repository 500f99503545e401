/*
 * Runs the binary on a pseudo-terminal, feeds what arrives on the master side to a libvterm
 * emulator, and reports the screen, cursor, bells, terminal modes and unread input. RunInPty types
 * ahead before the fork, StartChild gives the child its terminal and chooses how the program is
 * launched, and a polling loop drains output, sends the key, signal or stop, and watches for exit
 * or timeout. The parent keeps the slave side open to the end, so that modes and input can be read
 * after the program has gone. ExecPaxlor and StartAsHost also serve the runs without a terminal.
 */
#include "support/pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "charset/cp437.h"

namespace paxlor::test {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Filled by the two callbacks below through the `user` pointer, so it must outlive the emulator it
// was given to.
struct Watcher {
  bool cursor_visible = true;
  int bells = 0;
};

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Watcher*>(user)->cursor_visible = value->boolean;
  return 1;
}

int OnBell(void* user) {
  ++static_cast<Watcher*>(user)->bells;
  return 1;
}

int ColourIndex(const VTermColor& colour, bool foreground) {
  // The default test comes first because libvterm marks a default colour with a flag beside the
  // colour's type. -1 is the default, 0 and up a palette index, and -2 a direct RGB colour, which
  // has no index.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;
}

// In a child: an empty tmpfs over `directory`, seen by this process alone.
bool Hide(const std::string& directory) {
  // The mounts are made private before the tmpfs is added; otherwise the new mount could spread
  // back to the parent's namespace. The chain stops at the first step that fails, as unshare does
  // without the needed privilege.
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", directory.c_str(), "tmpfs", MS_RDONLY, nullptr) == 0;
}

[[noreturn]] void ExecWithOutput(const PtyOptions& options) {
  if (!options.hidden_directory.empty() && !Hide(options.hidden_directory)) _exit(125);
  // An ignored signal stays ignored across an exec, whereas a handler would be reset to the
  // default.
  for (int ignored : options.ignored_signals) signal(ignored, SIG_IGN);
  if (!options.stdout_file.empty()) {
    // Opened before ExecPaxlor changes directory, so a relative name is taken from the test's own
    // directory.
    const int out = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    close(out);
  }
  StartAsHost(options.host);
  closefrom(3);  // the host passes nothing else
  ExecPaxlor(options.arguments, options.directory, options.environment);
}

// A shell with job control, as far as a test needs one: the program runs in
// a process group of its own, given the terminal when it is in the
// foreground.  The shell ends with the job's status.
[[noreturn]] void RunAsJob(const PtyOptions& options) {
  const bool foreground = options.job == PtyOptions::Job::kForeground;
  // Once the job has the terminal, this shell is in the background, and its later tcsetpgrp and
  // tcsetattr calls would stop it with SIGTTOU. The job inherits the setting and puts the default
  // back before its exec.
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    if (foreground) tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
    ExecWithOutput(options);
  }
  // Parent and child both set the group and the foreground, so it does not matter which of them
  // runs first.
  setpgid(job, job);
  if (foreground) tcsetpgrp(0, job);
  int status = 0;
  for (;;) {
    // WUNTRACED makes the wait return for a stop as well as for an end. After a stop the loop
    // waits again for the same job.
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (!WIFSTOPPED(status)) break;
    if (options.continue_in_background) {
      // RunInPty looks every 5 ms, so 200 ms leaves it about 40 looks before the job runs again.
      usleep(200'000);  // long enough for the test to see the stop
      tcsetpgrp(0, getpgrp());
      termios mode{};
      tcgetattr(0, &mode);
      mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
      tcsetattr(0, TCSANOW, &mode);
      const char other[] = "\x1b[H\x1b[2Janother program\r\n";
      ssize_t ignored = write(1, other, sizeof other - 1);
      (void)ignored;
      // The negative number addresses the job's whole process group. RunInPty sends no SIGCONT of
      // its own in this case.
      kill(-job, SIGCONT);
    }
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// Global because a signal handler receives only the signal number. It is set after the fork, so it
// stays 0 in the child.
pid_t g_setsid_program = 0;

void ForwardSignal(int signal_number) {
  // The test for a positive number matters: kill with 0 would signal this process's own group, and
  // with -1 every process it may reach.
  if (g_setsid_program > 0) kill(g_setsid_program, signal_number);
}

// "setsid paxlor" typed in the shell that holds the terminal: the program
// runs in a session of its own, the shell passes signals on to it.
[[noreturn]] void RunInOtherSession(const PtyOptions& options) {
  // The fork is needed because StartChild has already made this process a session leader, and
  // setsid fails for a process group leader. The new session has no controlling terminal, yet
  // descriptors 0 to 2 still lead to this one.
  const pid_t program = fork();
  if (program == 0) {
    setsid();
    ExecWithOutput(options);
  }
  g_setsid_program = program;
  for (int signal_number : {SIGTERM, SIGHUP}) signal(signal_number, ForwardSignal);
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

[[noreturn]] void StartChild(const PtyOptions& options, int slave) {
  // Only a session leader without a terminal can take one as its controlling terminal, so setsid
  // precedes TIOCSCTTY.
  setsid();
  if (options.job != PtyOptions::Job::kUncontrolled) ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  if (slave > 2) close(slave);
  if (options.job == PtyOptions::Job::kOtherSession) RunInOtherSession(options);
  if (options.job == PtyOptions::Job::kForeground || options.job == PtyOptions::Job::kBackground)
    RunAsJob(options);
  // Reached by kSessionLeader and kUncontrolled, where the child itself becomes the program; the
  // other ways put a helper process in between.
  ExecWithOutput(options);
}

// Whether a process has stopped, as /proc tells it.
bool IsStopped(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char buffer[512];
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return false;
  const std::string stat(buffer, static_cast<std::size_t>(n));
  // The program's name stands in parentheses and may itself hold blanks or parentheses, so the
  // last ')' is sought. In "812 (paxlor) T" it is at index 11 and the state letter at 13.
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'T';
}

// Types `keys` and waits until the terminal's input queue holds them, so
// that they are there before the program starts.  (The queue counts a line
// being typed only in non-canonical mode, so the mode is switched for the
// wait and then given back.)
void TypeAhead(int master, int slave, const std::string& keys, const termios& mode) {
  termios raw = mode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  tcsetattr(slave, TCSANOW, &raw);
  ssize_t ignored = write(master, keys.data(), keys.size());
  (void)ignored;
  int waiting = 0;
  // Gives up after 1000 waits of 1 ms, about a second, and the run then goes on with whatever has
  // arrived.
  for (int tries = 0; tries < 1000 && waiting < static_cast<int>(keys.size()); ++tries) {
    ioctl(slave, FIONREAD, &waiting);
    if (waiting < static_cast<int>(keys.size())) usleep(1000);
  }
  tcsetattr(slave, TCSANOW, &mode);
}

// What a code page 437 terminal shows, as UTF-8 for the emulator: the
// controls stay controls.
std::string FromCp437(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Each byte is converted by itself, so output may be cut anywhere between two reads without
    // changing the result.
    out += byte < 128 ? std::string(1, c) : Utf8(Cp437Glyph(byte));
  }
  return out;
}

// A terminal emulator of `rows` by `columns` that tells `watcher` of its
// cursor and bells.  The callbacks live as long as the program.
VTerm* NewEmulator(int rows, int columns, Watcher& watcher) {
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = OnTermProp;
    callbacks.bell = OnBell;
    return callbacks;
  }();
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  // Set before the reset, so that properties the reset establishes reach the watcher too.
  vterm_screen_set_callbacks(screen, &kCallbacks, &watcher);
  vterm_screen_reset(screen, 1);
  return vt;
}

// What the emulator shows, into `result`.
void ReadBack(VTerm* vt, const Watcher& watcher, int rows, int columns, PtyResult& result) {
  VTermScreen* screen = vterm_obtain_screen(vt);
  result.cells.resize(static_cast<std::size_t>(rows * columns));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      // Cells are stored row by row from 0, while At counts from 1. With 80 columns, r = 1 and c =
      // 2 give index 82, which is At(2, 3).
      ScreenCell& out = result.cells[static_cast<std::size_t>(r * columns + c)];
      // A cell never written to holds 0 and is reported as a blank, so tests cannot tell it from a
      // written space. Of a cell with combining characters only the first code point is kept.
      out.glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      out.foreground = ColourIndex(cell.fg, true);
      out.background = ColourIndex(cell.bg, false);
      out.blink = cell.attrs.blink;
      out.bold = cell.attrs.bold;
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  result.cursor_row = cursor.row + 1;
  result.cursor_column = cursor.col + 1;
  result.cursor_visible = watcher.cursor_visible;
  result.bells = watcher.bells;
}

}  // namespace

PtyResult ScreenOfBytes(std::string_view bytes, bool cp437, int rows, int columns) {
  // No process runs here, so status stays -1 and the clock readings stay empty. output keeps the
  // bytes as given, before any conversion.
  PtyResult result;
  result.rows = rows;
  result.columns = columns;
  result.output = std::string(bytes);
  Watcher watcher;
  VTerm* vt = NewEmulator(rows, columns, watcher);
  const std::string shown = cp437 ? FromCp437(bytes) : std::string(bytes);
  vterm_input_write(vt, shown.data(), shown.size());
  ReadBack(vt, watcher, rows, columns, result);
  vterm_free(vt);
  return result;
}

std::string PtyResult::Row(int row) const {
  std::string text;
  // `row` is 1-based and must lie on the screen, as At does not check it.
  for (int c = 1; c <= columns; ++c) text += Utf8(At(row, c).glyph);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void AddEnvironment(std::vector<std::string>& environment, const std::vector<std::string>& extra) {
  // A sanitizer build's settings reach the program under test too.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // Added before `extra`, so that a caller's entry for the same name replaces it.
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& entry : extra) {
    // The name keeps its '=', which each entry must therefore hold: "TERM=dumb" gives "TERM=",
    // which removes "TERM=xterm-256color" but would leave a "TERMINFO=" entry alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    environment.push_back(entry);
  }
}

std::string PaxlorBinary() {
  // Read afresh on each call, which is how a value set in a forked child reaches ExecPaxlor. An
  // empty value counts as unset.
  const char* binary = std::getenv("PAXLOR_TEST_BINARY");
  return binary != nullptr && *binary != '\0' ? binary : PAXLOR_BINARY;
}

bool TestsWindowsBinary() { return PaxlorBinary().ends_with(".exe"); }

std::string TestDoor() {
  const char* door = std::getenv("PAXLOR_TEST_DOOR");
  return door != nullptr && *door != '\0' ? door : PAXLOR_DOOR;
}

std::string SocketDoor() {
  const char* door = std::getenv("PAXLOR_TEST_SOCKET_DOOR");
  return door != nullptr && *door != '\0' ? door : PAXLOR_SOCKET_DOOR;
}

bool CanHideDirectories() {
  // Tries the mount for real, in a child whose mount namespace vanishes with it, so the test
  // process keeps its own view of /tmp. A failed fork counts as no.
  const pid_t child = fork();
  if (child == 0) _exit(Hide("/tmp") ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartAsHost(const HostStart& host) {
  if (host.no_queued_signals) {
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_SIGPENDING, &none) != 0) _exit(125);
  }
  if (host.signals_blocked) {
    sigset_t all{};
    // The signal mask survives the exec, so the program starts with these signals blocked; SIGKILL
    // and SIGSTOP cannot be.
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
  }
}

void ExecPaxlor(const std::vector<std::string>& arguments, const std::string& directory,
                const std::vector<std::string>& environment) {
  // An empty directory means staying where the process is.
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  // UTC0 reads as UTC both in POSIX's syntax and in the Windows C runtime's.
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "TZ=UTC0"};
  AddEnvironment(env, environment);
  std::vector<char*> envp;
  // The pointers lead into the strings of env, which must not change from here until the exec.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A binary for another architecture runs under its emulator.
  const char* runner = std::getenv("PAXLOR_TEST_RUNNER");
  std::vector<std::string> args;
  // With a runner set, argv[0] is the runner and the binary's path becomes its first argument.
  if (runner != nullptr && *runner != '\0') args.emplace_back(runner);
  args.push_back(PaxlorBinary());
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The search for a bare runner name uses this process's PATH, not the fixed one in envp.
  execvpe(argv[0], argv.data(), envp.data());
  // Exit statuses tell the failures apart: 125 for host or mount settings, 126 for a directory or
  // user change, 127 for the exec.
  _exit(127);
}

PtyResult RunInPty(const PtyOptions& options) {
  PtyResult result;
  result.rows = options.rows;
  result.columns = options.columns;
  winsize size{static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  tcgetattr(slave, &result.mode_before);

  if (options.tostop) {
    termios mode = result.mode_before;
    mode.c_lflag |= TOSTOP;
    tcsetattr(slave, TCSANOW, &mode);
    // The changed mode becomes the starting point, so a comparison with mode_after does not show
    // TOSTOP as the program's doing.
    result.mode_before = mode;
  }
  if (!options.type_ahead.empty()) TypeAhead(master, slave, options.type_ahead, result.mode_before);

  const auto start = Clock::now();
  const std::int64_t wall_started = WallNanoseconds();
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    StartChild(options, slave);
  }

  Watcher watcher;
  VTerm* vt = NewEmulator(options.rows, options.columns, watcher);

  // With nothing to type, signal or stop, the step counts as done and the loop only drains and
  // waits.
  bool key_sent = options.key.empty() && options.signal == 0 && !options.stop_and_continue;
  std::size_t stop_at = std::string::npos;
  Clock::time_point key_time{};
  Clock::time_point key_due{};
  bool key_armed = false;
  bool exited = false;
  int wait_status = 0;
  // Only the first poll waits up to timeout_ms; the later ones take what is already there. The
  // result tells whether anything was read.
  auto drain = [&](int timeout_ms) {
    pollfd p{master, POLLIN, 0};
    bool any = false;
    while (poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
      const std::string shown = options.cp437
                                    ? FromCp437(std::string_view(buffer, static_cast<std::size_t>(n)))
                                    : std::string(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vt, shown.data(), shown.size());
      any = true;
      timeout_ms = 0;
    }
    return any;
  };
  while (!exited) {
    drain(5);
    // Read while the program still runs, since the map is gone after its exit. child is the
    // program itself only when no helper process stands between.
    if (!options.maps_after.empty() && result.maps.empty() &&
        result.output.find(options.maps_after) != std::string::npos) {
      std::ifstream maps("/proc/" + std::to_string(child) + "/maps");
      std::ostringstream all;
      all << maps.rdbuf();
      result.maps = all.str();
    }
    // An empty key_after is found at once, so the delay then counts from about the start of the
    // run.
    if (!key_sent && !key_armed && result.output.find(options.key_after) != std::string::npos) {
      key_armed = true;
      key_due = Clock::now() + std::chrono::milliseconds(options.key_delay_ms);
    }
    if (key_armed && !key_sent && Clock::now() >= key_due) {
      if (options.stop_and_continue) {
        // Asks the terminal for its foreground group, so the job must have been started in the
        // foreground.
        const pid_t job = tcgetpgrp(master);
        kill(-job, SIGTSTP);
        // Waits up to 400 times 5 ms, 2 seconds, for the stop.
        for (int tries = 0; tries < 400 && !IsStopped(job); ++tries) usleep(5000);
        result.stopped = IsStopped(job);
        // Takes in what the program wrote on its way to the stop before the mode, the cursor and
        // the output length are recorded.
        drain(50);
        tcgetattr(slave, &result.mode_at_stop);
        result.cursor_visible_at_stop = watcher.cursor_visible;
        stop_at = result.output.size();
        if (!options.continue_in_background) {
          // Goes to the emulator alone and so never enters output or output_after_stop. In the
          // background case RunAsJob draws through the terminal instead.
          const std::string over = "\x1b[H\x1b[2Jjob stopped\r\n";
          vterm_input_write(vt, over.data(), over.size());
          kill(-job, SIGCONT);
        }
        if (!options.key.empty()) {
          usleep(static_cast<useconds_t>(options.key_delay_ms) * 1000);
          drain(0);
          ssize_t ignored = write(master, options.key.data(), options.key.size());
          (void)ignored;
        }
      } else if (options.signal != 0) {
        // Goes to the child, which under kOtherSession is the helper that passes on SIGTERM and
        // SIGHUP.
        kill(child, options.signal);
      } else {
        ssize_t ignored = write(master, options.key.data(), options.key.size());
        (void)ignored;
      }
      key_time = Clock::now();
      key_sent = true;
    }
    if (waitpid(child, &wait_status, WNOHANG) == child) {
      exited = true;
      result.seconds = SecondsSince(start);
      if (key_armed)
        result.seconds_after_key = std::chrono::duration<double>(Clock::now() - key_time).count();
    } else if (SecondsSince(start) * 1000 > options.timeout_ms) {
      // A run ended here reports 137, and seconds_after_key stays -1.
      kill(child, SIGKILL);
      waitpid(child, &wait_status, 0);
      exited = true;
      result.seconds = SecondsSince(start);
    }
  }
  // The slave is still open here, so the master gives no end of file; 50 ms of silence is taken as
  // the end of the output.
  while (drain(50)) {
  }
  if (stop_at != std::string::npos) result.output_after_stop = result.output.substr(stop_at);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.clock = ReadingsBetween(wall_started, WallNanoseconds());

  tcgetattr(slave, &result.mode_after);
  int waiting = 0;
  ioctl(slave, FIONREAD, &waiting);
  // Reads only when bytes are waiting, as a read from the open slave could otherwise block.
  if (waiting > 0) {
    result.left_in_input.resize(static_cast<std::size_t>(waiting));
    const ssize_t n = read(slave, result.left_in_input.data(), result.left_in_input.size());
    result.left_in_input.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }

  ReadBack(vt, watcher, options.rows, options.columns, result);
  vterm_free(vt);
  close(master);
  close(slave);
  return result;
}

}  // namespace paxlor::test
