// A test BBS for Windows that starts a socket door as the Windows hosts
// do: it accepts one caller on 127.0.0.1, makes the caller's socket
// inheritable, writes its handle for %H into the door's command line and
// into door32.sys and bbsdev.drp, and runs the door with handle inheritance.
//
//   paxlor_test_bbs NODE DOOR [ARGUMENT...]
//
// It prints "port N" once it listens, then runs DOOR in NODE with standard
// output and error on NODE\door.out and NODE\door.err, and prints
// "status S" and "unread HEX", the bytes the caller sent that the door
// left in the socket.  It ends the connection in good order, so that the
// caller reads all the door sent.
#include <winsock2.h>  // and windows.h, after it

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDoorTimeout = 60'000;

std::string WithHandle(std::string text, const std::string& handle) {
  for (std::size_t at = 0; (at = text.find("%H", at)) != std::string::npos; at += handle.size())
    text.replace(at, 2, handle);
  return text;
}

// A command-line argument as the C runtime splits it again.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

HANDLE Inheritable(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Fail(const char* what) {
  std::printf("failed: %s (%lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: paxlor_test_bbs NODE DOOR [ARGUMENT...]\n", stderr);
    return 2;
  }
  const std::string node = argv[1];
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Fail("WSAStartup");
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return Fail("listen");
  std::printf("port %u\n", ntohs(address.sin_port));
  std::fflush(stdout);

  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(listener, &ready);
  timeval wait{30, 0};
  if (select(0, &ready, nullptr, nullptr, &wait) != 1) return Fail("no caller");
  const SOCKET caller = accept(listener, nullptr, nullptr);
  closesocket(listener);
  if (caller == INVALID_SOCKET) return Fail("accept");
  SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  const std::string handle = std::to_string(static_cast<unsigned long long>(caller));

  // The drop files, as a host writes them.
  for (const char* name : {"door32.sys", "bbsdev.drp"}) {
    const std::string drop_file = node + "\\" + name;
    if (std::ifstream in(drop_file, std::ios::binary); in) {
      std::stringstream text;
      text << in.rdbuf();
      in.close();
      std::ofstream(drop_file, std::ios::binary | std::ios::trunc) << WithHandle(text.str(), handle);
    }
  }

  std::string command;
  for (int i = 2; i < argc; ++i)
    command += (command.empty() ? "" : " ") + Quoted(WithHandle(argv[i], handle));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = Inheritable(node + "\\door.out");
  startup.hStdError = Inheritable(node + "\\door.err");
  PROCESS_INFORMATION door{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, node.c_str(), &startup,
                      &door))
    return Fail("CreateProcess");
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  DWORD status = 0;
  if (WaitForSingleObject(door.hProcess, kDoorTimeout) != WAIT_OBJECT_0) {
    TerminateProcess(door.hProcess, 1);
    WaitForSingleObject(door.hProcess, INFINITE);
  }
  GetExitCodeProcess(door.hProcess, &status);
  std::printf("status %lu\n", status);

  // What the door left unread, then the end: the caller reads to the end
  // of what was sent, and closes its side.
  shutdown(caller, SD_SEND);
  std::string unread;
  char buffer[512];
  for (int n; (n = recv(caller, buffer, sizeof buffer, 0)) > 0;)
    unread.append(buffer, static_cast<std::size_t>(n));
  closesocket(caller);
  std::printf("unread ");
  for (unsigned char c : unread) std::printf("%02x", c);
  std::printf("\n");
  return 0;
}
