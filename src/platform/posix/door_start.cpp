/*
 * Finds the program a door's name stands for and then replaces the current process with it.
 * FindDoor settles the path, through PATH when the name has no slash, and checks both the program
 * and any "#!" interpreter, so that common failures get a numbered error before a start is tried.
 * StartDoor later takes the settled command, hands signals back and calls ExecDoor, which returns
 * only on failure. That errno then goes to RaiseStartError, so StartDoor ends in a new program or
 * a raised error, never in a return value.
 */
#include "platform/door_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "errors/numbered_error.h"
#include "platform/posix/door_exec.h"
#include "platform/posix/signal_state.h"
#include "platform/posix/system_errors.h"
#include "platform/posix/unique_fd.h"

namespace paxlor {

namespace {

constexpr Step kStep = Step::kFindDoor;

enum class Standing { kRunnable, kMissing, kNotRunnable };

// Whether `path` is a program this process may run.
Standing StandingOf(const std::string& path) {
  struct stat info {};
  // Only a name that does not exist counts as missing; other failures, such as a folder that may
  // not be searched (EACCES), count as not runnable.
  if (stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Standing::kMissing : Standing::kNotRunnable;
  if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return Standing::kNotRunnable;
  return Standing::kRunnable;
}

// The interpreter a script names on its "#!" line; nothing for a file
// without one.
std::optional<std::string> InterpreterOf(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  // A program that may be run but not read passes as having no interpreter, which leaves the
  // verdict to execv.
  if (file.get() < 0) return std::nullopt;
  char head[256];
  const ssize_t got = ::read(file.get(), head, sizeof head);
  if (got < 2 || head[0] != '#' || head[1] != '!') return std::nullopt;
  const std::string line(head + 2, static_cast<std::size_t>(got) - 2);
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  // For "#! /bin/sh -e" the line is " /bin/sh -e": start is 1, end is 8, and "/bin/sh" is returned
  // without its argument.
  const std::size_t end = line.find_first_of(" \t\n", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The folders of PATH; an empty entry is the current folder.
std::vector<std::string> SearchFolders() {
  const char* variable = std::getenv("PATH");
  std::string path;
  if (variable != nullptr) {
    path = variable;
  } else {
    const std::size_t size = confstr(_CS_PATH, nullptr, 0);
    path.resize(size);
    if (size > 0) confstr(_CS_PATH, path.data(), size);
    // confstr counts the ending null byte in its size, so it is dropped here.
    path.resize(path.empty() ? 0 : path.size() - 1);
  }
  std::vector<std::string> folders;
  for (std::size_t at = 0;;) {
    const std::size_t colon = path.find(':', at);
    std::string folder = path.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    // "/usr/bin::/bin" gives "/usr/bin", "." and "/bin"; an empty PATH gives just ".".
    folders.push_back(folder.empty() ? "." : folder);
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  return folders;
}

}  // namespace

DoorProgram FindDoor(const std::string& name) {
  if (name.empty()) Raise(53, kStep, "the door's name is empty");
  DoorProgram door;
  if (name.find('/') != std::string::npos) {
    door.path = name;
  } else {
    bool refused = false;
    for (const std::string& folder : SearchFolders()) {
      std::string candidate = folder;
      candidate += '/';
      candidate += name;
      const Standing standing = StandingOf(candidate);
      if (standing == Standing::kRunnable) {
        door.path = candidate;
        door.searched = true;
        break;
      }
      // The search goes on, since a later folder may hold a runnable one; the flag only chooses
      // between 75 and 53 at the end.
      if (standing == Standing::kNotRunnable) refused = true;
    }
    if (door.path.empty()) {
      if (refused) Raise(75, kStep, "the door " + name + " is in PATH, but this user may not run it there");
      Raise(53, kStep, "no folder of PATH holds the door " + name);
    }
  }
  switch (StandingOf(door.path)) {
    case Standing::kMissing:
      Raise(53, kStep, "the door is not there", door.path);
    case Standing::kNotRunnable:
      Raise(75, kStep, "the door is no program this user may run", door.path);
    case Standing::kRunnable:
      break;
  }
  if (const std::optional<std::string> interpreter = InterpreterOf(door.path)) {
    const Standing standing = StandingOf(*interpreter);
    if (standing == Standing::kMissing)
      Raise(53, kStep, "the door's interpreter " + *interpreter + " is not there", door.path);
    if (standing == Standing::kNotRunnable)
      Raise(75, kStep, "the door's interpreter " + *interpreter + " may not be run", door.path);
  }
  return door;
}

int ExecDoor(const DoorCommand& door) {
  std::vector<std::string> sh_arguments{"sh", door.program.path};
  // The first argument gives way to "sh" and the path: {"door", "-n", "2"} becomes {"sh", path,
  // "-n", "2"}.
  if (!door.arguments.empty())
    sh_arguments.insert(sh_arguments.end(), door.arguments.begin() + 1, door.arguments.end());
  // execv's arguments, ended by a null pointer.
  auto pointers = [](const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
  };
  // These arrays borrow the strings' memory, so both string vectors must stay alive and unchanged
  // until the execv calls.
  const std::vector<char*> argv = pointers(door.arguments);
  const std::vector<char*> sh_argv = pointers(sh_arguments);
  if (door.bbsdev_drp)
    setenv("BBSDEV_DRP", door.bbsdev_drp->c_str(), 1);
  else
    unsetenv("BBSDEV_DRP");
  execv(door.program.path.c_str(), argv.data());
  if (errno == ENOEXEC) execv("/bin/sh", sh_argv.data());
  return errno;
}

void RaiseStartError(const DoorCommand& door, int error) {
  // Apart from E2BIG, an errno gets the number that opening a file for reading would give: EACCES
  // gives 75, ENOENT 53.
  const int number = error == E2BIG ? 5 : OpenErrorNumber(error, OpenPurpose::kReading);
  Raise(number, Step::kStartDoor, "the door could not be started: " + SystemText(error), door.program.path);
}

int StartDoor(const DoorCommand& door) {
  // Blocked and ignored signals outlast an exec, so this must come before it; once the exec has
  // failed, the run needs its own handling back before the error is raised.
  GiveBackStartSignals();
  const int error = ExecDoor(door);
  TakeRunSignalsAgain();
  RaiseStartError(door, error);
}

}  // namespace paxlor
