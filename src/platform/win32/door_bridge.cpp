// The relay on Windows: a thread a direction, each blocking on its own
// side, the main thread waiting for the door, the caller's hang-up or a
// stall.  The door runs in a job object, so that its end takes what it
// started with it.
#include "platform/door_bridge.h"

#include <winsock2.h>  // and windows.h, after it

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors/numbered_error.h"
#include "platform/terminal.h"
#include "platform/win32/door_process.h"
#include "platform/win32/start_winsock.h"
#include "platform/win32/system_errors.h"

namespace paxlor {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void RaiseSocketError(int error, const std::string& what) {
  const int number = error == WSAEMFILE ? 67 : error == WSAENOBUFS ? 7 : 57;
  Raise(number, Step::kDoorSocket,
        "the door's socket: " + what + ": " + SystemText(static_cast<DWORD>(error)));
}

bool SameEnd(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

void KeepToItself(SOCKET socket) {
  SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

// The caller's side, read and written as the host gave it: a socket with
// recv (WriteFile where Winsock does not know an inherited one, as under
// Wine), a pipe or a file with ReadFile and WriteFile.
struct Side {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  bool socket = false;
};

// A read of the caller: the bytes read, 0 at its end or a failure.
int ReadCaller(const Side& side, char* buffer, int size) {
  if (side.socket) return recv(reinterpret_cast<SOCKET>(side.in), buffer, size, 0);
  DWORD got = 0;
  return ReadFile(side.in, buffer, static_cast<DWORD>(size), &got, nullptr) ? static_cast<int>(got) : -1;
}

bool WriteCaller(const Side& side, const char* bytes, DWORD size, DWORD& wrote) {
  if (side.socket) {
    const int sent = send(reinterpret_cast<SOCKET>(side.out), bytes, static_cast<int>(size), 0);
    if (sent > 0) {
      wrote = static_cast<DWORD>(sent);
      return true;
    }
    if (sent < 0 && WSAGetLastError() != WSAENOTSOCK) return false;
  }
  return WriteFile(side.out, bytes, size, &wrote, nullptr) && wrote > 0;
}

// What the two relay threads and the main thread share.
struct Relay {
  Side caller;
  SOCKET own = INVALID_SOCKET;
  HANDLE gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);     // the caller went away
  HANDLE drained = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the door's socket at its end
  std::atomic<bool> writing{false};                              // a write to the caller waits
  std::atomic<std::int64_t> since{0};                            // ...since then, in ms of Clock
  std::atomic<bool> caller_writable{true};
};

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

DWORD WINAPI FromCaller(void* shared) {
  Relay& relay = *static_cast<Relay*>(shared);
  std::vector<char> buffer(kRelayHold);
  for (;;) {
    const int got = ReadCaller(relay.caller, buffer.data(), static_cast<int>(buffer.size()));
    if (got <= 0) break;
    for (int at = 0; at < got;) {
      const int sent = send(relay.own, buffer.data() + at, got - at, 0);
      if (sent <= 0) return 0;  // the door closed its socket
      at += sent;
    }
  }
  // The caller's end: the door reads the end of its socket.
  shutdown(relay.own, SD_SEND);
  SetEvent(relay.gone);
  return 0;
}

DWORD WINAPI ToCaller(void* shared) {
  Relay& relay = *static_cast<Relay*>(shared);
  std::vector<char> buffer(kRelayHold);
  for (;;) {
    const int got = recv(relay.own, buffer.data(), static_cast<int>(buffer.size()), 0);
    if (got <= 0) break;
    // What nobody takes any more is read all the same, so that the door
    // never waits to write it.
    for (DWORD at = 0; relay.caller_writable && at < static_cast<DWORD>(got);) {
      relay.since = NowMs();
      relay.writing = true;
      DWORD wrote = 0;
      const bool ok = WriteCaller(relay.caller, buffer.data() + at, static_cast<DWORD>(got) - at, wrote);
      relay.writing = false;
      if (!ok) {
        relay.caller_writable = false;
        shutdown(relay.own, SD_SEND);
        SetEvent(relay.gone);
        break;
      }
      at += wrote;
    }
  }
  SetEvent(relay.drained);
  return 0;
}

// Whether two handles are one file: the same handle, or the same volume
// and file index.  A pipe that tells neither counts as another.
bool SameChannel(HANDLE a, HANDLE b) {
  if (a == b) return true;
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// The exit code given to a door ended after the caller went away: 128 + 15,
// as Linux reports a door that SIGTERM ended.
constexpr UINT kEndedCode = 143;

}  // namespace

DoorSocket MakeDoorSocket() {
  StartWinsock();
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) RaiseSocketError(WSAGetLastError(), "no socket");
  KeepToItself(listener);
  struct Closed {
    SOCKET socket;
    ~Closed() { closesocket(socket); }
  } closed{listener};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    RaiseSocketError(WSAGetLastError(), "no listener on 127.0.0.1");
  const SOCKET own = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (own == INVALID_SOCKET) RaiseSocketError(WSAGetLastError(), "no socket");
  KeepToItself(own);
  // This end connects without waiting, so that a stranger's connection in
  // the queue cannot hold it up: it is taken and closed.
  u_long nonblocking = 1;
  ioctlsocket(own, FIONBIO, &nonblocking);
  if (connect(own, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      WSAGetLastError() != WSAEWOULDBLOCK)
    RaiseSocketError(WSAGetLastError(), "no connection");
  sockaddr_in own_name{};
  length = sizeof own_name;
  if (getsockname(own, reinterpret_cast<sockaddr*>(&own_name), &length) != 0)
    RaiseSocketError(WSAGetLastError(), "no connection");
  SOCKET door = INVALID_SOCKET;
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (door == INVALID_SOCKET) {
    if (Clock::now() > until)
      Raise(57, Step::kDoorSocket, "the door's socket: its own connection never came");
    fd_set waiting;
    FD_ZERO(&waiting);
    FD_SET(listener, &waiting);
    timeval tick{0, 100'000};
    if (select(0, &waiting, nullptr, nullptr, &tick) <= 0) continue;
    sockaddr_in peer{};
    length = sizeof peer;
    const SOCKET accepted = accept(listener, reinterpret_cast<sockaddr*>(&peer), &length);
    if (accepted == INVALID_SOCKET) continue;
    if (SameEnd(peer, own_name)) {
      door = accepted;
    } else {
      closesocket(accepted);
    }
  }
  // Both ends block; only the door's is inherited, and only by the door.
  nonblocking = 0;
  ioctlsocket(own, FIONBIO, &nonblocking);
  ioctlsocket(door, FIONBIO, &nonblocking);
  KeepToItself(door);
  DoorSocket made;
  made.door = static_cast<SocketHandle>(door);
  made.door_here = made.door;
  made.own = static_cast<SocketHandle>(own);
  return made;
}

int BridgeDoor(const DoorCommand& door, const DoorSocket& socket, const BridgeCaller& caller) {
  // The threads may outlive the relay, blocked on a side that never
  // answers: what they share lives as long as the process.
  Relay& relay = *new Relay;
  relay.own = static_cast<SOCKET>(socket.own);
  if (caller.socket >= 0) {
    relay.caller.in = relay.caller.out = reinterpret_cast<HANDLE>(caller.socket);
    relay.caller.socket = true;
  } else {
    relay.caller.in = GetStdHandle(STD_INPUT_HANDLE);
    relay.caller.out = GetStdHandle(STD_OUTPUT_HANDLE);
  }
  const HANDLE door_socket = reinterpret_cast<HANDLE>(socket.door_here);
  SetHandleInformation(door_socket, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr);
  // Nothing of the door may reach the caller past the relay.
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE door_error = null;
  if (error != nullptr && error != INVALID_HANDLE_VALUE && !SameChannel(error, relay.caller.out) &&
      !SameChannel(error, relay.caller.in))
    DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &door_error, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);

  std::vector<HANDLE> handles{door_socket, null};
  if (door_error != null) handles.push_back(door_error);
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attribute_bytes(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_bytes.data());
  const bool listed =
      InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                handles.size() * sizeof(HANDLE), nullptr, nullptr);
  STARTUPINFOEXW start{};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = null;
  start.StartupInfo.hStdOutput = null;
  start.StartupInfo.hStdError = door_error;
  start.lpAttributeList = listed ? attributes : nullptr;

  DoorProcess process = PrepareDoor(door);
  PROCESS_INFORMATION started{};
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  WatchDoor();
  const BOOL made = CreateProcessW(process.application(), process.line.data(), nullptr, nullptr, TRUE,
                                   CREATE_SUSPENDED | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
                                   nullptr, &start.StartupInfo, &started);
  const DWORD start_error = GetLastError();
  if (listed) DeleteProcThreadAttributeList(attributes);
  CloseHandle(null);
  if (door_error != null) CloseHandle(door_error);
  closesocket(static_cast<SOCKET>(socket.door_here));
  if (!made) {
    StopWatchingDoor();
    RaiseStartError(door, start_error);
  }
  // A door that cannot be put in a job (Windows 7 inside a host's job) is
  // ended alone.
  const bool in_job = job != nullptr && AssignProcessToJobObject(job, started.hProcess);
  WatchDoor(started.hProcess, in_job ? job : nullptr);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);

  CreateThread(nullptr, 0, FromCaller, &relay, 0, nullptr);
  const HANDLE to_caller = CreateThread(nullptr, 0, ToCaller, &relay, 0, nullptr);

  const std::chrono::milliseconds budget = OutputWaitBudget();
  const HANDLE waited[2] = {started.hProcess, relay.gone};
  std::optional<Clock::time_point> gone_at;
  for (;;) {
    const DWORD woke = WaitForMultipleObjects(gone_at ? 1 : 2, waited, FALSE, 50);
    if (woke == WAIT_OBJECT_0) break;
    const Clock::time_point now = Clock::now();
    if (!gone_at && woke == WAIT_OBJECT_0 + 1) gone_at = now;
    // A caller who takes nothing for the whole budget is gone.
    if (!gone_at && relay.writing && NowMs() - relay.since > budget.count()) {
      relay.caller_writable = false;
      if (to_caller != nullptr) CancelSynchronousIo(to_caller);
      shutdown(relay.own, SD_SEND);
      gone_at = now;
    }
    if (gone_at && now - *gone_at >= kHangUpWait) {
      if (in_job)
        TerminateJobObject(job, kEndedCode);
      else
        TerminateProcess(started.hProcess, kEndedCode);
      WaitForSingleObject(started.hProcess, static_cast<DWORD>(kKillWait.count()));
      break;
    }
  }
  DWORD code = kEndedCode;
  GetExitCodeProcess(started.hProcess, &code);
  // What the door wrote reaches the caller: its socket drained for at
  // most kDrainAfterExit.
  WaitForSingleObject(relay.drained, static_cast<DWORD>(kDrainAfterExit.count()));
  StopWatchingDoor();
  CloseHandle(started.hProcess);
  return static_cast<int>(code);
}

}  // namespace paxlor
