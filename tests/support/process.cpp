#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/pty_screen.h"

namespace paxlor::test {

ProcessResult RunRedirected(const std::vector<std::string>& arguments, const std::string& directory,
                            const std::vector<std::string>& environment, const ProcessLimits& limits) {
  int out[2];
  if (limits.socket_output ? socketpair(AF_UNIX, SOCK_STREAM, 0, out) != 0 : pipe(out) != 0) return {};
  if (limits.pipe_size > 0) fcntl(out[1], F_SETPIPE_SZ, limits.pipe_size);
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t wall_started = WallNanoseconds();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    if (limits.merge_stderr) dup2(out[1], 2);
    if (limits.nonblocking_output) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    closefrom(3);
    if (limits.user >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(limits.user)) != 0 ||
                             setuid(static_cast<uid_t>(limits.user)) != 0))
      _exit(126);
    if (limits.descriptors > 0) {
      const rlimit limit{static_cast<rlim_t>(limits.descriptors), static_cast<rlim_t>(limits.descriptors)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    ExecPaxlor(arguments, directory, environment);
  }
  close(out[1]);
  if (limits.read_delay_seconds > 0) usleep(static_cast<useconds_t>(limits.read_delay_seconds * 1e6));
  ProcessResult result;
  bool killed = false;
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
  int status = 0;
  waitpid(child, &status, 0);
  result.seconds = elapsed();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.clock = ReadingsBetween(wall_started, WallNanoseconds());
  return result;
}

}  // namespace paxlor::test
