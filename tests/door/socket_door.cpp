// A socket door for the tests, as a DOOR32 door kit runs: it reads
// DOOR32.SYS (else BBSDEV.DRP) in its current directory, takes the
// socket's handle from it, never from its arguments, greets the caller by
// name on that socket and echoes what it receives.
//
// - "q" ends it with the status SOCKET_DOOR_STATUS gives (0 without it);
// - "d" sends a line that tells its descriptors and its socket;
// - the caller's hang-up (the end of its socket) ends it with status 3,
//   unless SOCKET_DOOR_MODE is "ignore-hangup" or "ignore-term" (which also
//   ignores SIGTERM): then it waits to be ended;
// - SOCKET_DOOR_MODE "echo-only" sends no greeting: every byte received
//   comes back, and nothing else.
// On Windows it writes with WriteFile: Wine's inherited sockets take no
// send().
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>  // and windows.h, after it
using Handle = SOCKET;
#else
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
using Handle = int;
#endif

namespace {

std::vector<std::string> Lines(const char* name) {
  std::ifstream file(name, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Send(Handle socket, const std::string& bytes) {
#ifdef _WIN32
  DWORD written = 0;
  return WriteFile(reinterpret_cast<HANDLE>(socket), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) != 0;
#else
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t sent = ::send(socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += static_cast<std::size_t>(sent);
  }
  return true;
#endif
}

std::string Describe(Handle socket) {
  std::string text = "descriptors:";
#ifndef _WIN32
  text += " pid=" + std::to_string(getpid());
  if (DIR* folder = opendir("/proc/self/fd")) {
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
      if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
      char target[256] = {};
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t got = readlink(link.c_str(), target, sizeof target - 1);
      std::string kind = got > 0 ? std::string(target, static_cast<std::size_t>(got)) : "?";
      if (kind.rfind("socket:", 0) == 0) kind = "socket";
      text += " " + std::string(entry->d_name) + "=" + kind;
    }
    closedir(folder);
  }
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  int type = 0;
  socklen_t type_length = sizeof type;
  getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &type_length);
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    text += " peer=" + std::string(peer.sin_family == AF_INET ? "inet:" : "other:") + address + ":" +
            std::to_string(ntohs(peer.sin_port));
  }
  text += std::string(" stream=") + (type == SOCK_STREAM ? "yes" : "no");
  text += std::string(" blocking=") + ((fcntl(socket, F_GETFL) & O_NONBLOCK) ? "no" : "yes");
#else
  (void)socket;
#endif
  return text + "\r\n";
}

}  // namespace

int main() {
  std::string name;
  long handle = -1;
  std::vector<std::string> lines = Lines("DOOR32.SYS");
  if (lines.size() >= 7) {
    handle = std::atol(lines[1].c_str());
    name = lines[5];
  } else if ((lines = Lines("BBSDEV.DRP")).size() >= 5) {
    handle = std::atol(lines[2].c_str());
    name = lines[3];
  } else {
    std::fputs("socket door: no DOOR32.SYS or BBSDEV.DRP here\n", stderr);
    return 2;
  }
  const char* mode_setting = std::getenv("SOCKET_DOOR_MODE");
  const std::string mode = mode_setting != nullptr ? mode_setting : "";
#ifdef _WIN32
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
#else
  if (mode == "ignore-term") signal(SIGTERM, SIG_IGN);
#endif
  const Handle socket = static_cast<Handle>(handle);
  const bool echo_only = mode == "echo-only";
  if (!echo_only && !Send(socket, "Hello, " + name + "!\r\n")) return 4;
  char buffer[65536];
  for (;;) {
    const int got = static_cast<int>(::recv(socket, buffer, sizeof buffer, 0));
    if (got <= 0) {
      if (mode == "ignore-hangup" || mode == "ignore-term") {
        for (;;) {
#ifdef _WIN32
          Sleep(1000);
#else
          pause();
#endif
        }
      }
      return 3;
    }
    const std::string bytes(buffer, static_cast<std::size_t>(got));
    if (!Send(socket, bytes)) return 4;
    if (echo_only) continue;
    if (bytes.find('d') != std::string::npos && !Send(socket, Describe(socket))) return 4;
    if (bytes.find('q') != std::string::npos) {
      const char* status = std::getenv("SOCKET_DOOR_STATUS");
      return status != nullptr ? std::atoi(status) : 0;
    }
  }
}
