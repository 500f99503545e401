// A door for the tests: it tells what it was started with, one fact a
// line between "door-begin" and "door-end" on standard output, then exits
// with the status DOOR_STATUS gives (0 without it), and into the file
// DOOR_REPORT_FILE names, when set.  On Windows it tells
// its arguments, BBSDEV_DRP and the console's input mode.  With DOOR_READ_KEY set
// it first tells the bytes waiting on standard input ("key:", in hex).
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

std::string Descriptors() {
  std::string list;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return "unknown";
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    list += (list.empty() ? "" : " ") + std::string(entry->d_name);
  }
  closedir(folder);
  return list;
}

std::string Signals(bool ignored) {
  sigset_t mask{};
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  std::string list;
  for (int number = 1; number < 32; ++number) {
    struct sigaction action {};
    const bool listed = ignored ? sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN
                                : sigismember(&mask, number) == 1;
    if (listed) list += (list.empty() ? "" : " ") + std::to_string(number);
  }
  return list.empty() ? "none" : list;
}

std::string Mode() {
  termios mode{};
  if (tcgetattr(0, &mode) != 0) return "none";
  char text[80];
  std::snprintf(text, sizeof text, "%x %x %x %x", static_cast<unsigned>(mode.c_iflag),
                static_cast<unsigned>(mode.c_oflag), static_cast<unsigned>(mode.c_cflag),
                static_cast<unsigned>(mode.c_lflag));
  return text;
}

// What waits on standard input now, or arrives within two seconds.
std::string Key() {
  termios mode{};
  const bool terminal = tcgetattr(0, &mode) == 0;
  termios raw = mode;
  if (terminal) {
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
  }
  std::string bytes;
  pollfd input{0, POLLIN, 0};
  if (poll(&input, 1, 2000) > 0) {
    char buffer[64];
    const ssize_t got = read(0, buffer, sizeof buffer);
    if (got > 0) bytes.assign(buffer, static_cast<std::size_t>(got));
  }
  if (terminal) tcsetattr(0, TCSANOW, &mode);
  return bytes;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::string report = "door-begin\n";
#ifndef _WIN32
  if (std::getenv("DOOR_READ_KEY") != nullptr) report += "key: " + Hex(Key()) + "\n";
#endif
  for (int i = 1; i < argc; ++i) report += "arg: " + std::string(argv[i]) + "\n";
  const char* bbsdev = std::getenv("BBSDEV_DRP");
  report += "bbsdev: " + (bbsdev != nullptr ? std::string(bbsdev) : std::string("unset")) + "\n";
#ifndef _WIN32
  report += "fds: " + Descriptors() + "\n";
  report += "ignored: " + Signals(true) + "\n";
  report += "blocked: " + Signals(false) + "\n";
  report += "mode: " + Mode() + "\n";
#else
  DWORD mode = 0;
  report +=
      "mode: " +
      (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ? std::to_string(mode) : std::string("none")) +
      "\n";
#endif
  report += "door-end\n";
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
  // A door whose standard output is the null device (--bridge) tells it
  // in a file.
  if (const char* file = std::getenv("DOOR_REPORT_FILE")) {
    if (std::FILE* out = std::fopen(file, "wb")) {
      std::fwrite(report.data(), 1, report.size(), out);
      std::fclose(out);
    }
  }
  const char* status = std::getenv("DOOR_STATUS");
  return status != nullptr ? std::atoi(status) : 0;
}
