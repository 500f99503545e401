// Runs the real paxlor binary as a door script does: standard output
// redirected, no terminal anywhere.
#pragma once

#include <string>
#include <vector>

#include "support/pty_screen.h"
#include "support/wall_clock.h"

namespace paxlor::test {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
  std::vector<ClockReading> clock;  // what the run may have read off the wall clock
  double seconds = 0;
};

struct ProcessLimits {
  int descriptors = 0;          // the descriptor limit, when set
  double timeout_seconds = 20;  // a run still going then is killed
  bool socket_output = false;   // standard output is a socket, not a pipe
  // Standard output in non-blocking mode, the pipe shrunk to `pipe_size`
  // bytes when set, and read only `read_delay_seconds` after the start.
  bool nonblocking_output = false;
  int pipe_size = 0;
  double read_delay_seconds = 0;
  int user = -1;                  // runs as this user and group id, when set (needs root)
  bool merge_stderr = false;      // standard error goes to the output too
  std::string stderr_file{};      // standard error opened on this file when set; "-" closes it
  long file_size = 0;             // the file-size limit in bytes (ulimit -f), when set
  bool remove_directory = false;  // the directory is removed once the run is in it
  // Standard output a blocking pipe, full before the run starts, that is
  // read only once the run has ended: a reader alive but stuck.
  bool stuck_reader = false;
  // Standard output and error a pipe whose reader has closed it.
  bool reader_gone = false;
  HostStart host{};
};

// The user id of "nobody", for runs as a user who owns nothing.
inline constexpr int kNobody = 65534;

ProcessResult RunRedirected(const std::vector<std::string>& arguments, const std::string& directory,
                            const std::vector<std::string>& environment = {},
                            const ProcessLimits& limits = {});

}  // namespace paxlor::test
