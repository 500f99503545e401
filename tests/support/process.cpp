/*
 * Starts the binary in a forked child with its output on a pipe or socket, gathers what it writes,
 * and turns its wait status into one number. RunRedirected calls RunOnce, which prepares the
 * channel in the parent and applies the limits in the child just before ExecPaxlor takes it over.
 * The order in the child matters: descriptors are arranged first, those from 3 up are closed, then
 * the user is changed, and the descriptor limit and signal settings come last. Runs as another
 * user share one temporary copy of the binary.
 */
#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/pty_screen.h"

namespace paxlor::test {

namespace {

// A copy of the binary under test that any user can run, made once: the
// clone may sit in a folder of mode 0700 (root's home, a mktemp -d folder)
// that another user cannot reach.
class ReachableCopy {
 public:
  const std::string& Path() {
    // folder_ is recorded as soon as the folder exists and path_ only once the copy is complete,
    // so a throw from copy_file leaves path_ empty while the destructor still knows what to
    // remove.
    if (path_.empty()) {
      std::string folder = (std::filesystem::temp_directory_path() / "paxlor-binary-XXXXXX").string();
      if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
      folder_ = folder;
      chmod(folder_.c_str(), 0755);
      const std::string copy = folder_ + "/paxlor";
      std::filesystem::copy_file(PaxlorBinary(), copy);
      chmod(copy.c_str(), 0755);
      path_ = copy;
    }
    return path_;
  }
  ~ReachableCopy() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
  std::string path_;
};

// The children leave by exec or _exit, neither of which runs static destructors, so the folder
// outlives each run and goes only when the test program ends.
ReachableCopy g_reachable_copy;

ProcessResult RunOnce(const std::vector<std::string>& arguments, const std::string& directory,
                      const std::vector<std::string>& environment, const ProcessLimits& limits) {
  int out[2];
  if (limits.socket_output ? socketpair(AF_UNIX, SOCK_STREAM, 0, out) != 0 : pipe(out) != 0) return {};
  if (limits.pipe_size > 0) fcntl(out[1], F_SETPIPE_SZ, limits.pipe_size);
  if (limits.stuck_reader) {
    // Non-blocking mode lets the filling loop end when the pipe is full instead of hanging. The
    // flag belongs to the open file shared with the child, so it is cleared again to make the
    // child's writes block. The dots come back later at the front of result.output.
    fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    const std::string filler(4096, '.');
    while (write(out[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) & ~O_NONBLOCK);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t wall_started = WallNanoseconds();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Made before the fork, so that the parent remembers the copy for later runs; ExecPaxlor finds
  // it through the variable set in the child.
  const std::string binary = limits.user >= 0 ? g_reachable_copy.Path() : std::string();
  const pid_t child = fork();
  if (child == 0) {
    if (!binary.empty()) setenv("PAXLOR_TEST_BINARY", binary.c_str(), 1);
    dup2(out[1], 1);
    if (limits.merge_stderr) dup2(out[1], 2);
    int gone[2];
    if (limits.reader_gone && pipe(gone) == 0) {
      close(gone[0]);
      dup2(gone[1], 1);
      dup2(gone[1], 2);
    }
    if (limits.file_size > 0) {
      const rlimit limit{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.nonblocking_output) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    if (limits.stderr_file == "-") {
      close(2);
    } else if (!limits.stderr_file.empty()) {
      const int err = open(limits.stderr_file.c_str(), O_WRONLY);
      dup2(err, 2);
    }
    // Comes after the last dup2, as it closes the originals: both ends of out, null and err.
    closefrom(3);
    // Groups go first and the user last, because a process that has given up root may no longer
    // change its groups.
    if (limits.user >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(limits.user)) != 0 ||
                             setuid(static_cast<uid_t>(limits.user)) != 0))
      _exit(126);
    if (limits.descriptors > 0) {
      const rlimit limit{static_cast<rlim_t>(limits.descriptors), static_cast<rlim_t>(limits.descriptors)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    StartAsHost(limits.host);
    if (limits.remove_directory) {
      // ExecPaxlor gets an empty directory here, since a second chdir to the removed path would
      // fail.
      if (chdir(directory.c_str()) != 0 || rmdir(directory.c_str()) != 0) _exit(126);
      ExecPaxlor(arguments, "", environment);
    }
    ExecPaxlor(arguments, directory, environment);
  }
  // While the parent held this end open, the read loop below would never see end of file.
  close(out[1]);
  if (limits.read_delay_seconds > 0) usleep(static_cast<useconds_t>(limits.read_delay_seconds * 1e6));
  ProcessResult result;
  bool killed = false;
  int status = 0;
  bool reaped = false;
  if (limits.stuck_reader) {
    while (waitpid(child, &status, WNOHANG) != child) {
      if (elapsed() > limits.timeout_seconds) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        break;
      }
      usleep(10'000);
    }
    reaped = true;
    result.seconds = elapsed();
  }
  // Ends at end of file or a read error, not at the child's exit, so what a killed run wrote
  // before the timeout is still gathered.
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      char buffer[4096];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
    } else if (!killed && elapsed() > limits.timeout_seconds) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(out[0]);
  if (!reaped) {
    waitpid(child, &status, 0);
    result.seconds = elapsed();
  }
  // A run killed by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.clock = ReadingsBetween(wall_started, WallNanoseconds());
  return result;
}

}  // namespace

ProcessResult RunRedirected(const std::vector<std::string>& arguments, const std::string& directory,
                            const std::vector<std::string>& environment, const ProcessLimits& limits) {
  ProcessResult result = RunOnce(arguments, directory, environment, limits);
  // Status 1 and not a byte is the emulator's own failure to start (Wine
  // now and then, when many start at once): paxlor never ends with 1, as
  // no error has that number.  The run is tried once more.
  const char* runner = std::getenv("PAXLOR_TEST_RUNNER");
  if (runner != nullptr && *runner != '\0' && result.status == 1 && result.output.empty() &&
      !limits.stuck_reader)
    result = RunOnce(arguments, directory, environment, limits);
  return result;
}

}  // namespace paxlor::test
